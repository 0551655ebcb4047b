// Drawing the model on the terminal: scrolls as scrolls, then only the cells that changed, in one
// batch that goes out before every wait, for a key or for the host. A terminal smaller than the
// grid shows the part of it around the cursor.
#include "platform/terminal_draw.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "errors/error_stop.h"
#include "files/channel_errors.h"
#include "platform/code_page_437.h"
#include "platform/host_errors.h"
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

// Writes the first `count` bytes of the redirected output to standard output.
void WriteRedirectedOutput(TerminalState& terminal, TextScreen& screen, std::size_t count) {
  std::string bytes = screen.redirectedBytes.substr(0, count);
  screen.redirectedBytes.erase(0, count);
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
int FirstColumn(const TerminalState& terminal) {
  return terminal.columnOffset + 1;
}
int LastColumn(const TerminalState& terminal) {
  return terminal.columnOffset + VisibleColumns(terminal);
}

// The bytes of a move to the right between two grid columns of one row.
int RightBytes(const TerminalState& terminal, int from, int to) {
  return MoveRightBytes(terminal, from - terminal.columnOffset, to - terminal.columnOffset);
}

// The part of the grid that a smaller terminal shows follows the cursor: the least offset that
// keeps the cursor's row and column on the terminal, and row 25 too while the key labels stand
// there, as long as the cursor's row stays on. A change of the part shown draws it all anew.
void FollowCursor(TerminalState& terminal, const TextScreen& screen) {
  int rowOffset = std::max(0, screen.row - terminal.lines);
  if (screen.keyLabelRow) {
    rowOffset = std::max(rowOffset, std::min(kScreenRows - terminal.lines, screen.row - 1));
  }
  int column = std::min(screen.column, kScreenColumns);
  int columnOffset = std::max(0, column - terminal.columns);
  if (rowOffset == terminal.rowOffset && columnOffset == terminal.columnOffset) return;
  terminal.rowOffset = rowOffset;
  terminal.columnOffset = columnOffset;
  terminal.shownValid = false;
  terminal.atRow = 0;
}

void ApplyScroll(TerminalState& terminal, const ScrollEvent& scroll) {
  int top = scroll.top - terminal.rowOffset;
  int bottom = scroll.bottom - terminal.rowOffset;
  if (top < 1 || bottom > VisibleRows(terminal)) {
    terminal.shownValid = false;
    return;
  }
  SetPen(terminal, scroll.attribute);
  ScrollTerminalRows(terminal, top, bottom);
  terminal.atRow = 0;  // the scroll moves the cursor
  // A row still to be drawn whole stays so as it moves up.
  for (int row = scroll.top; row < scroll.bottom; ++row) {
    terminal.shown[row - 1] = terminal.shown[row];
    terminal.staleRows[row - 1] = terminal.staleRows[row];
  }
  // Not every terminal fills the freed row in the current background, and one wider than the
  // grid fills beyond it too: the row is drawn afresh.
  terminal.staleRows[scroll.bottom - 1] = true;
  if (terminal.columns > kScreenColumns) {
    GotoTerminal(terminal, bottom, kScreenColumns + 1);
    Emit(terminal, "\x1b[m\x1b[K");
    terminal.shownAttribute = -1;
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
void DrawRun(TerminalState& terminal, const TextScreen& screen, int row, int first, int last) {
  MoveTo(terminal, row, first);
  std::string text;
  CellAttribute attribute = screen.cells[row - 1][first - 1].attribute;
  auto flush = [&] {
    if (text.empty()) return;
    SetPen(terminal, attribute);
    Emit(terminal, text);
    text.clear();
  };
  int column = first;
  while (column <= last) {
    const ScreenCell& cell = screen.cells[row - 1][column - 1];
    int spanEnd = terminal.erasesInColour && (cell.attribute & kBlinkBit) == 0
                      ? BlankSpanEnd(screen, row, column, last)
                      : column - 1;
    int count = spanEnd - column + 1;
    int move = spanEnd < last ? RightBytes(terminal, column, spanEnd + 1) : 0;
    if (count > 0 && EraseBytes(count) + move < count) {
      flush();
      attribute = cell.attribute;
      SetPen(terminal, attribute);
      Emit(terminal, EraseCells(count));
      if (spanEnd < last) {
        Emit(terminal, MoveRight(terminal, column - terminal.columnOffset,
                                 spanEnd + 1 - terminal.columnOffset));
      }
      for (int c = column; c <= spanEnd; ++c)
        terminal.shown[row - 1][c - 1] = screen.cells[row - 1][c - 1];
      terminal.atColumn = spanEnd < last ? spanEnd + 1 : column;  // an erase leaves the cursor
      column = spanEnd + 1;
      continue;
    }
    if (cell.attribute != attribute) flush();
    attribute = cell.attribute;
    std::string glyph = terminal.utf8 ? GlyphUtf8(cell.code) : GlyphAscii(cell.code);
    text += glyph;
    terminal.shown[row - 1][column - 1] = cell;
    // The same cell again and again (a rule of "=") is written once and repeated.
    int repeats = terminal.repeatsCharacters ? SameCellsAfter(screen, row, column, last) : 0;
    // A repeat that ends one column short of the right margin leaves some terminals (libvterm)
    // about to wrap: such a run is repeated one cell less, and that cell written as it is.
    if (column + repeats - terminal.columnOffset == terminal.columns - 1) --repeats;
    std::string repeat = kControlSequence + std::to_string(repeats) + "b";
    if (repeats > 0 && repeat.size() < glyph.size() * static_cast<std::size_t>(repeats)) {
      text += repeat;
      for (int c = column + 1; c <= column + repeats; ++c) terminal.shown[row - 1][c - 1] = cell;
      column += repeats;
    }
    terminal.atColumn = column + 1;
    ++column;
  }
  flush();
}

// The first column of the blank end of `row` that is worth erasing rather than writing: blanks in
// one colour, without blink, of which enough differ from what the terminal shows. `last` + 1 when
// there is none.
int ErasableTail(const TerminalState& terminal, const TextScreen& screen, int row, bool all) {
  constexpr int kFewestCellsToErase = 6;  // an erase costs about as much as writing this many
  const auto& cells = screen.cells[row - 1];
  int first = FirstColumn(terminal);
  int last = LastColumn(terminal);
  int tail = last + 1;
  while (tail > first && IsBlank(cells[tail - 2]) &&
         cells[tail - 2].attribute == cells[last - 1].attribute) {
    --tail;
  }
  if (!terminal.erasesInColour || tail > last || (cells[last - 1].attribute & kBlinkBit) != 0) {
    return last + 1;
  }
  int differing = 0;
  for (int column = tail; column <= last; ++column) {
    if (all || !SameCell(cells[column - 1], terminal.shown[row - 1][column - 1])) ++differing;
  }
  return differing >= kFewestCellsToErase ? tail : last + 1;
}

// Erases grid columns first..last of `row` in the colour of the model's cells there.
void EraseTail(TerminalState& terminal, const TextScreen& screen, int row, int first, int last) {
  MoveTo(terminal, row, first);
  SetPen(terminal, screen.cells[row - 1][first - 1].attribute);
  Emit(terminal, EraseCells(last - first + 1));
  for (int column = first; column <= last; ++column) {
    terminal.shown[row - 1][column - 1] = screen.cells[row - 1][column - 1];
  }
}

bool RowShown(const TerminalState& terminal, const TextScreen& screen, int row) {
  return terminal.shownValid && !terminal.staleRows[row - 1] &&
         std::memcmp(&screen.cells[row - 1], &terminal.shown[row - 1], sizeof screen.cells[0]) == 0;
}

void DrawRow(TerminalState& terminal, const TextScreen& screen, int row) {
  if (RowShown(terminal, screen, row)) return;
  bool all = !terminal.shownValid || terminal.staleRows[row - 1];
  terminal.staleRows[row - 1] = false;
  int first = FirstColumn(terminal);
  int tail = ErasableTail(terminal, screen, row, all);
  int column = first;
  auto changed = [&](int c) {
    return all || !SameCell(screen.cells[row - 1][c - 1], terminal.shown[row - 1][c - 1]);
  };
  while (column < tail) {
    if (!changed(column)) {
      ++column;
      continue;
    }
    // Coming from the row above, the cursor starts in the first column: unchanged cells before
    // the first change are written again where that is shorter than moving over them.
    if (column > first && ByLineFeed(terminal, row) &&
        column - first <= RightBytes(terminal, first, column)) {
      column = first;
    }
    // Unchanged cells between two changed ones are written again where that costs no more bytes
    // than moving over them.
    int last = column;
    for (int next = column + 1; next < tail; ++next) {
      if (!changed(next)) continue;
      int gap = next - last - 1;
      if (gap > RightBytes(terminal, last + 1, next)) break;
      last = next;
    }
    DrawRun(terminal, screen, row, column, last);
    column = last + 1;
  }
  if (tail <= LastColumn(terminal)) EraseTail(terminal, screen, row, tail, LastColumn(terminal));
}

// The grid rows the terminal shows.
int FirstRow(const TerminalState& terminal) {
  return terminal.rowOffset + 1;
}
int LastRow(const TerminalState& terminal) {
  return terminal.rowOffset + VisibleRows(terminal);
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
void EraseBlankBands(TerminalState& terminal, const TextScreen& screen) {
  constexpr int kFewestRowsInBand = 3;
  if (!terminal.erasesInColour || !terminal.shownValid || terminal.columns > kScreenColumns) return;
  int row = FirstRow(terminal);
  while (row <= LastRow(terminal)) {
    int attribute = RowShown(terminal, screen, row) ? -1 : BlankRowAttribute(screen, row);
    int end = row;
    while (attribute >= 0 && end < LastRow(terminal) && !RowShown(terminal, screen, end + 1) &&
           BlankRowAttribute(screen, end + 1) == attribute) {
      ++end;
    }
    if (attribute >= 0 && end - row + 1 >= kFewestRowsInBand) {
      SetPen(terminal, static_cast<CellAttribute>(attribute));
      EraseTerminalRows(terminal, row - terminal.rowOffset, end - terminal.rowOffset);
      terminal.atRow = 0;  // the scroll region's reset moves the cursor
      for (int r = row; r <= end; ++r) {
        terminal.shown[r - 1] = screen.cells[r - 1];
        terminal.staleRows[r - 1] = false;
      }
    }
    row = end + 1;
  }
}

void DrawRows(TerminalState& terminal, const TextScreen& screen) {
  EraseBlankBands(terminal, screen);
  for (int row = FirstRow(terminal); row <= LastRow(terminal); ++row)
    DrawRow(terminal, screen, row);
  terminal.shownValid = true;
}

void ApplyScrolls(TerminalState& terminal, const TextScreen& screen) {
  for (const ScrollEvent& scroll : screen.pendingScrolls) {
    if (terminal.shownValid) ApplyScroll(terminal, scroll);
  }
}

// The recorded scrolls, then the rows. Where the terminal erases in colour and most of the screen
// changes, one erase of the whole screen in the colour of its last cell and the rows drawn on
// that (without the scrolls, which it makes pointless) may take fewer bytes: both are drawn, and
// the shorter goes out.
void DrawRowsShortest(TerminalState& terminal, const TextScreen& screen) {
  int changedRows = 0;
  for (int row = FirstRow(terminal); row <= LastRow(terminal); ++row) {
    changedRows += !RowShown(terminal, screen, row);
  }
  CellAttribute corner = screen.cells[kScreenRows - 1][kScreenColumns - 1].attribute;
  bool tryErase = terminal.erasesInColour && changedRows >= kRowsForEraseTrial &&
                  (corner & kBlinkBit) == 0 && terminal.columns <= kScreenColumns &&
                  terminal.lines <= kScreenRows;
  TerminalState erased;
  if (tryErase) erased = terminal;
  ApplyScrolls(terminal, screen);
  if (!tryErase) {
    DrawRows(terminal, screen);
    return;
  }
  EraseScreen(erased, corner);
  for (auto& row : erased.shown) row.fill({' ', corner});
  erased.staleRows.fill(false);
  erased.shownValid = true;
  DrawRows(erased, screen);
  DrawRows(terminal, screen);
  if (erased.out.size() < terminal.out.size()) terminal = std::move(erased);
}

// The cursor's visibility and shape go out as our own sequences in the drawing stream, not
// through the TickitTerm's cursor controls: its idea of them would follow the answers to its own
// start-up questions, which it never asks here.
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
