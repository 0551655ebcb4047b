// Scrolls and erases of whole bands of rows: the scrolls the model recorded go out as scrolls,
// rows that have all become blank as one erase, and a screen that changed most of its rows is
// also tried on an erase of the whole screen. Before a host call, rows that have become blank are
// held back: the rows written next (a page of the listing after its list area was cleared) are
// then drawn over what stands there, cell by cell, where that is shorter than erasing first.
#include "platform/drawing/terminal_bands.h"

#include <array>
#include <utility>

#include "platform/drawing/terminal_moves.h"
#include "platform/drawing/terminal_output.h"
#include "platform/drawing/terminal_rows.h"
#include "platform/drawing/terminal_viewport.h"

namespace {

// A change of this many rows at once is worth a trial of erasing the whole screen first, unless
// more than one row with text in this many changed rows stays as it is.
constexpr int kRowsForEraseTrial = 8;
constexpr int kChangedRowsPerKeptRow = 3;

void ApplyScroll(TerminalDrawing& drawing, const ScrollEvent& scroll) {
  int top = scroll.top - drawing.rowOffset;
  int bottom = scroll.bottom - drawing.rowOffset;
  if (top < 1 || bottom > VisibleRows(drawing)) {
    drawing.shownValid = false;
    return;
  }
  SetPen(drawing, scroll.attribute);
  ScrollTerminalRows(drawing, top, bottom);
  drawing.atRow = 0;  // the scroll moves the cursor
  // A row still to be drawn whole stays so as it moves up.
  for (int row = scroll.top; row < scroll.bottom; ++row) {
    drawing.shown[row - 1] = drawing.shown[row];
    drawing.staleRows[row - 1] = drawing.staleRows[row];
  }
  // Not every terminal fills the freed row in the current background, and one wider than the
  // grid fills beyond it too: the row is drawn afresh.
  drawing.staleRows[scroll.bottom - 1] = true;
  if (drawing.columns > kScreenColumns) {
    GotoTerminal(drawing, bottom, kScreenColumns + 1);
    Emit(drawing, "\x1b[m\x1b[K");
    drawing.shownAttribute = -1;
  }
}

}  // namespace

int BlankRowAttribute(const TextScreen& screen, int row) {
  const auto& cells = screen.cells[row - 1];
  return BlankInOneColour(cells) && (cells[0].attribute & kBlinkBit) == 0 ? cells[0].attribute : -1;
}

bool RowHeldBack(const TerminalDrawing& drawing, const TextScreen& screen, int row, bool hold) {
  return hold && drawing.shownValid && !drawing.staleRows[row - 1] &&
         BlankRowAttribute(screen, row) >= 0;
}

namespace {

// Where the terminal erases in colour, a band of rows that have all become blank in one colour
// (a list area cleared for the next page) goes out as a scroll of the whole band inside a scroll
// region, some 16 bytes, instead of an erase for each row.
void EraseBlankBands(TerminalDrawing& drawing, const TextScreen& screen) {
  constexpr int kFewestRowsInBand = 3;
  if (!BandErasable(drawing)) return;
  int row = FirstRow(drawing);
  while (row <= LastRow(drawing)) {
    int attribute = RowShown(drawing, screen, row) ? -1 : BlankRowAttribute(screen, row);
    int end = row;
    while (attribute >= 0 && end < LastRow(drawing) && !RowShown(drawing, screen, end + 1) &&
           BlankRowAttribute(screen, end + 1) == attribute) {
      ++end;
    }
    if (attribute >= 0 && end - row + 1 >= kFewestRowsInBand) {
      EraseBand(drawing, screen, row, end, static_cast<CellAttribute>(attribute));
    }
    row = end + 1;
  }
}

// The rows held back are left as they stand; the record stays true to what the terminal shows.
// A row drawn above rows held back blank in one colour may erase them in one band with it.
void DrawRows(TerminalDrawing& drawing, const TextScreen& screen, bool hold) {
  if (!hold) EraseBlankBands(drawing, screen);
  // Which rows stand as the model has them, and the blank colour of each row held back (else -1).
  // A row that stands stays so while the others are drawn: a band erases only rows held back.
  int first = FirstRow(drawing);
  int last = LastRow(drawing);
  std::array<bool, kScreenRows> shown{};
  std::array<int, kScreenRows + 1> held{};
  for (int row = first; row <= last; ++row) {
    shown[row - 1] = RowShown(drawing, screen, row);
    held[row - 1] = !shown[row - 1] && RowHeldBack(drawing, screen, row, hold)
                        ? BlankRowAttribute(screen, row)
                        : -1;
  }
  held[last] = -1;
  for (int row = first; row <= last; ++row) {
    if (shown[row - 1] || held[row - 1] >= 0) continue;
    int below = 0;
    while (held[row + below] >= 0 && held[row + below] == held[row]) ++below;
    if (DrawRow(drawing, screen, row, below)) {
      for (int r = row + 1; r <= row + below; ++r) held[r - 1] = -1;
    }
  }
  drawing.shownValid = true;
}

void ApplyScrolls(TerminalDrawing& drawing, const TextScreen& screen) {
  for (const ScrollEvent& scroll : screen.pendingScrolls) {
    if (drawing.shownValid) ApplyScroll(drawing, scroll);
  }
}

}  // namespace

// The recorded scrolls, then the rows. Where the terminal erases in colour and most of the screen
// changes (few rows with text stay as they are), one erase of the whole screen in the colour of
// its last cell and the rows drawn on that (without the scrolls, which it makes pointless) may
// take fewer bytes: both are drawn whole, and the shorter goes out. With `hold` (before a host
// call), rows that have become blank are held back, unless the erase is the shorter.
void DrawRowsShortest(TerminalDrawing& drawing, const TextScreen& screen, bool hold) {
  int changedRows = 0;
  for (int row = FirstRow(drawing); row <= LastRow(drawing); ++row) {
    changedRows += !RowShown(drawing, screen, row);
  }
  int keptRows = 0;  // rows with text that stay as they are, to be drawn again after an erase
  for (int row = FirstRow(drawing); changedRows >= kRowsForEraseTrial && row <= LastRow(drawing);
       ++row) {
    keptRows += RowShown(drawing, screen, row) && BlankRowAttribute(screen, row) < 0;
  }
  CellAttribute corner = screen.cells[kScreenRows - 1][kScreenColumns - 1].attribute;
  bool tryErase = drawing.erasesInColour && changedRows >= kRowsForEraseTrial &&
                  keptRows * kChangedRowsPerKeptRow < changedRows && (corner & kBlinkBit) == 0 &&
                  drawing.columns <= kScreenColumns && drawing.lines <= kScreenRows;
  if (tryErase) {
    TerminalDrawing erased = drawing;
    EraseScreen(erased, corner);
    for (auto& row : erased.shown) row.fill({' ', corner});
    erased.staleRows.fill(false);
    erased.rowsDrawnHold = false;  // the record no longer notes what the marks were set against
    erased.shownValid = true;
    DrawRows(erased, screen, false);
    TerminalDrawing drawn = drawing;
    ApplyScrolls(drawn, screen);
    DrawRows(drawn, screen, false);
    if (erased.out.size() < drawn.out.size()) {
      drawing = std::move(erased);
      return;
    }
    if (!hold) {
      drawing = std::move(drawn);
      return;
    }
  }
  ApplyScrolls(drawing, screen);
  DrawRows(drawing, screen, hold);
}
