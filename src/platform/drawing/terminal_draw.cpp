// Drawing the model on the terminal: scrolls as scrolls, then only the cells that changed, in one
// batch that goes out before every wait, for a key or for the host. A terminal smaller than the
// grid shows the part of it around the cursor.
#include "platform/drawing/terminal_draw.h"

#include <algorithm>

#include "platform/drawing/terminal_bands.h"
#include "platform/drawing/terminal_moves.h"
#include "platform/drawing/terminal_rows.h"
#include "platform/drawing/terminal_sequences.h"
#include "platform/drawing/terminal_viewport.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_state.h"

namespace {

// The PC's colour numbers against the terminal's: blue and red (and cyan and brown) trade places.
constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void SendCursorVisibility(TerminalState& terminal, bool show) {
  Emit(terminal, show ? kShowCursor : kHideCursor);
  terminal.cursorShown = show;
}

void PlaceCursor(TerminalState& terminal, const TextScreen& screen) {
  bool show = screen.cursorShown;
  if (show) {
    // DECSCUSR: a blinking underline, or a blinking block for insert mode, as on the PC.
    int shape = screen.blockCursor ? 1 : 3;
    if (shape != terminal.cursorShape) {
      Emit(terminal, shape == 1 ? kBlockCursor : kUnderlineCursor);
      terminal.cursorShape = shape;
      if (!terminal.shapeChanged) {
        terminal.shapeChanged = true;
        SetCrashRestoreText(CrashRestoreText(terminal).c_str());
      }
    }
  }
  // The terminal's cursor follows the model's also while hidden, so that whatever comes after the
  // run continues from there.
  MoveTo(terminal, screen.row, std::min(screen.column, kScreenColumns));
  if (show != terminal.cursorShown) SendCursorVisibility(terminal, show);
}

bool AnythingToDraw(const TerminalState& terminal, const TextScreen& screen) {
  if (!terminal.shownValid || !screen.pendingScrolls.empty() || screen.repaintAll ||
      screen.pendingBells > 0) {
    return true;
  }
  for (int row = FirstRow(terminal); row <= LastRow(terminal); ++row) {
    if (!RowShown(terminal, screen, row)) return true;
  }
  return false;
}

}  // namespace

void DrawAnew(TerminalState& terminal) {
  ReadTerminalSize(terminal);
  EraseScreen(terminal, -1);
  // A terminal that changes its width may set its tab stops anew.
  Emit(terminal, ProgramTabStops(terminal));
  terminal.atRow = 0;
  terminal.rowOffset = -1;  // whatever part follows the cursor is drawn whole
  terminal.shownValid = false;
  SetCrashRestoreText(CrashRestoreText(terminal).c_str());
}

TerminalPen PenForAttribute(CellAttribute attribute) {
  return {kTerminalColour[attribute & 7] + (attribute & 8), kTerminalColour[(attribute >> 4) & 7],
          (attribute & kBlinkBit) != 0};
}

void DrawScreen(TerminalState& terminal, TextScreen& screen) {
  if (!terminal.drawing || terminal.ended) {
    screen.pendingScrolls.clear();
    screen.repaintAll = false;
    screen.pendingBells = 0;
    return;
  }
  if (TakeResize()) DrawAnew(terminal);
  FollowCursor(terminal, screen);
  if (screen.repaintAll) terminal.shownValid = false;
  if (AnythingToDraw(terminal, screen)) {
    if (terminal.cursorShown) SendCursorVisibility(terminal, false);
    DrawRowsShortest(terminal, screen);
    screen.pendingScrolls.clear();
    screen.repaintAll = false;
    for (; screen.pendingBells > 0; --screen.pendingBells) Emit(terminal, kBell);
  }
  PlaceCursor(terminal, screen);
  SendDrawing(terminal);
}
