// Drawing the model on the terminal: scrolls as scrolls, then only the cells that changed, in one
// batch that is flushed before every wait for a key.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "console/code_page_437.h"
#include "console/signals.h"
#include "console/terminal.h"
#include "console/terminal_state.h"
#include "errors/error_stop.h"

namespace {

// The PC's colour numbers against the terminal's: blue and red (and cyan and brown) trade places.
constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The bytes of a move to `column` within the cursor's row: ESC [ column G.
int ColumnMoveBytes(int column) {
  return column < 10 ? 4 : 5;
}

bool SameCell(const ScreenCell& a, const ScreenCell& b) {
  return a.code == b.code && a.attribute == b.attribute;
}

void WriteRedirectedOutput(TextScreen& screen) {
  const std::string& bytes = screen.redirectedBytes;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;  // a closed pipe or a full disk: the output is lost, the run goes on
    done += static_cast<std::size_t>(written);
  }
  screen.redirectedBytes.clear();
}

int VisibleRows(const Console& console) {
  return std::min(console.lines, kScreenRows);
}
int VisibleColumns(const Console& console) {
  return std::min(console.columns, kScreenColumns);
}

void ApplyScroll(Console& console, const ScrollEvent& scroll) {
  int width = VisibleColumns(console);
  if (scroll.bottom > VisibleRows(console) || width <= 0) {
    console.shownValid = false;
    return;
  }
  SetPen(console, scroll.attribute);
  TickitRect band = {scroll.top - 1, 0, scroll.bottom - scroll.top + 1, width};
  if (!tickit_term_scrollrect(console.term, band, 1, 0)) {
    console.shownValid = false;
    return;
  }
  for (int row = scroll.top; row < scroll.bottom; ++row) {
    console.shown[row - 1] = console.shown[row];
  }
  // Not every terminal fills the freed row in the current background: it is drawn afresh.
  console.staleRows[scroll.bottom - 1] = true;
}

// Draws columns first..last of `row`. `inRow`: the terminal's cursor already stands in this row,
// so that a move to the column is enough, and a shorter one than to row and column.
void DrawRun(Console& console, const TextScreen& screen, int row, int first, int last, bool inRow) {
  tickit_term_goto(console.term, inRow ? -1 : row - 1, first - 1);
  std::string text;
  CellAttribute attribute = screen.cells[row - 1][first - 1].attribute;
  for (int column = first; column <= last; ++column) {
    const ScreenCell& cell = screen.cells[row - 1][column - 1];
    if (cell.attribute != attribute && !text.empty()) {
      SetPen(console, attribute);
      tickit_term_printn(console.term, text.data(), text.size());
      text.clear();
    }
    attribute = cell.attribute;
    text += console.utf8 ? GlyphUtf8(cell.code) : GlyphAscii(cell.code);
    console.shown[row - 1][column - 1] = cell;
  }
  SetPen(console, attribute);
  tickit_term_printn(console.term, text.data(), text.size());
}

void DrawRow(Console& console, const TextScreen& screen, int row) {
  bool all = !console.shownValid || console.staleRows[row - 1];
  console.staleRows[row - 1] = false;
  int width = VisibleColumns(console);
  int column = 1;
  bool inRow = false;
  auto changed = [&](int c) {
    return all || !SameCell(screen.cells[row - 1][c - 1], console.shown[row - 1][c - 1]);
  };
  while (column <= width) {
    if (!changed(column)) {
      ++column;
      continue;
    }
    // Unchanged cells between two changed ones are written again where that costs no more bytes
    // than moving over them.
    int last = column;
    for (int next = column + 1; next <= width; ++next) {
      if (!changed(next)) continue;
      if (next - last - 1 > ColumnMoveBytes(next)) break;
      last = next;
    }
    // A run that ends before the last column leaves the cursor in the row, right behind it.
    DrawRun(console, screen, row, column, last, inRow);
    inRow = true;
    column = last + 1;
  }
}

// The cursor's visibility and shape go out as our own sequences in the drawing stream: the
// terminal library's idea of them follows the terminal's answers to its start-up questions, which
// may come in after we have changed them.
void SendCursorVisibility(Console& console, bool show) {
  tickit_term_print(console.term, show ? "\x1b[?25h" : "\x1b[?25l");
  console.cursorShown = show;
}

void PlaceCursor(Console& console, const TextScreen& screen) {
  bool show = screen.cursorShown && screen.row <= console.lines;
  if (show) {
    // DECSCUSR: a blinking underline, or a blinking block for insert mode, as on the PC.
    int shape = screen.blockCursor ? 1 : 3;
    if (shape != console.cursorShape) {
      tickit_term_print(console.term, shape == 1 ? "\x1b[1 q" : "\x1b[3 q");
      console.cursorShape = shape;
      if (!console.shapeChanged) {
        console.shapeChanged = true;
        SetCrashRestoreText(kCrashRestoreWithShape);
      }
    }
  }
  // The terminal's cursor follows the model's also while hidden, so that whatever comes after the
  // run continues from there.
  if (screen.row <= console.lines) {
    tickit_term_goto(console.term, screen.row - 1, std::min(screen.column, kScreenColumns) - 1);
  }
  if (show != console.cursorShown) SendCursorVisibility(console, show);
}

void Redraw(Console& console) {
  ReadTerminalSize(console);
  console.shownAttribute = -1;
  TickitPen* plain = tickit_pen_new();
  tickit_term_setpen(console.term, plain);
  tickit_pen_unref(plain);
  tickit_term_clear(console.term);
  console.shownValid = false;
}

}  // namespace

void ReadTerminalSize(Console& console) {
  tickit_term_refresh_size(console.term);
  tickit_term_get_size(console.term, &console.lines, &console.columns);
  // A terminal that tells no size (some pseudo-terminals say 0 by 0) is taken to be the PC's.
  if (console.lines <= 0 || console.columns <= 0) {
    console.lines = kScreenRows;
    console.columns = kScreenColumns;
  }
}

Console& TheConsole() {
  static Console console;
  return console;
}

TerminalPen PenForAttribute(CellAttribute attribute) {
  return {kTerminalColour[attribute & 7] + (attribute & 8), kTerminalColour[(attribute >> 4) & 7],
          (attribute & 0x80) != 0};
}

void SetPen(Console& console, CellAttribute attribute) {
  if (console.shownAttribute == attribute) return;
  TerminalPen colours = PenForAttribute(attribute);
  TickitPen* pen = tickit_pen_new();
  tickit_pen_set_colour_attr(pen, TICKIT_PEN_FG, colours.foreground);
  tickit_pen_set_colour_attr(pen, TICKIT_PEN_BG, colours.background);
  tickit_pen_set_bool_attr(pen, TICKIT_PEN_BLINK, colours.blink);
  tickit_term_setpen(console.term, pen);
  tickit_pen_unref(pen);
  console.shownAttribute = attribute;
}

void PresentScreen() {
  if (int signal = PendingStopSignal()) SignalStop(signal);
  DrawModel();
}

void DrawModel() {
  TextScreen& screen = RunScreen();
  if (!screen.redirectedBytes.empty()) WriteRedirectedOutput(screen);
  Console& console = TheConsole();
  if (console.term == nullptr || console.ended) {
    screen.pendingScrolls.clear();
    screen.repaintAll = false;
    screen.pendingBells = 0;
    return;
  }
  if (TakeResize()) Redraw(console);
  if (screen.repaintAll) console.shownValid = false;
  for (const ScrollEvent& scroll : screen.pendingScrolls) {
    if (console.shownValid) ApplyScroll(console, scroll);
  }
  screen.pendingScrolls.clear();
  screen.repaintAll = false;
  if (console.cursorShown) SendCursorVisibility(console, false);
  for (int row = 1; row <= VisibleRows(console); ++row) DrawRow(console, screen, row);
  console.shownValid = true;
  for (; screen.pendingBells > 0; --screen.pendingBells) tickit_term_print(console.term, "\a");
  PlaceCursor(console, screen);
  tickit_term_flush(console.term);
}
