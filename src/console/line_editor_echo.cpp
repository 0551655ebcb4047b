// The line editor's echo: the entry written on the screen and the cursor stepped over it.
#include "console/line_editor_echo.h"

#include <cstdint>

namespace {

constexpr std::uint8_t kBell = 7;
constexpr int kFullRowColumn = kScreenColumns + 1;

// One cell right; from column 80 to the full-row column 81, which is the next row's first cell.
void StepRight(TextScreen& screen) {
  if (screen.column < kFullRowColumn) {
    ++screen.column;
  } else if (screen.row < kScreenRows) {
    ++screen.row;
    screen.column = 2;
  }
}

// One cell left; from column 1 to column 80 of the row above.
void StepLeft(TextScreen& screen) {
  if (screen.column > 1) {
    --screen.column;
  } else if (screen.row > 1) {
    --screen.row;
    screen.column = kScreenColumns;
  }
}

}  // namespace

void StepCursorTo(LineEditor& editor, std::size_t index) {
  for (; editor.shownAt < index; ++editor.shownAt) StepRight(editor.screen);
  for (; editor.shownAt > index; --editor.shownAt) StepLeft(editor.screen);
}

void PlaceEntryCursor(LineEditor& editor) {
  if (!editor.echo) return;
  const EntryLine& entry = editor.entry;
  StepCursorTo(editor, entry.cursor);
  if (editor.screen.column != kFullRowColumn) return;
  char code = entry.cursor < entry.bytes.size() ? entry.bytes[entry.cursor] : ' ';
  WriteCharacter(editor.screen, static_cast<std::uint8_t>(code));
  StepLeft(editor.screen);
}

void RewriteEntry(LineEditor& editor, std::size_t from, std::size_t oldLength) {
  if (!editor.echo) return;
  const std::string& bytes = editor.entry.bytes;
  StepCursorTo(editor, from);
  WriteChars(editor.screen, bytes.substr(from));
  editor.shownAt = bytes.size();
  if (oldLength > bytes.size()) {
    WriteChars(editor.screen, std::string(oldLength - bytes.size(), ' '));
    editor.shownAt = oldLength;
  }
  PlaceEntryCursor(editor);
}

void RingBell(LineEditor& editor) {
  WriteCharacter(editor.screen, kBell);
}
