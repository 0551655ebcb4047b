// The part of the grid that the terminal shows: all of it on a terminal of 25 rows by 80 columns
// or more, else the part around the cursor.
#include "platform/drawing/terminal_viewport.h"

#include <algorithm>

#include "platform/drawing/terminal_moves.h"

int VisibleRows(const TerminalDrawing& drawing) {
  return std::min(drawing.lines, kScreenRows);
}
int VisibleColumns(const TerminalDrawing& drawing) {
  return std::min(drawing.columns, kScreenColumns);
}
int FirstColumn(const TerminalDrawing& drawing) {
  return drawing.columnOffset + 1;
}
int LastColumn(const TerminalDrawing& drawing) {
  return drawing.columnOffset + VisibleColumns(drawing);
}

// The bytes of a move to the right between two grid columns of one row.
int RightBytes(const TerminalDrawing& drawing, int from, int to) {
  return MoveRightBytes(drawing, from - drawing.columnOffset, to - drawing.columnOffset);
}

// The part of the grid that a smaller terminal shows follows the cursor: the least offset that
// keeps the cursor's row and column on the terminal, and row 25 too while the key labels stand
// there, as long as the cursor's row stays on. A change of the part shown draws it all anew.
void FollowCursor(TerminalDrawing& drawing, const TextScreen& screen) {
  int rowOffset = std::max(0, screen.row - drawing.lines);
  if (screen.keyLabelRow) {
    rowOffset = std::max(rowOffset, std::min(kScreenRows - drawing.lines, screen.row - 1));
  }
  int column = std::min(screen.column, kScreenColumns);
  int columnOffset = std::max(0, column - drawing.columns);
  if (rowOffset == drawing.rowOffset && columnOffset == drawing.columnOffset) return;
  drawing.rowOffset = rowOffset;
  drawing.columnOffset = columnOffset;
  drawing.shownValid = false;
  drawing.atRow = 0;
}

int FirstRow(const TerminalDrawing& drawing) {
  return drawing.rowOffset + 1;
}
int LastRow(const TerminalDrawing& drawing) {
  return drawing.rowOffset + VisibleRows(drawing);
}
