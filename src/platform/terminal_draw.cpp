// Drawing the model on the terminal: scrolls as scrolls, then only the cells that changed, in one
// batch that is flushed before every wait for a key.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "errors/error_stop.h"
#include "platform/code_page_437.h"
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
  console.atRow = 0;  // the scroll moves the cursor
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
void DrawRun(Console& console, const TextScreen& screen, int row, int first, int last) {
  MoveTo(console, row, first);
  std::string text;
  CellAttribute attribute = screen.cells[row - 1][first - 1].attribute;
  auto flush = [&] {
    if (text.empty()) return;
    SetPen(console, attribute);
    tickit_term_printn(console.term, text.data(), text.size());
    text.clear();
  };
  int column = first;
  while (column <= last) {
    const ScreenCell& cell = screen.cells[row - 1][column - 1];
    int spanEnd = console.erasesInColour && (cell.attribute & kBlinkBit) == 0
                      ? BlankSpanEnd(screen, row, column, last)
                      : column - 1;
    int count = spanEnd - column + 1;
    int move = spanEnd < last ? MoveRightBytes(column, spanEnd + 1) : 0;
    if (count > 0 && EraseBytes(count) + move < count) {
      flush();
      attribute = cell.attribute;
      SetPen(console, attribute);
      std::string erase = EraseCells(count);
      if (spanEnd < last) erase += MoveRight(column, spanEnd + 1);
      tickit_term_print(console.term, erase.c_str());
      for (int c = column; c <= spanEnd; ++c)
        console.shown[row - 1][c - 1] = screen.cells[row - 1][c - 1];
      console.atColumn = spanEnd < last ? spanEnd + 1 : column;  // an erase leaves the cursor
      column = spanEnd + 1;
      continue;
    }
    if (cell.attribute != attribute) flush();
    attribute = cell.attribute;
    text += console.utf8 ? GlyphUtf8(cell.code) : GlyphAscii(cell.code);
    console.shown[row - 1][column - 1] = cell;
    console.atColumn = column + 1;
    ++column;
  }
  flush();
}

// The first column of the blank end of `row` that is worth erasing rather than writing: blanks in
// one colour, without blink, of which enough differ from what the terminal shows. `width` + 1 when
// there is none.
int ErasableTail(const Console& console, const TextScreen& screen, int row, int width, bool all) {
  constexpr int kFewestCellsToErase = 6;  // an erase costs about as much as writing this many
  const auto& cells = screen.cells[row - 1];
  int tail = width + 1;
  while (tail > 1 && IsBlank(cells[tail - 2]) &&
         cells[tail - 2].attribute == cells[width - 1].attribute) {
    --tail;
  }
  if (!console.erasesInColour || tail > width || (cells[width - 1].attribute & kBlinkBit) != 0) {
    return width + 1;
  }
  int differing = 0;
  for (int column = tail; column <= width; ++column) {
    if (all || !SameCell(cells[column - 1], console.shown[row - 1][column - 1])) ++differing;
  }
  return differing >= kFewestCellsToErase ? tail : width + 1;
}

// Erases columns first..width of `row` in the colour of the model's cells there.
void EraseTail(Console& console, const TextScreen& screen, int row, int first, int width) {
  MoveTo(console, row, first);
  SetPen(console, screen.cells[row - 1][first - 1].attribute);
  tickit_term_print(console.term, EraseCells(width - first + 1).c_str());
  for (int column = first; column <= width; ++column) {
    console.shown[row - 1][column - 1] = screen.cells[row - 1][column - 1];
  }
}

void DrawRow(Console& console, const TextScreen& screen, int row) {
  bool all = !console.shownValid || console.staleRows[row - 1];
  console.staleRows[row - 1] = false;
  int width = VisibleColumns(console);
  int tail = ErasableTail(console, screen, row, width, all);
  int column = 1;
  auto changed = [&](int c) {
    return all || !SameCell(screen.cells[row - 1][c - 1], console.shown[row - 1][c - 1]);
  };
  while (column < tail) {
    if (!changed(column)) {
      ++column;
      continue;
    }
    // Coming from the row above, the cursor starts in column 1: unchanged cells before the first
    // change are written again where that is shorter than moving over them.
    if (column > 1 && ByLineFeed(console, row) && column - 1 <= MoveRightBytes(1, column)) {
      column = 1;
    }
    // Unchanged cells between two changed ones are written again where that costs no more bytes
    // than moving over them.
    int last = column;
    for (int next = column + 1; next < tail; ++next) {
      if (!changed(next)) continue;
      int gap = next - last - 1;
      if (gap > MoveRightBytes(last + 1, next)) break;
      last = next;
    }
    DrawRun(console, screen, row, column, last);
    column = last + 1;
  }
  if (tail <= width) EraseTail(console, screen, row, tail, width);
}

// The cursor's visibility and shape go out as our own sequences in the drawing stream: the
// terminal library's idea of them follows the terminal's answers to its start-up questions, which
// may come in after we have changed them.
void SendCursorVisibility(Console& console, bool show) {
  tickit_term_print(console.term, show ? kShowCursor : kHideCursor);
  console.cursorShown = show;
}

void PlaceCursor(Console& console, const TextScreen& screen) {
  bool show = screen.cursorShown && screen.row <= console.lines;
  if (show) {
    // DECSCUSR: a blinking underline, or a blinking block for insert mode, as on the PC.
    int shape = screen.blockCursor ? 1 : 3;
    if (shape != console.cursorShape) {
      tickit_term_print(console.term, shape == 1 ? kBlockCursor : kUnderlineCursor);
      console.cursorShape = shape;
      if (!console.shapeChanged) {
        console.shapeChanged = true;
        SetCrashRestoreText(CrashRestoreText(console).c_str());
      }
    }
  }
  // The terminal's cursor follows the model's also while hidden, so that whatever comes after the
  // run continues from there.
  if (screen.row <= console.lines) {
    MoveTo(console, screen.row, std::min(screen.column, kScreenColumns));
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
  // A terminal that changes its width may set its tab stops anew.
  tickit_term_print(console.term, ProgramTabStops().c_str());
  console.atRow = 0;
  console.shownValid = false;
  SetCrashRestoreText(CrashRestoreText(console).c_str());
}

}  // namespace

TerminalPen PenForAttribute(CellAttribute attribute) {
  return {kTerminalColour[attribute & 7] + (attribute & 8), kTerminalColour[(attribute >> 4) & 7],
          (attribute & kBlinkBit) != 0};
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

void PresentScreen(TextScreen& screen) {
  if (int signal = PendingStopSignal()) SignalStop(signal);
  DrawModel(screen);
}

void DrawModel(TextScreen& screen) {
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
  for (; screen.pendingBells > 0; --screen.pendingBells) tickit_term_print(console.term, kBell);
  PlaceCursor(console, screen);
  tickit_term_flush(console.term);
}
