// The terminal's state asked at the start and given back at the end.
#include "platform/terminal/terminal_answers.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "console/screen_record.h"
#include "platform/drawing/terminal_sequences.h"

namespace {

constexpr char kEscape = '\x1b';

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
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

// A control sequence answer from after its introducer: a report on a DEC private mode
// (DECRPM: ? Pm ; Ps $ y) or the status (DSR: Ps n). A report on an ANSI mode: none was asked.
void TakeSequenceAnswer(std::string_view body, TerminalAnswers& answers) {
  if (body.size() >= 3 && body.front() == '?' && EndsWith(body, "$y")) {
    TakeModeReport(body.substr(1, body.size() - 3), answers);
  } else if (!body.empty() && body.back() == 'n') {
    int status = ParseNumber(body.substr(0, body.size() - 1));
    answers.statusAnswered = answers.statusAnswered || status == 0 || status == 3;
  }
}

// A device control string answer from after its introducer, without its terminator: a setting
// (DECRQSS: 1 $ r, where 0 $ r refuses the question) or the tab stops (DECTABSR: 2 $ u).
void TakeStringAnswer(std::string_view body, TerminalAnswers& answers) {
  if (body.substr(0, 3) == "1$r") TakeSettingReport(body.substr(3), answers);
  if (body.substr(0, 3) == "2$u") TakeTabStopReport(body.substr(3), answers);
}

std::string TabStopsAt(const std::vector<int>& stops, int columns, const char* action) {
  std::string text;
  for (int column : stops) {
    // Some terminals report a stop just behind the last column as well, where none is set.
    if (column <= columns) text += CursorToColumn(column) + action;
  }
  return text;
}

// True when `text` switches `mode` off: DECRST, or for the keypad mode (DECNKM) also DECKPNM,
// which DEC defines to switch the same mode.
bool SwitchesOff(std::string_view text, int mode) {
  return text.find(PrivateMode(mode, false)) != std::string_view::npos ||
         (mode == 66 && text.find("\x1b>") != std::string_view::npos);
}

// True when the run may have left `mode` otherwise than `set`, by the time RestoreText comes to
// the modes: the keypad's transmit mode has been given back (`terminfo.keypadOff`) before them.
// A mode the run never touched is the terminal's own still.
bool LeftOtherwise(const RestoredMode& mode, bool set, const TerminfoModes& terminfo,
                   bool shapeChanged) {
  switch (mode.left) {
    case ModeLeft::Off:
      return set;
    case ModeLeft::On:
      return !set;
    case ModeLeft::ByKeypad:
      if (SwitchesOff(terminfo.keypadOff, mode.number)) return set;
      return !terminfo.keypadOn.empty() || !terminfo.keypadOff.empty();
    case ModeLeft::ByStyle:
      return shapeChanged;
    case ModeLeft::Changing:
      break;
  }
  return true;
}

}  // namespace

std::string StateQuestions(std::string_view otherQuestions) {
  std::string text;
  for (const RestoredMode& mode : kRestoredModes) text += AskPrivateMode(mode.number);
  return text + kAskCursorStyle + kAskRendition + kAskTabStops + std::string(otherQuestions) +
         kStatusQuestion;
}

void TakeStateAnswer(std::string_view answer, TerminalAnswers& answers) {
  if (answer.size() < 2) return;
  // The eight-bit introducers CSI (0x9B) and DCS (0x90), as a terminal without UTF-8 may send.
  char introducer = answer[0] == kEscape  ? answer[1]
                    : answer[0] == '\x9b' ? '['
                    : answer[0] == '\x90' ? 'P'
                                          : 0;
  std::string_view body = answer.substr(answer[0] == kEscape ? 2 : 1);
  if (introducer == '[') TakeSequenceAnswer(body, answers);
  if (introducer != 'P') return;
  if (EndsWith(body, "\x1b\\")) {
    body.remove_suffix(2);
  } else if (EndsWith(body, "\a") || EndsWith(body, "\x9c")) {
    body.remove_suffix(1);
  }
  TakeStringAnswer(body, answers);
}

std::string DrawingStateText() {
  // Origin mode goes off before the scroll region is reset, which then homes the cursor to the
  // screen's corner; G1 is designated too, in case a Shift-Out comes after the run.
  return std::string(kOriginModeOff) + kWholeScrollRegion + kInsertModeOff + PrivateMode(5, false) +
         PrivateMode(7, true) + kAsciiCharacterSets + kHideCursor;
}

std::string UsualTabStops(int columns) {
  // From the first stop on, each next one is eight columns to the right (CUF, a byte shorter
  // than the column itself).
  std::string text = kClearTabStops;
  for (int stop = 1 + kTabWidth; stop <= columns; stop += kTabWidth) {
    text += stop == 1 + kTabWidth ? CursorToColumn(stop) : std::string(kControlSequence) + "8C";
    text += kSetTabStop;
  }
  return text;
}

bool CursorStyleCanChange(const TerminalAnswers& answers, const TerminfoModes& terminfo) {
  return answers.cursorStyle >= 0 || !terminfo.ownCursor.empty();
}

int CursorStyleToGiveBack(int answered, const char* term) {
  bool kitty = term != nullptr && std::strncmp(term, "xterm-kitty", 11) == 0;
  return kitty && (answered == 0 || answered == 1) ? 1 - answered : answered;
}

std::string SetProgramTabStops(const TerminalAnswers& answers, const std::vector<int>& programStops,
                               int columns) {
  std::string text =
      answers.tabStopsAnswered
          ? TabStopsAt(answers.tabStops, std::min(columns, kScreenColumns), kClearTabStop)
          : std::string(kClearTabStops);
  return text + TabStopsAt(programStops, columns, kSetTabStop);
}

std::string GiveBackTabStops(const TerminalAnswers& answers, const std::vector<int>& programStops,
                             int columns) {
  if (!answers.tabStopsAnswered) return UsualTabStops(columns);
  return TabStopsAt(programStops, columns, kClearTabStop) +
         TabStopsAt(answers.tabStops, columns, kSetTabStop);
}

std::string RestoreText(const TerminalAnswers& answers, const TerminfoModes& terminfo,
                        const std::vector<int>& programStops, bool shapeChanged, int columns) {
  std::string text = kPlainPen;
  // The tab stops are set by moving the cursor; it is saved and put back around them.
  if (!programStops.empty()) {
    text += kSaveCursor + GiveBackTabStops(answers, programStops, columns) + kRestoreCursor;
  }
  // The keypad's mode goes before the modes, which put back what it switched as answered.
  text += terminfo.keypadOff;
  // The style goes before the modes: a terminal may switch its blink mode with the style.
  if (shapeChanged) {
    text += answers.cursorStyle >= 0 ? kControlSequence + std::to_string(answers.cursorStyle) + " q"
                                     : terminfo.ownCursor;
  }
  for (int i = 0; i < kRestoredModeCount; ++i) {
    const RestoredMode& mode = kRestoredModes[i];
    int answer = answers.modes[i];
    if (answer == kModeFixed) continue;
    bool set = answer == kNoAnswer ? mode.usuallySet : answer == kModeSet;
    if (!LeftOtherwise(mode, set, terminfo, shapeChanged)) continue;
    text += PrivateMode(mode.number, set);
  }
  if (!answers.rendition.empty() && answers.rendition != "0") {
    text += kControlSequence + answers.rendition + "m";
  }
  return text;
}
