// The part of the grid that the terminal shows: all of it on a terminal of 25 rows by 80 columns
// or more, else the part around the cursor.
#include "platform/drawing/terminal_viewport.h"

#include <algorithm>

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
