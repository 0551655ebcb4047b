// The part of the grid that the terminal shows: all of it on a terminal of 25 rows by 80 columns
// or more, else the part around the cursor.
#include "platform/drawing/terminal_viewport.h"

#include <algorithm>

#include "platform/drawing/terminal_moves.h"

int VisibleRows(const TerminalState& terminal) {
  return std::min(terminal.lines, kScreenRows);
}
int VisibleColumns(const TerminalState& terminal) {
  return std::min(terminal.columns, kScreenColumns);
}
int FirstColumn(const TerminalState& terminal) {
  return terminal.columnOffset + 1;
}
int LastColumn(const TerminalState& terminal) {
  return terminal.columnOffset + VisibleColumns(terminal);
}

// The bytes of a move to the right between two grid columns of one row.
int RightBytes(const TerminalState& terminal, int from, int to) {
  return MoveRightBytes(terminal, from - terminal.columnOffset, to - terminal.columnOffset);
}

// The part of the grid that a smaller terminal shows follows the cursor: the least offset that
// keeps the cursor's row and column on the terminal, and row 25 too while the key labels stand
// there, as long as the cursor's row stays on. A change of the part shown draws it all anew.
void FollowCursor(TerminalState& terminal, const TextScreen& screen) {
  int rowOffset = std::max(0, screen.row - terminal.lines);
  if (screen.keyLabelRow) {
    rowOffset = std::max(rowOffset, std::min(kScreenRows - terminal.lines, screen.row - 1));
  }
  int column = std::min(screen.column, kScreenColumns);
  int columnOffset = std::max(0, column - terminal.columns);
  if (rowOffset == terminal.rowOffset && columnOffset == terminal.columnOffset) return;
  terminal.rowOffset = rowOffset;
  terminal.columnOffset = columnOffset;
  terminal.shownValid = false;
  terminal.atRow = 0;
}

int FirstRow(const TerminalState& terminal) {
  return terminal.rowOffset + 1;
}
int LastRow(const TerminalState& terminal) {
  return terminal.rowOffset + VisibleRows(terminal);
}
