// The part of the grid that the terminal shows: all of it on a terminal of 25 rows by 80 columns
// or more; on a smaller one the part around the cursor, from `rowOffset` + 1 and `columnOffset`
// + 1 of the drawing's record on.
#pragma once

#include <algorithm>

#include "console/screen_record.h"
#include "platform/drawing/terminal_drawing.h"
#include "platform/drawing/terminal_moves.h"

// How many grid rows and columns the terminal shows.
inline int VisibleRows(const TerminalDrawing& drawing) {
  return std::min(drawing.lines, kScreenRows);
}
inline int VisibleColumns(const TerminalDrawing& drawing) {
  return std::min(drawing.columns, kScreenColumns);
}
// The first and last grid column and row the terminal shows (1-based grid numbers).
inline int FirstColumn(const TerminalDrawing& drawing) {
  return drawing.columnOffset + 1;
}
inline int LastColumn(const TerminalDrawing& drawing) {
  return drawing.columnOffset + VisibleColumns(drawing);
}
inline int FirstRow(const TerminalDrawing& drawing) {
  return drawing.rowOffset + 1;
}
inline int LastRow(const TerminalDrawing& drawing) {
  return drawing.rowOffset + VisibleRows(drawing);
}

// The bytes of a move to the right between two grid columns of one row.
inline int RightBytes(const TerminalDrawing& drawing, int from, int to) {
  return MoveRightBytes(drawing, from - drawing.columnOffset, to - drawing.columnOffset);
}

// Moves the part shown to the least offset that keeps the cursor of `screen` on the terminal (and
// row 25 while the key labels stand there, as long as the cursor's row stays on). A change of the
// part shown makes the drawing's record of what it shows invalid: the next drawing draws it all.
void FollowCursor(TerminalDrawing& drawing, const TextScreen& screen);
