// The screen read back from the emulator: cells, rows and the cursor.
#include <vterm.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/pty_harness.h"

namespace {

// The default test comes first because libvterm marks a default colour with a flag beside its RGB
// or indexed type. A colour given as RGB has no palette index and yields -2.
int PaletteIndex(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return -1;
  }
  return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -2;
}

}  // namespace

ScreenCellView CellAt(TerminalRun& run, int row, int column) {
  VTermScreenCell cell;
  VTermPos pos = {row - 1, column - 1};
  vterm_screen_get_cell(run.screen, pos, &cell);
  ScreenCellView view;
  // A cell holds a base character and any combining ones, ended by a zero unless the array is
  // full; all go into one text.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    char utf8[8];
    uint32_t c = cell.chars[i];
    int n = 0;
    if (c < 0x80) {
      utf8[n++] = static_cast<char>(c);
    } else if (c < 0x800) {
      utf8[n++] = static_cast<char>(0xC0 | (c >> 6));
      utf8[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Three bytes: U+2500 gives E2 94 80.
      utf8[n++] = static_cast<char>(0xE0 | (c >> 12));
      utf8[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8[n++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    view.text.append(utf8, n);
  }
  // A blank keeps the column's place in RowText, where TextStands counts characters as columns.
  if (view.text.empty()) view.text.push_back(' ');
  view.foreground = PaletteIndex(cell.fg, true);
  view.background = PaletteIndex(cell.bg, false);
  view.blink = cell.attrs.blink;
  return view;
}

// The width is the emulator's current one, so it follows ResizeTerminal.
std::string RowText(TerminalRun& run, int row) {
  int rows = 0, columns = 0;
  vterm_get_size(run.vterm, &rows, &columns);
  std::string text;
  for (int column = 1; column <= columns; ++column) text += CellAt(run, row, column).text;
  return text;
}

std::vector<std::string> ScreenRows(TerminalRun& run) {
  int rows = 0, columns = 0;
  vterm_get_size(run.vterm, &rows, &columns);
  std::vector<std::string> all;
  for (int row = 1; row <= rows; ++row) all.push_back(RowText(run, row));
  return all;
}

void CursorAt(TerminalRun& run, int& row, int& column) {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(run.vterm), &pos);
  row = pos.row + 1;
  column = pos.col + 1;
}

std::vector<int> TabColumns(TerminalRun& run) {
  int rows = 0, columns = 0;
  vterm_get_size(run.vterm, &rows, &columns);
  // The cursor is saved (DECSC) and put back (DECRC) around the Tabs: the screen stays as it is.
  const std::string fromColumnOne =
      "\x1b"
      "7\r";
  // Split because \x takes every hex digit that follows, so the 8 would join the escape.
  const std::string back =
      "\x1b"
      "8";
  vterm_input_write(run.vterm, fromColumnOne.data(), fromColumnOne.size());
  std::vector<int> reached;
  // Each Tab moves the cursor right, at the latest to the last column, which ends the loop: stops
  // every eight on 80 columns give 9, 17 and so on to 73, then 80.
  for (int row = 0, column = 1; column < columns;) {
    vterm_input_write(run.vterm, "\t", 1);
    CursorAt(run, row, column);
    reached.push_back(column);
  }
  vterm_input_write(run.vterm, back.data(), back.size());
  return reached;
}
