// Drawing the model on the terminal: scrolls as scrolls, then only the cells that changed, in one
// batch that goes out before every wait, for a key or for the host. A terminal smaller than the
// grid shows the part of it around the cursor.
#include "platform/terminal_draw.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "errors/error_stop.h"
#include "platform/code_page_437.h"
#include "platform/signals.h"
#include "platform/terminal_moves.h"
#include "platform/terminal_sequences.h"
#include "platform/terminal_state.h"

namespace {

// The PC's colour numbers against the terminal's: blue and red (and cyan and brown) trade places.
constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A change of this many rows at once is worth a trial of erasing the whole screen first.
constexpr int kRowsForEraseTrial = 8;

bool SameCell(const ScreenCell& a, const ScreenCell& b) {
  return a.code == b.code && a.attribute == b.attribute;
}

// Writes the first `count` bytes of the redirected output to standard output.
void WriteRedirectedOutput(TextScreen& screen, std::size_t count) {
  const std::string& bytes = screen.redirectedBytes;
  std::size_t done = 0;
  while (done < count) {
    ssize_t written = write(STDOUT_FILENO, bytes.data() + done, count - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;  // a closed pipe or a full disk: the output is lost, the run goes on
    done += static_cast<std::size_t>(written);
  }
  screen.redirectedBytes.erase(0, count);
}

int VisibleRows(const Console& console) {
  return std::min(console.lines, kScreenRows);
}
int VisibleColumns(const Console& console) {
  return std::min(console.columns, kScreenColumns);
}
int FirstColumn(const Console& console) {
  return console.columnOffset + 1;
}
int LastColumn(const Console& console) {
  return console.columnOffset + VisibleColumns(console);
}

// The bytes of a move to the right between two grid columns of one row.
int RightBytes(const Console& console, int from, int to) {
  return MoveRightBytes(from - console.columnOffset, to - console.columnOffset);
}

// The part of the grid that a smaller terminal shows follows the cursor: the least offset that
// keeps the cursor's row and column on the terminal, and row 25 too while the key labels stand
// there, as long as the cursor's row stays on. A change of the part shown draws it all anew.
void FollowCursor(Console& console, const TextScreen& screen) {
  int rowOffset = std::max(0, screen.row - console.lines);
  if (screen.keyLabelRow) {
    rowOffset = std::max(rowOffset, std::min(kScreenRows - console.lines, screen.row - 1));
  }
  int column = std::min(screen.column, kScreenColumns);
  int columnOffset = std::max(0, column - console.columns);
  if (rowOffset == console.rowOffset && columnOffset == console.columnOffset) return;
  console.rowOffset = rowOffset;
  console.columnOffset = columnOffset;
  console.shownValid = false;
  console.atRow = 0;
}

void ApplyScroll(Console& console, const ScrollEvent& scroll) {
  int top = scroll.top - console.rowOffset;
  int bottom = scroll.bottom - console.rowOffset;
  if (top < 1 || bottom > VisibleRows(console)) {
    console.shownValid = false;
    return;
  }
  SetPen(console, scroll.attribute);
  ScrollTerminalRows(console, top, bottom);
  console.atRow = 0;  // the scroll moves the cursor
  // A row still to be drawn whole stays so as it moves up.
  for (int row = scroll.top; row < scroll.bottom; ++row) {
    console.shown[row - 1] = console.shown[row];
    console.staleRows[row - 1] = console.staleRows[row];
  }
  // Not every terminal fills the freed row in the current background, and one wider than the
  // grid fills beyond it too: the row is drawn afresh.
  console.staleRows[scroll.bottom - 1] = true;
  if (console.columns > kScreenColumns) {
    GotoTerminal(console, bottom, kScreenColumns + 1);
    Emit(console, "\x1b[m\x1b[K");
    console.shownAttribute = -1;
  }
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

// How many cells after `column` of `row`, up to `last`, equal it.
int SameCellsAfter(const TextScreen& screen, int row, int column, int last) {
  const auto& cells = screen.cells[row - 1];
  int count = 0;
  while (column + count < last && SameCell(cells[column + count], cells[column - 1])) ++count;
  return count;
}

// Draws grid columns first..last of `row`. Where the terminal erases in colour, a run of blanks
// inside goes out as an erase when that and the move over it are shorter than the blanks.
void DrawRun(Console& console, const TextScreen& screen, int row, int first, int last) {
  MoveTo(console, row, first);
  std::string text;
  CellAttribute attribute = screen.cells[row - 1][first - 1].attribute;
  auto flush = [&] {
    if (text.empty()) return;
    SetPen(console, attribute);
    Emit(console, text);
    text.clear();
  };
  int column = first;
  while (column <= last) {
    const ScreenCell& cell = screen.cells[row - 1][column - 1];
    int spanEnd = console.erasesInColour && (cell.attribute & kBlinkBit) == 0
                      ? BlankSpanEnd(screen, row, column, last)
                      : column - 1;
    int count = spanEnd - column + 1;
    int move = spanEnd < last ? RightBytes(console, column, spanEnd + 1) : 0;
    if (count > 0 && EraseBytes(count) + move < count) {
      flush();
      attribute = cell.attribute;
      SetPen(console, attribute);
      Emit(console, EraseCells(count));
      if (spanEnd < last) {
        Emit(console, MoveRight(column - console.columnOffset, spanEnd + 1 - console.columnOffset));
      }
      for (int c = column; c <= spanEnd; ++c)
        console.shown[row - 1][c - 1] = screen.cells[row - 1][c - 1];
      console.atColumn = spanEnd < last ? spanEnd + 1 : column;  // an erase leaves the cursor
      column = spanEnd + 1;
      continue;
    }
    if (cell.attribute != attribute) flush();
    attribute = cell.attribute;
    std::string glyph = console.utf8 ? GlyphUtf8(cell.code) : GlyphAscii(cell.code);
    text += glyph;
    console.shown[row - 1][column - 1] = cell;
    // The same cell again and again (a rule of "=") is written once and repeated.
    int repeats = console.repeatsCharacters ? SameCellsAfter(screen, row, column, last) : 0;
    // A repeat that ends one column short of the right margin leaves some terminals (libvterm)
    // about to wrap: such a run is repeated one cell less, and that cell written as it is.
    if (column + repeats - console.columnOffset == console.columns - 1) --repeats;
    std::string repeat = kControlSequence + std::to_string(repeats) + "b";
    if (repeats > 0 && repeat.size() < glyph.size() * static_cast<std::size_t>(repeats)) {
      text += repeat;
      for (int c = column + 1; c <= column + repeats; ++c) console.shown[row - 1][c - 1] = cell;
      column += repeats;
    }
    console.atColumn = column + 1;
    ++column;
  }
  flush();
}

// The first column of the blank end of `row` that is worth erasing rather than writing: blanks in
// one colour, without blink, of which enough differ from what the terminal shows. `last` + 1 when
// there is none.
int ErasableTail(const Console& console, const TextScreen& screen, int row, bool all) {
  constexpr int kFewestCellsToErase = 6;  // an erase costs about as much as writing this many
  const auto& cells = screen.cells[row - 1];
  int first = FirstColumn(console);
  int last = LastColumn(console);
  int tail = last + 1;
  while (tail > first && IsBlank(cells[tail - 2]) &&
         cells[tail - 2].attribute == cells[last - 1].attribute) {
    --tail;
  }
  if (!console.erasesInColour || tail > last || (cells[last - 1].attribute & kBlinkBit) != 0) {
    return last + 1;
  }
  int differing = 0;
  for (int column = tail; column <= last; ++column) {
    if (all || !SameCell(cells[column - 1], console.shown[row - 1][column - 1])) ++differing;
  }
  return differing >= kFewestCellsToErase ? tail : last + 1;
}

// Erases grid columns first..last of `row` in the colour of the model's cells there.
void EraseTail(Console& console, const TextScreen& screen, int row, int first, int last) {
  MoveTo(console, row, first);
  SetPen(console, screen.cells[row - 1][first - 1].attribute);
  Emit(console, EraseCells(last - first + 1));
  for (int column = first; column <= last; ++column) {
    console.shown[row - 1][column - 1] = screen.cells[row - 1][column - 1];
  }
}

bool RowShown(const Console& console, const TextScreen& screen, int row) {
  return console.shownValid && !console.staleRows[row - 1] &&
         std::memcmp(&screen.cells[row - 1], &console.shown[row - 1], sizeof screen.cells[0]) == 0;
}

void DrawRow(Console& console, const TextScreen& screen, int row) {
  if (RowShown(console, screen, row)) return;
  bool all = !console.shownValid || console.staleRows[row - 1];
  console.staleRows[row - 1] = false;
  int first = FirstColumn(console);
  int tail = ErasableTail(console, screen, row, all);
  int column = first;
  auto changed = [&](int c) {
    return all || !SameCell(screen.cells[row - 1][c - 1], console.shown[row - 1][c - 1]);
  };
  while (column < tail) {
    if (!changed(column)) {
      ++column;
      continue;
    }
    // Coming from the row above, the cursor starts in the first column: unchanged cells before
    // the first change are written again where that is shorter than moving over them.
    if (column > first && ByLineFeed(console, row) &&
        column - first <= RightBytes(console, first, column)) {
      column = first;
    }
    // Unchanged cells between two changed ones are written again where that costs no more bytes
    // than moving over them.
    int last = column;
    for (int next = column + 1; next < tail; ++next) {
      if (!changed(next)) continue;
      int gap = next - last - 1;
      if (gap > RightBytes(console, last + 1, next)) break;
      last = next;
    }
    DrawRun(console, screen, row, column, last);
    column = last + 1;
  }
  if (tail <= LastColumn(console)) EraseTail(console, screen, row, tail, LastColumn(console));
}

// The grid rows the terminal shows.
int FirstRow(const Console& console) {
  return console.rowOffset + 1;
}
int LastRow(const Console& console) {
  return console.rowOffset + VisibleRows(console);
}

// The attribute of `row` when all its cells are blanks in one colour without blink, else -1.
int BlankRowAttribute(const TextScreen& screen, int row) {
  const auto& cells = screen.cells[row - 1];
  for (const ScreenCell& cell : cells) {
    if (!IsBlank(cell) || cell.attribute != cells[0].attribute) return -1;
  }
  return (cells[0].attribute & kBlinkBit) != 0 ? -1 : cells[0].attribute;
}

// Where the terminal erases in colour, a band of rows that have all become blank in one colour
// (a list area cleared for the next page) goes out as a scroll of the whole band inside a scroll
// region, some 16 bytes, instead of an erase for each row.
void EraseBlankBands(Console& console, const TextScreen& screen) {
  constexpr int kFewestRowsInBand = 3;
  if (!console.erasesInColour || !console.shownValid || console.columns > kScreenColumns) return;
  int row = FirstRow(console);
  while (row <= LastRow(console)) {
    int attribute = RowShown(console, screen, row) ? -1 : BlankRowAttribute(screen, row);
    int end = row;
    while (attribute >= 0 && end < LastRow(console) && !RowShown(console, screen, end + 1) &&
           BlankRowAttribute(screen, end + 1) == attribute) {
      ++end;
    }
    if (attribute >= 0 && end - row + 1 >= kFewestRowsInBand) {
      SetPen(console, static_cast<CellAttribute>(attribute));
      EraseTerminalRows(console, row - console.rowOffset, end - console.rowOffset);
      console.atRow = 0;  // the scroll region's reset moves the cursor
      for (int r = row; r <= end; ++r) {
        console.shown[r - 1] = screen.cells[r - 1];
        console.staleRows[r - 1] = false;
      }
    }
    row = end + 1;
  }
}

void DrawRows(Console& console, const TextScreen& screen) {
  EraseBlankBands(console, screen);
  for (int row = FirstRow(console); row <= LastRow(console); ++row) DrawRow(console, screen, row);
  console.shownValid = true;
}

void ApplyScrolls(Console& console, const TextScreen& screen) {
  for (const ScrollEvent& scroll : screen.pendingScrolls) {
    if (console.shownValid) ApplyScroll(console, scroll);
  }
}

// The recorded scrolls, then the rows. Where the terminal erases in colour and most of the screen
// changes, one erase of the whole screen in the colour of its last cell and the rows drawn on
// that (without the scrolls, which it makes pointless) may take fewer bytes: both are drawn, and
// the shorter goes out.
void DrawRowsShortest(Console& console, const TextScreen& screen) {
  int changedRows = 0;
  for (int row = FirstRow(console); row <= LastRow(console); ++row) {
    changedRows += !RowShown(console, screen, row);
  }
  CellAttribute corner = screen.cells[kScreenRows - 1][kScreenColumns - 1].attribute;
  bool tryErase = console.erasesInColour && changedRows >= kRowsForEraseTrial &&
                  (corner & kBlinkBit) == 0 && console.columns <= kScreenColumns &&
                  console.lines <= kScreenRows;
  Console erased;
  if (tryErase) erased = console;
  ApplyScrolls(console, screen);
  if (!tryErase) {
    DrawRows(console, screen);
    return;
  }
  EraseScreen(erased, corner);
  for (auto& row : erased.shown) row.fill({' ', corner});
  erased.staleRows.fill(false);
  erased.shownValid = true;
  DrawRows(erased, screen);
  DrawRows(console, screen);
  if (erased.out.size() < console.out.size()) console = std::move(erased);
}

// The cursor's visibility and shape go out as our own sequences in the drawing stream: the
// terminal library's idea of them follows the terminal's answers to its start-up questions, which
// may come in after we have changed them.
void SendCursorVisibility(Console& console, bool show) {
  Emit(console, show ? kShowCursor : kHideCursor);
  console.cursorShown = show;
}

void PlaceCursor(Console& console, const TextScreen& screen) {
  bool show = screen.cursorShown;
  if (show) {
    // DECSCUSR: a blinking underline, or a blinking block for insert mode, as on the PC.
    int shape = screen.blockCursor ? 1 : 3;
    if (shape != console.cursorShape) {
      Emit(console, shape == 1 ? kBlockCursor : kUnderlineCursor);
      console.cursorShape = shape;
      if (!console.shapeChanged) {
        console.shapeChanged = true;
        SetCrashRestoreText(CrashRestoreText(console).c_str());
      }
    }
  }
  // The terminal's cursor follows the model's also while hidden, so that whatever comes after the
  // run continues from there.
  MoveTo(console, screen.row, std::min(screen.column, kScreenColumns));
  if (show != console.cursorShown) SendCursorVisibility(console, show);
}

bool AnythingToDraw(const Console& console, const TextScreen& screen) {
  if (!console.shownValid || !screen.pendingScrolls.empty() || screen.repaintAll ||
      screen.pendingBells > 0) {
    return true;
  }
  for (int row = FirstRow(console); row <= LastRow(console); ++row) {
    if (!RowShown(console, screen, row)) return true;
  }
  return false;
}

}  // namespace

void DrawAnew(Console& console) {
  ReadTerminalSize(console);
  EraseScreen(console, -1);
  // A terminal that changes its width may set its tab stops anew.
  Emit(console, ProgramTabStops());
  console.atRow = 0;
  console.rowOffset = -1;  // whatever part follows the cursor is drawn whole
  console.shownValid = false;
  SetCrashRestoreText(CrashRestoreText(console).c_str());
}

TerminalPen PenForAttribute(CellAttribute attribute) {
  return {kTerminalColour[attribute & 7] + (attribute & 8), kTerminalColour[(attribute >> 4) & 7],
          (attribute & kBlinkBit) != 0};
}

void PresentScreen(TextScreen& screen) {
  if (int signal = PendingStopSignal()) SignalStop(signal);
  DrawModel(screen);
}

namespace {

void DrawTerminal(Console& console, TextScreen& screen) {
  if (!console.drawing || console.ended) {
    screen.pendingScrolls.clear();
    screen.repaintAll = false;
    screen.pendingBells = 0;
    return;
  }
  if (TakeResize()) DrawAnew(console);
  FollowCursor(console, screen);
  if (screen.repaintAll) console.shownValid = false;
  if (AnythingToDraw(console, screen)) {
    if (console.cursorShown) SendCursorVisibility(console, false);
    DrawRowsShortest(console, screen);
    screen.pendingScrolls.clear();
    screen.repaintAll = false;
    for (; screen.pendingBells > 0; --screen.pendingBells) Emit(console, kBell);
  }
  PlaceCursor(console, screen);
  SendDrawing(console);
}

}  // namespace

void DrawModel(TextScreen& screen) {
  if (!screen.redirectedBytes.empty()) {
    WriteRedirectedOutput(screen, screen.redirectedBytes.size());
  }
  Console& console = TheConsole();
  console.screen = &screen;
  DrawTerminal(console, screen);
}

void PresentBeforeHostCall() {
  Console& console = TheConsole();
  if (console.screen == nullptr) return;  // nothing was shown yet
  TextScreen& screen = *console.screen;
  // A reader at the other end of a pipe gets every line as it is ended; a file takes the output
  // in large writes, at the key waits.
  if (console.outputIsPipe) {
    std::size_t ended = screen.redirectedBytes.rfind('\n');
    if (ended != std::string::npos) WriteRedirectedOutput(screen, ended + 1);
  }
  DrawTerminal(console, screen);
}
