// Prompted line input: the prompt, the line editor, and the entry read as one string item, the
// way an input statement reads a list of one: blanks around it skipped, quotes optional, and
// anything left over refusing the entry.
#include "console/prompted_input.h"

#include <optional>

#include "console/line_editor.h"
#include "errors/message_table.h"

namespace {

constexpr char kQuote = '"';
constexpr char kComma = ',';

bool IsLeadingBlank(char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n';
}

std::size_t SkipBlanks(const std::string& entry, std::size_t at) {
  while (at < entry.size() && IsLeadingBlank(entry[at])) ++at;
  return at;
}

// The string the entry holds, or nothing when more than the one value is there.
std::optional<std::string> ConvertEntry(const std::string& entry) {
  std::size_t at = SkipBlanks(entry, 0);
  std::string value;
  if (at < entry.size() && entry[at] == kQuote) {
    std::size_t close = entry.find(kQuote, at + 1);
    if (close == std::string::npos) return entry.substr(at + 1);  // unclosed: runs to the end
    value = entry.substr(at + 1, close - at - 1);
    at = close + 1;
  } else {
    std::size_t end = entry.find(kComma, at);
    if (end == std::string::npos) end = entry.size();
    value = entry.substr(at, end - at);
    value.erase(value.find_last_not_of(' ') + 1);
    at = end;
  }
  if (SkipBlanks(entry, at) != entry.size()) return std::nullopt;
  return value;
}

void WritePrompt(TextScreen& screen, const std::string& prompt, bool askMark) {
  WriteChars(screen, prompt);
  if (askMark) WriteChars(screen, "? ");
}

// The row of the entry is already ended, so an empty row stands between it and the message.
void RefuseEntry(TextScreen& screen) {
  LineEnd(screen);
  WriteChars(screen, LookupMessage(kRedoFromStartId).value());
  LineEnd(screen);
}

}  // namespace

std::string PromptedInput(TextScreen& screen, Keyboard& keyboard, const std::string& prompt,
                          bool askMark) {
  for (;;) {
    WritePrompt(screen, prompt, askMark);
    std::string entry = RunLineEditor(screen, keyboard);
    LineEnd(screen);
    if (std::optional<std::string> value = ConvertEntry(entry)) return *value;
    RefuseEntry(screen);
  }
}
