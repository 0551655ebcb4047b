// Drawing the model on the terminal: scrolls as scrolls, then only the cells that changed, in one
// batch that goes out before every wait, for a key or for the host. A terminal smaller than the
// grid shows the part of it around the cursor.
#include "platform/drawing/terminal_draw.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/drawing/terminal_bands.h"
#include "platform/drawing/terminal_moves.h"
#include "platform/drawing/terminal_output.h"
#include "platform/drawing/terminal_rows.h"
#include "platform/drawing/terminal_sequences.h"
#include "platform/drawing/terminal_viewport.h"

namespace {

void SendCursorVisibility(TerminalDrawing& drawing, bool show) {
  Emit(drawing, show ? kShowCursor : kHideCursor);
  drawing.cursorShown = show;
}

void PlaceCursor(TerminalDrawing& drawing, const TextScreen& screen) {
  bool show = screen.cursorShown;
  if (show && drawing.setsCursorStyle) {
    // DECSCUSR: a blinking underline, or a blinking block for insert mode, as on the PC. A
    // terminal that could not be given its own style back keeps it.
    int shape = screen.blockCursor ? 1 : 3;
    if (shape != drawing.cursorShape) {
      Emit(drawing, shape == 1 ? kBlockCursor : kUnderlineCursor);
      drawing.cursorShape = shape;
      drawing.shapeChanged = true;
    }
  }
  // The terminal's cursor follows the model's also while hidden, so that whatever comes after the
  // run continues from there.
  MoveTo(drawing, screen.row, std::min(screen.column, kScreenColumns));
  if (show != drawing.cursorShown) SendCursorVisibility(drawing, show);
}

bool AnythingToDraw(const TerminalDrawing& drawing, const TextScreen& screen, bool hold) {
  if (!drawing.shownValid || !screen.pendingScrolls.empty() || screen.repaintAll ||
      screen.pendingBells > 0) {
    return true;
  }
  for (int row = FirstRow(drawing); row <= LastRow(drawing); ++row) {
    if (!RowShown(drawing, screen, row) && !RowHeldBack(drawing, screen, row, hold)) return true;
  }
  return false;
}

// The first row from `row` on whose mark is `mark`; past the last row where there is none.
int NextRowMarked(const std::array<bool, kScreenRows>& marks, int row, bool mark) {
  if (row > kScreenRows) return row;
  const void* found = std::memchr(&marks[row - 1], mark ? 1 : 0, kScreenRows + 1 - row);
  return found == nullptr ? kScreenRows + 1
                          : static_cast<int>(static_cast<const bool*>(found) - marks.data()) + 1;
}

// The one row that the screen does not mark as drawn, where it is the only one and all else stands
// as drawn (no scrolls, bells or repaint pending): the usual present of a listing, one row
// written since the last one. 0 where it is not so.
int OnlyChangedRow(const TerminalDrawing& drawing, const TextScreen& screen) {
  if (!drawing.shownValid || !drawing.rowsDrawnHold || !screen.pendingScrolls.empty() ||
      screen.repaintAll || screen.pendingBells > 0) {
    return 0;
  }
  int found = NextRowMarked(screen.rowsDrawn, 1, false);
  if (NextRowMarked(screen.rowsDrawn, found + 1, false) <= kScreenRows) return 0;
  // A row to be drawn whole counts as not drawn.
  for (int row = NextRowMarked(drawing.staleRows, 1, true); row <= kScreenRows;
       row = NextRowMarked(drawing.staleRows, row + 1, true)) {
    if (found <= kScreenRows && found != row) return 0;
    found = row;
  }
  return found >= FirstRow(drawing) && found <= LastRow(drawing) ? found : 0;
}

// True when the grid and the cursor stand as the last drawing left them, with nothing recorded
// for the terminal since. Only the rows touched since are compared.
bool Unchanged(const TerminalDrawing& drawing, const TextScreen& screen) {
  if (!drawing.presentedValid || !drawing.shownValid || !screen.pendingScrolls.empty() ||
      screen.repaintAll || screen.pendingBells != 0 || screen.row != drawing.presentedRow ||
      screen.column != drawing.presentedColumn || screen.cursorShown != drawing.presentedCursor) {
    return false;
  }
  for (int row = NextRowMarked(screen.rowsPresented, 1, false); row <= kScreenRows;
       row = NextRowMarked(screen.rowsPresented, row + 1, false)) {
    if (std::memcmp(&screen.cells[row - 1], &drawing.presented[row - 1], sizeof screen.cells[0]) !=
        0) {
      return false;
    }
  }
  return true;
}

// Keeps the grid as presented: the rows touched since the last time, all of them the first time.
void NotePresented(TerminalDrawing& drawing, TextScreen& screen) {
  if (!drawing.presentedValid) screen.rowsPresented.fill(false);
  for (int row = NextRowMarked(screen.rowsPresented, 1, false); row <= kScreenRows;
       row = NextRowMarked(screen.rowsPresented, row + 1, false)) {
    drawing.presented[row - 1] = screen.cells[row - 1];
    screen.rowsPresented[row - 1] = true;
  }
  drawing.presentedRow = screen.row;
  drawing.presentedColumn = screen.column;
  drawing.presentedCursor = screen.cursorShown;
  drawing.presentedValid = true;
}

}  // namespace

void EraseForRedraw(TerminalDrawing& drawing) {
  EraseScreen(drawing, -1);
  drawing.atRow = 0;
  drawing.rowOffset = -1;  // whatever part follows the cursor is drawn whole
  drawing.shownValid = false;
}

void DrawScreen(TerminalDrawing& drawing, TextScreen& screen, bool beforeHostCall) {
  if (!drawing.active) {
    screen.pendingScrolls.clear();
    screen.repaintAll = false;
    screen.pendingBells = 0;
    return;
  }
  bool hold = beforeHostCall;
  if (hold && Unchanged(drawing, screen)) return;
  FollowCursor(drawing, screen);
  if (screen.repaintAll) drawing.shownValid = false;
  // One row to draw: drawn as the whole drawing would draw it, without the look at the others.
  if (int row = OnlyChangedRow(drawing, screen); row > 0) {
    if (!RowShown(drawing, screen, row) && !RowHeldBack(drawing, screen, row, hold)) {
      if (drawing.cursorShown) SendCursorVisibility(drawing, false);
      DrawRow(drawing, screen, row, 0);
      screen.rowsDrawn[row - 1] = SameAsShown(drawing, screen, row);
    }
  } else if (AnythingToDraw(drawing, screen, hold)) {
    if (drawing.cursorShown) SendCursorVisibility(drawing, false);
    DrawRowsShortest(drawing, screen, hold);
    NoteRowsDrawn(drawing, screen);
    screen.pendingScrolls.clear();
    screen.repaintAll = false;
    for (; screen.pendingBells > 0; --screen.pendingBells) Emit(drawing, kBell);
  }
  // Before a host call a hidden cursor is left where the drawing took it; the next drawing takes
  // it to the model's.
  if (!hold || screen.cursorShown || drawing.cursorShown) PlaceCursor(drawing, screen);
  SendDrawing(drawing);
  NotePresented(drawing, screen);
}
