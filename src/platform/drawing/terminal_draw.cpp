// Drawing the model on the terminal: scrolls as scrolls, then only the cells that changed, in one
// batch that goes out before every wait, for a key or for the host. A terminal smaller than the
// grid shows the part of it around the cursor.
#include "platform/drawing/terminal_draw.h"

#include <unistd.h>

#include <algorithm>
#include <string>

#include "errors/error_stop.h"
#include "platform/drawing/terminal_bands.h"
#include "platform/drawing/terminal_moves.h"
#include "platform/drawing/terminal_redirected.h"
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

void PresentScreen(TextScreen& screen) {
  if (int signal = PendingStopSignal()) SignalStop(signal);
  TakeJobControlSignals(screen);
  DrawModel(screen);
}

bool StandardOutputFailed() {
  return TheTerminal().outputFailed;
}

void WriteErrorOutput(TextScreen& screen, const std::string& text) {
  // The screen goes out first, so that a report on a terminal stands where the screen's cursor is
  // and is not drawn over.
  DrawModel(screen);
  [[maybe_unused]] ssize_t written = write(STDERR_FILENO, text.data(), text.size());
  if (isatty(STDERR_FILENO)) TheTerminal().cursorBehindReport = true;
}

namespace {

void DrawTerminal(TerminalState& terminal, TextScreen& screen) {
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

}  // namespace

void DrawModel(TextScreen& screen) {
  TerminalState& terminal = TheTerminal();
  if (!screen.redirectedBytes.empty()) {
    WriteRedirectedOutput(terminal, screen, screen.redirectedBytes.size());
  }
  terminal.screen = &screen;
  DrawTerminal(terminal, screen);
}

void PresentBeforeHostCall() {
  TerminalState& terminal = TheTerminal();
  if (terminal.screen == nullptr) return;  // nothing was shown yet
  TextScreen& screen = *terminal.screen;
  // A reader at the other end of a pipe gets every line as it is ended; a file takes the output
  // in large writes, at the key waits.
  if (terminal.outputIsPipe) {
    std::size_t ended = screen.redirectedBytes.rfind('\n');
    if (ended != std::string::npos) WriteRedirectedOutput(terminal, screen, ended + 1);
  }
  DrawTerminal(terminal, screen);
}
