// The terminal's state asked at the start and given back at the end.
#include "platform/terminal_answers.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "console/screen_record.h"
#include "platform/terminal_sequences.h"

namespace {

constexpr char kEscape = '\x1b';
// Longer than any answer to the start's questions: a tab stop report of a terminal 500 columns
// wide fits.
constexpr std::size_t kLongestAnswer = 2048;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

enum class Held { Prefix, Answer, NoAnswer };

// Whether `held` (an Escape and what came after it) is the start of a control sequence answer
// (CSI ? Pm $ y, CSI Pm $ y, CSI Ps n), one whole, or none.
Held ClassifySequence(std::string_view held) {
  std::size_t at = 2;
  bool privateMode = at < held.size() && held[at] == '?';
  if (privateMode) ++at;
  while (at < held.size() && (IsDigit(held[at]) || held[at] == ';')) ++at;
  if (at == held.size()) return Held::Prefix;
  char final = held[at];
  if (final == '$') {
    if (at + 1 == held.size()) return Held::Prefix;
    return held[at + 1] == 'y' && at + 2 == held.size() ? Held::Answer : Held::NoAnswer;
  }
  return final == 'n' && !privateMode && at + 1 == held.size() ? Held::Answer : Held::NoAnswer;
}

// The same for a device control string answer: DCS 0 $ r, DCS 1 $ r (DECRQSS) or DCS 2 $ u
// (DECTABSR), up to the string terminator ESC \.
Held ClassifyString(std::string_view held) {
  static constexpr std::string_view kStarts[] = {"0$r", "1$r", "2$u"};
  std::string_view head = held.substr(2, 3);
  bool begins = false;
  for (std::string_view start : kStarts) begins = begins || start.substr(0, head.size()) == head;
  if (!begins) return Held::NoAnswer;
  if (held.size() < 7) return Held::Prefix;
  if (held.substr(held.size() - 2) == "\x1b\\") return Held::Answer;
  // An Escape inside the string can only begin its terminator.
  if (held[held.size() - 2] == kEscape) return Held::NoAnswer;
  return Held::Prefix;
}

Held Classify(std::string_view held) {
  if (held.size() == 1) return Held::Prefix;
  if (held.size() > kLongestAnswer) return Held::NoAnswer;
  if (held[1] == '[') return ClassifySequence(held);
  if (held[1] == 'P') return ClassifyString(held);
  return Held::NoAnswer;
}

int ParseNumber(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (!IsDigit(c) || value > 100000) return -1;
    value = value * 10 + (c - '0');
  }
  return text.empty() ? -1 : value;
}

void TakeModeReport(std::string_view body, TerminalAnswers& answers) {
  std::size_t semicolon = body.find(';');
  if (semicolon == std::string_view::npos) return;
  int mode = ParseNumber(body.substr(0, semicolon));
  int value = ParseNumber(body.substr(semicolon + 1));
  for (int i = 0; i < kRestoredModeCount; ++i) {
    if (kRestoredModes[i].number != mode) continue;
    // 0 (not known) and 3, 4 (permanently set or reset): nothing to put back.
    answers.modes[i] = value == 1 || value == 2 ? value : kModeFixed;
  }
}

void TakeSettingReport(std::string_view body, TerminalAnswers& answers) {
  if (body.size() >= 2 && body.substr(body.size() - 2) == " q") {
    answers.cursorStyle = ParseNumber(body.substr(0, body.size() - 2));
  } else if (!body.empty() && body.back() == 'm') {
    std::string_view parameters = body.substr(0, body.size() - 1);
    for (char c : parameters) {
      if (!IsDigit(c) && c != ';' && c != ':') return;
    }
    answers.rendition = parameters.empty() ? "0" : std::string(parameters);
  }
}

void TakeTabStopReport(std::string_view body, TerminalAnswers& answers) {
  answers.tabStops.clear();
  while (!body.empty()) {
    std::size_t slash = body.find('/');
    int column = ParseNumber(body.substr(0, slash));
    if (column > 0) answers.tabStops.push_back(column);
    body = slash == std::string_view::npos ? std::string_view() : body.substr(slash + 1);
  }
  answers.tabStopsAnswered = true;
}

void TakeAnswer(std::string_view held, TerminalAnswers& answers) {
  if (held[1] == '[') {
    if (held[2] == '?') {
      TakeModeReport(held.substr(3, held.size() - 5), answers);
    } else if (held.back() == 'n') {
      int status = ParseNumber(held.substr(2, held.size() - 3));
      answers.statusAnswered = answers.statusAnswered || status == 0 || status == 3;
    }
    return;  // a report on an ANSI mode: none was asked
  }
  std::string_view body = held.substr(5, held.size() - 7);
  if (held.substr(2, 3) == "1$r") TakeSettingReport(body, answers);
  if (held.substr(2, 3) == "2$u") TakeTabStopReport(body, answers);
}

std::string TabStopsAt(const std::vector<int>& stops, int columns, const char* action) {
  std::string text;
  for (int column : stops) {
    // Some terminals report a stop just behind the last column as well, where none is set.
    if (column <= columns) text += CursorToColumn(column) + action;
  }
  return text;
}

}  // namespace

std::string StateQuestions() {
  std::string text;
  for (const RestoredMode& mode : kRestoredModes) text += AskPrivateMode(mode.number);
  return text + kAskCursorStyle + kAskRendition + kAskTabStops + kStatusQuestion;
}

std::string ScanAnswerByte(AnswerScan& scan, TerminalAnswers& answers, char byte) {
  std::string& held = scan.held;
  if (held.empty()) {
    if (byte == kEscape) {
      held = byte;
      return "";
    }
    return std::string(1, byte);
  }
  held += byte;
  switch (Classify(held)) {
    case Held::Prefix:
      return "";
    case Held::Answer:
      TakeAnswer(held, answers);
      held.clear();
      return "";
    case Held::NoAnswer:
      break;
  }
  // Not an answer: its Escape goes on as a key, and what followed is looked at anew, since an
  // Escape in it may begin an answer.
  std::string rest = held.substr(1);
  held.clear();
  std::string keys(1, kEscape);
  for (char c : rest) keys += ScanAnswerByte(scan, answers, c);
  return keys;
}

std::string EndAnswerScan(AnswerScan& scan) {
  std::string keys;
  keys.swap(scan.held);
  return keys;
}

std::string DrawingStateText() {
  // Origin mode goes off before the scroll region is reset, which then homes the cursor to the
  // screen's corner; G1 is designated too, in case a Shift-Out comes after the run.
  return std::string(kOriginModeOff) + kWholeScrollRegion + kInsertModeOff + PrivateMode(5, false) +
         PrivateMode(7, true) + kAsciiCharacterSets + kHideCursor;
}

std::string UsualTabStops(int columns) {
  std::string text = kClearTabStops;
  for (int stop = 1 + kTabWidth; stop <= columns; stop += kTabWidth) {
    text += CursorToColumn(stop) + kSetTabStop;
  }
  return text;
}

std::string SetProgramTabStops(const TerminalAnswers& answers, const std::vector<int>& programStops,
                               int columns) {
  std::string text = answers.tabStopsAnswered ? TabStopsAt(answers.tabStops, columns, kClearTabStop)
                                              : std::string(kClearTabStops);
  return text + TabStopsAt(programStops, columns, kSetTabStop);
}

std::string RestoreText(const TerminalAnswers& answers, const std::vector<int>& programStops,
                        bool shapeChanged, int columns) {
  // The tab stops are set by moving the cursor; it is saved and put back around them.
  std::string text = std::string(kPlainPen) + kSaveCursor;
  if (answers.tabStopsAnswered) {
    text += TabStopsAt(programStops, columns, kClearTabStop);
    text += TabStopsAt(answers.tabStops, columns, kSetTabStop);
  } else {
    text += UsualTabStops(columns);
  }
  text += kRestoreCursor;
  // The style goes before the modes: a terminal may switch its blink mode with the style.
  if (answers.cursorStyle >= 0) {
    text += kControlSequence + std::to_string(answers.cursorStyle) + " q";
  } else if (shapeChanged) {
    text += kTerminalsOwnCursor;
  }
  for (int i = 0; i < kRestoredModeCount; ++i) {
    const RestoredMode& mode = kRestoredModes[i];
    int answer = answers.modes[i];
    if (answer == kModeFixed) continue;
    // Blink is only touched through the style: without an answer it is left as it is.
    if (answer == kNoAnswer && mode.number == 12 && !shapeChanged) continue;
    text += PrivateMode(mode.number, answer == kNoAnswer ? mode.usuallySet : answer == kModeSet);
  }
  if (!answers.rendition.empty() && answers.rendition != "0") {
    text += kControlSequence + answers.rendition + "m";
  }
  return text;
}
