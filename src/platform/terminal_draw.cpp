// Drawing the model on the terminal: scrolls as scrolls, then only the cells that changed, in one
// batch that is flushed before every wait for a key.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>

#include "errors/error_stop.h"
#include "files/channel_errors.h"
#include "platform/code_page_437.h"
#include "platform/host_errors.h"
#include "platform/signals.h"
#include "platform/terminal_draw.h"
#include "platform/terminal_moves.h"
#include "platform/terminal_sequences.h"
#include "platform/terminal_state.h"

namespace {

// The PC's colour numbers against the terminal's: blue and red (and cyan and brown) trade places.
constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool SameCell(const ScreenCell& a, const ScreenCell& b) {
  return a.code == b.code && a.attribute == b.attribute;
}

// A write to standard output that fails stops the run: a closed pipe quietly, as SIGPIPE would
// stop other programs, anything else with the error number of the failure. Output that comes
// after that, or once the run is ending, is dropped.
void FailRedirectedOutput(TerminalState& terminal, int hostErrno) {
  bool stops = !terminal.outputFailed && !terminal.ending;
  terminal.outputFailed = true;
  if (!stops) return;
  if (hostErrno == EPIPE) SignalStop(SIGPIPE);
  RaiseError(TransferFailureError(ConditionOfHostError(hostErrno)));
}

void WriteRedirectedOutput(TerminalState& terminal, TextScreen& screen) {
  std::string bytes;
  bytes.swap(screen.redirectedBytes);
  if (terminal.outputFailed) return;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      FailRedirectedOutput(terminal, written < 0 ? errno : EIO);
      return;
    }
    done += static_cast<std::size_t>(written);
  }
}

int VisibleRows(const TerminalState& terminal) {
  return std::min(terminal.lines, kScreenRows);
}
int VisibleColumns(const TerminalState& terminal) {
  return std::min(terminal.columns, kScreenColumns);
}

void ApplyScroll(TerminalState& terminal, const ScrollEvent& scroll) {
  int width = VisibleColumns(terminal);
  if (scroll.bottom > VisibleRows(terminal) || width <= 0) {
    terminal.shownValid = false;
    return;
  }
  SetPen(terminal, scroll.attribute);
  terminal.atRow = 0;  // the scroll moves the cursor
  TickitRect band = {scroll.top - 1, 0, scroll.bottom - scroll.top + 1, width};
  if (!tickit_term_scrollrect(terminal.term, band, 1, 0)) {
    terminal.shownValid = false;
    return;
  }
  for (int row = scroll.top; row < scroll.bottom; ++row) {
    terminal.shown[row - 1] = terminal.shown[row];
  }
  // Not every terminal fills the freed row in the current background: it is drawn afresh.
  terminal.staleRows[scroll.bottom - 1] = true;
}

bool IsBlank(const ScreenCell& cell) {
  return cell.code == ' ' || cell.code == 0;
}

// The last column of the run of blanks in one colour that starts at `first` of `row`, no
// further than `last`; `first` - 1 when that cell is no blank.
int BlankSpanEnd(const TextScreen& screen, int row, int first, int last) {
  const auto& cells = screen.cells[row - 1];
  int end = first - 1;
  while (end < last && IsBlank(cells[end]) && cells[end].attribute == cells[first - 1].attribute) {
    ++end;
  }
  return end;
}

// Draws columns first..last of `row`. Where the terminal erases in colour, a run of blanks inside
// goes out as an erase when that and the move over it are shorter than the blanks.
void DrawRun(TerminalState& terminal, const TextScreen& screen, int row, int first, int last) {
  MoveTo(terminal, row, first);
  std::string text;
  CellAttribute attribute = screen.cells[row - 1][first - 1].attribute;
  auto flush = [&] {
    if (text.empty()) return;
    SetPen(terminal, attribute);
    tickit_term_printn(terminal.term, text.data(), text.size());
    text.clear();
  };
  int column = first;
  while (column <= last) {
    const ScreenCell& cell = screen.cells[row - 1][column - 1];
    int spanEnd = terminal.erasesInColour && (cell.attribute & kBlinkBit) == 0
                      ? BlankSpanEnd(screen, row, column, last)
                      : column - 1;
    int count = spanEnd - column + 1;
    int move = spanEnd < last ? MoveRightBytes(terminal, column, spanEnd + 1) : 0;
    if (count > 0 && EraseBytes(count) + move < count) {
      flush();
      attribute = cell.attribute;
      SetPen(terminal, attribute);
      std::string erase = EraseCells(count);
      if (spanEnd < last) erase += MoveRight(terminal, column, spanEnd + 1);
      tickit_term_print(terminal.term, erase.c_str());
      for (int c = column; c <= spanEnd; ++c)
        terminal.shown[row - 1][c - 1] = screen.cells[row - 1][c - 1];
      terminal.atColumn = spanEnd < last ? spanEnd + 1 : column;  // an erase leaves the cursor
      column = spanEnd + 1;
      continue;
    }
    if (cell.attribute != attribute) flush();
    attribute = cell.attribute;
    text += terminal.utf8 ? GlyphUtf8(cell.code) : GlyphAscii(cell.code);
    terminal.shown[row - 1][column - 1] = cell;
    terminal.atColumn = column + 1;
    ++column;
  }
  flush();
}

// The first column of the blank end of `row` that is worth erasing rather than writing: blanks in
// one colour, without blink, of which enough differ from what the terminal shows. `width` + 1 when
// there is none.
int ErasableTail(const TerminalState& terminal, const TextScreen& screen, int row, int width,
                 bool all) {
  constexpr int kFewestCellsToErase = 6;  // an erase costs about as much as writing this many
  const auto& cells = screen.cells[row - 1];
  int tail = width + 1;
  while (tail > 1 && IsBlank(cells[tail - 2]) &&
         cells[tail - 2].attribute == cells[width - 1].attribute) {
    --tail;
  }
  if (!terminal.erasesInColour || tail > width || (cells[width - 1].attribute & kBlinkBit) != 0) {
    return width + 1;
  }
  int differing = 0;
  for (int column = tail; column <= width; ++column) {
    if (all || !SameCell(cells[column - 1], terminal.shown[row - 1][column - 1])) ++differing;
  }
  return differing >= kFewestCellsToErase ? tail : width + 1;
}

// Erases columns first..width of `row` in the colour of the model's cells there.
void EraseTail(TerminalState& terminal, const TextScreen& screen, int row, int first, int width) {
  MoveTo(terminal, row, first);
  SetPen(terminal, screen.cells[row - 1][first - 1].attribute);
  tickit_term_print(terminal.term, EraseCells(width - first + 1).c_str());
  for (int column = first; column <= width; ++column) {
    terminal.shown[row - 1][column - 1] = screen.cells[row - 1][column - 1];
  }
}

void DrawRow(TerminalState& terminal, const TextScreen& screen, int row) {
  bool all = !terminal.shownValid || terminal.staleRows[row - 1];
  terminal.staleRows[row - 1] = false;
  int width = VisibleColumns(terminal);
  int tail = ErasableTail(terminal, screen, row, width, all);
  int column = 1;
  auto changed = [&](int c) {
    return all || !SameCell(screen.cells[row - 1][c - 1], terminal.shown[row - 1][c - 1]);
  };
  while (column < tail) {
    if (!changed(column)) {
      ++column;
      continue;
    }
    // Coming from the row above, the cursor starts in column 1: unchanged cells before the first
    // change are written again where that is shorter than moving over them.
    if (column > 1 && ByLineFeed(terminal, row) &&
        column - 1 <= MoveRightBytes(terminal, 1, column)) {
      column = 1;
    }
    // Unchanged cells between two changed ones are written again where that costs no more bytes
    // than moving over them.
    int last = column;
    for (int next = column + 1; next < tail; ++next) {
      if (!changed(next)) continue;
      int gap = next - last - 1;
      if (gap > MoveRightBytes(terminal, last + 1, next)) break;
      last = next;
    }
    DrawRun(terminal, screen, row, column, last);
    column = last + 1;
  }
  if (tail <= width) EraseTail(terminal, screen, row, tail, width);
}

// The cursor's visibility and shape go out as our own sequences in the drawing stream: the
// terminal library's idea of them follows the terminal's answers to its start-up questions, which
// may come in after we have changed them.
void SendCursorVisibility(TerminalState& terminal, bool show) {
  tickit_term_print(terminal.term, show ? kShowCursor : kHideCursor);
  terminal.cursorShown = show;
}

void PlaceCursor(TerminalState& terminal, const TextScreen& screen) {
  bool show = screen.cursorShown && screen.row <= terminal.lines;
  if (show) {
    // DECSCUSR: a blinking underline, or a blinking block for insert mode, as on the PC.
    int shape = screen.blockCursor ? 1 : 3;
    if (shape != terminal.cursorShape) {
      tickit_term_print(terminal.term, shape == 1 ? kBlockCursor : kUnderlineCursor);
      terminal.cursorShape = shape;
      if (!terminal.shapeChanged) {
        terminal.shapeChanged = true;
        SetCrashRestoreText(CrashRestoreText(terminal).c_str());
      }
    }
  }
  // The terminal's cursor follows the model's also while hidden, so that whatever comes after the
  // run continues from there.
  if (screen.row <= terminal.lines) {
    MoveTo(terminal, screen.row, std::min(screen.column, kScreenColumns));
  }
  if (show != terminal.cursorShown) SendCursorVisibility(terminal, show);
}

void Redraw(TerminalState& terminal) {
  ReadTerminalSize(terminal);
  terminal.shownAttribute = -1;
  TickitPen* plain = tickit_pen_new();
  tickit_term_setpen(terminal.term, plain);
  tickit_pen_unref(plain);
  tickit_term_clear(terminal.term);
  // A terminal that changes its width may set its tab stops anew.
  tickit_term_print(terminal.term, ProgramTabStops(terminal).c_str());
  terminal.atRow = 0;
  terminal.shownValid = false;
  SetCrashRestoreText(CrashRestoreText(terminal).c_str());
}

}  // namespace

TerminalPen PenForAttribute(CellAttribute attribute) {
  return {kTerminalColour[attribute & 7] + (attribute & 8), kTerminalColour[(attribute >> 4) & 7],
          (attribute & kBlinkBit) != 0};
}

void SetPen(TerminalState& terminal, CellAttribute attribute) {
  if (terminal.shownAttribute == attribute) return;
  TerminalPen colours = PenForAttribute(attribute);
  TickitPen* pen = tickit_pen_new();
  tickit_pen_set_colour_attr(pen, TICKIT_PEN_FG, colours.foreground);
  tickit_pen_set_colour_attr(pen, TICKIT_PEN_BG, colours.background);
  tickit_pen_set_bool_attr(pen, TICKIT_PEN_BLINK, colours.blink);
  tickit_term_setpen(terminal.term, pen);
  tickit_pen_unref(pen);
  terminal.shownAttribute = attribute;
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

void DrawModel(TextScreen& screen) {
  TerminalState& terminal = TheTerminal();
  if (!screen.redirectedBytes.empty()) WriteRedirectedOutput(terminal, screen);
  if (terminal.term == nullptr || terminal.ended) {
    screen.pendingScrolls.clear();
    screen.repaintAll = false;
    screen.pendingBells = 0;
    return;
  }
  if (TakeResize()) Redraw(terminal);
  if (screen.repaintAll) terminal.shownValid = false;
  for (const ScrollEvent& scroll : screen.pendingScrolls) {
    if (terminal.shownValid) ApplyScroll(terminal, scroll);
  }
  screen.pendingScrolls.clear();
  screen.repaintAll = false;
  if (terminal.cursorShown) SendCursorVisibility(terminal, false);
  for (int row = 1; row <= VisibleRows(terminal); ++row) DrawRow(terminal, screen, row);
  terminal.shownValid = true;
  for (; screen.pendingBells > 0; --screen.pendingBells) tickit_term_print(terminal.term, kBell);
  PlaceCursor(terminal, screen);
  tickit_term_flush(terminal.term);
}
