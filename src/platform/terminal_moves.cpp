// Moving the terminal's cursor the shortest way, and the tab stops that make moves short.
#include "platform/terminal_moves.h"

#include <string>

#include "platform/terminal_sequences.h"

namespace {

int ColumnMoveBytes(int column) {
  return column < 10 ? 4 : 5;
}

// The tab bytes that take the cursor from column `from` to column `to` of its row, or -1 when
// `to` is no tab stop.
int TabMoveBytes(int from, int to) {
  int tabs = 0;
  bool reaches = false;
  for (int stop : kTabStops) {
    if (stop > from && stop <= to) ++tabs;
    reaches = reaches || stop == to;
  }
  return reaches ? tabs : -1;
}

}  // namespace

// The bytes of the shortest way from column `from` to column `to` of the same row, `from` < `to`.
int MoveRightBytes(int from, int to) {
  int tabs = TabMoveBytes(from, to);
  return tabs >= 0 && tabs < ColumnMoveBytes(to) ? tabs : ColumnMoveBytes(to);
}

std::string MoveRight(int from, int to) {
  int tabs = TabMoveBytes(from, to);
  return tabs >= 0 && tabs < ColumnMoveBytes(to) ? std::string(static_cast<std::size_t>(tabs), '\t')
                                                 : CursorToColumn(to);
}

// True when the cursor reaches grid row `row` by one line feed: it stands on the row above, which
// is not the terminal's last (where a line feed would scroll).
bool ByLineFeed(const Console& console, int row) {
  return console.atRow >= 1 && console.atRow == row - 1 &&
         console.atRow - console.rowOffset < console.lines;
}

// Moves the terminal's cursor to grid (row, column) the shortest way it knows: within the row by
// tabs or by column alone, to the next row by LF (never on the last row, where LF would scroll),
// else by row and column.
void MoveTo(Console& console, int row, int column) {
  if (console.atRow == row && console.atColumn == column) return;
  int from = console.atColumn - console.columnOffset;
  int to = column - console.columnOffset;
  if (console.atRow == row && console.atColumn >= 1) {
    Emit(console, from < to ? MoveRight(from, to) : CursorToColumn(to));
  } else if (ByLineFeed(console, row)) {
    // The terminal turns LF into CR LF (the keyboard's raw mode keeps that output processing).
    Emit(console, "\n");
    if (to > 1) Emit(console, MoveRight(1, to));
  } else {
    GotoTerminal(console, row - console.rowOffset, to);
  }
  console.atRow = row;
  console.atColumn = column;
}

int EraseBytes(int count) {
  return count < 10 ? 4 : 5;  // ESC [ count X
}

std::string ProgramTabStops() {
  std::string text = kClearTabStops;
  for (int stop : kTabStops) text += CursorToColumn(stop) + kSetTabStop;
  return text;
}

std::string UsualTabStops(int columns) {
  std::string text = kClearTabStops;
  for (int stop = 1 + kTabWidth; stop <= columns; stop += kTabWidth)
    text += CursorToColumn(stop) + kSetTabStop;
  return text;
}
