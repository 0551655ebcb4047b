// Moving the terminal's cursor the shortest way, and the tab stops that make moves short.
#include "platform/drawing/terminal_moves.h"

#include <string>
#include <vector>

#include "platform/drawing/terminal_sequences.h"

namespace {

int ColumnMoveBytes(int column) {
  return column < 10 ? 4 : 5;
}

// The tab bytes that take the cursor from column `from` to column `to` of its row, or -1 when
// `to` is no tab stop.
int TabMoveBytes(const std::vector<int>& stops, int from, int to) {
  int tabs = 0;
  bool reaches = false;
  for (int stop : stops) {
    if (stop > from && stop <= to) ++tabs;
    reaches = reaches || stop == to;
  }
  return reaches ? tabs : -1;
}

}  // namespace

// The bytes of the shortest way from column `from` to column `to` of the same row, `from` < `to`.
int MoveRightBytes(const TerminalState& terminal, int from, int to) {
  int tabs = TabMoveBytes(terminal.tabStops, from, to);
  return tabs >= 0 && tabs < ColumnMoveBytes(to) ? tabs : ColumnMoveBytes(to);
}

std::string MoveRight(const TerminalState& terminal, int from, int to) {
  int tabs = TabMoveBytes(terminal.tabStops, from, to);
  return tabs >= 0 && tabs < ColumnMoveBytes(to) ? std::string(static_cast<std::size_t>(tabs), '\t')
                                                 : CursorToColumn(to);
}

// True when the cursor reaches grid row `row` by one line feed: it stands on the row above, which
// is not the terminal's last (where a line feed would scroll).
bool ByLineFeed(const TerminalState& terminal, int row) {
  return terminal.atRow >= 1 && terminal.atRow == row - 1 &&
         terminal.atRow - terminal.rowOffset < terminal.lines;
}

// Moves the terminal's cursor to grid (row, column) the shortest way it knows: within the row by
// tabs or by column alone, to the next row by LF (never on the last row, where LF would scroll),
// else by row and column.
void MoveTo(TerminalState& terminal, int row, int column) {
  if (terminal.atRow == row && terminal.atColumn == column) return;
  int from = terminal.atColumn - terminal.columnOffset;
  int to = column - terminal.columnOffset;
  if (terminal.atRow == row && terminal.atColumn >= 1) {
    Emit(terminal, from < to ? MoveRight(terminal, from, to) : CursorToColumn(to));
  } else if (ByLineFeed(terminal, row)) {
    // The terminal turns LF into CR LF (the keyboard's raw mode keeps that output processing).
    Emit(terminal, "\n");
    if (to > 1) Emit(terminal, MoveRight(terminal, 1, to));
  } else {
    GotoTerminal(terminal, row - terminal.rowOffset, to);
  }
  terminal.atRow = row;
  terminal.atColumn = column;
}

int EraseBytes(int count) {
  return count < 10 ? 4 : 5;  // ESC [ count X
}

std::string ProgramTabStops(const TerminalState& terminal) {
  return SetProgramTabStops(terminal.answers, terminal.tabStops, terminal.columns);
}
