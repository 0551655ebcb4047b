// Scrolls and erases of whole bands of rows: the scrolls the model recorded go out as scrolls,
// rows that have all become blank as one erase, and a screen that changed most of its rows is
// also tried on an erase of the whole screen.
#include "platform/drawing/terminal_bands.h"

#include <utility>

#include "platform/drawing/terminal_rows.h"
#include "platform/drawing/terminal_viewport.h"

namespace {

// A change of this many rows at once is worth a trial of erasing the whole screen first.
constexpr int kRowsForEraseTrial = 8;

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

}  // namespace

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
