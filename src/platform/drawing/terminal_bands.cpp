// Scrolls and erases of whole bands of rows: the scrolls the model recorded go out as scrolls,
// rows that have all become blank as one erase, and a screen that changed most of its rows is
// also tried on an erase of the whole screen.
#include "platform/drawing/terminal_bands.h"

#include <utility>

#include "platform/drawing/terminal_moves.h"
#include "platform/drawing/terminal_output.h"
#include "platform/drawing/terminal_rows.h"
#include "platform/drawing/terminal_viewport.h"

namespace {

// A change of this many rows at once is worth a trial of erasing the whole screen first.
constexpr int kRowsForEraseTrial = 8;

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
void EraseBlankBands(TerminalDrawing& drawing, const TextScreen& screen) {
  constexpr int kFewestRowsInBand = 3;
  if (!drawing.erasesInColour || !drawing.shownValid || drawing.columns > kScreenColumns) return;
  int row = FirstRow(drawing);
  while (row <= LastRow(drawing)) {
    int attribute = RowShown(drawing, screen, row) ? -1 : BlankRowAttribute(screen, row);
    int end = row;
    while (attribute >= 0 && end < LastRow(drawing) && !RowShown(drawing, screen, end + 1) &&
           BlankRowAttribute(screen, end + 1) == attribute) {
      ++end;
    }
    if (attribute >= 0 && end - row + 1 >= kFewestRowsInBand) {
      SetPen(drawing, static_cast<CellAttribute>(attribute));
      EraseTerminalRows(drawing, row - drawing.rowOffset, end - drawing.rowOffset);
      drawing.atRow = 0;  // the scroll region's reset moves the cursor
      for (int r = row; r <= end; ++r) {
        drawing.shown[r - 1] = screen.cells[r - 1];
        drawing.staleRows[r - 1] = false;
      }
    }
    row = end + 1;
  }
}

void DrawRows(TerminalDrawing& drawing, const TextScreen& screen) {
  EraseBlankBands(drawing, screen);
  for (int row = FirstRow(drawing); row <= LastRow(drawing); ++row) DrawRow(drawing, screen, row);
  drawing.shownValid = true;
}

void ApplyScrolls(TerminalDrawing& drawing, const TextScreen& screen) {
  for (const ScrollEvent& scroll : screen.pendingScrolls) {
    if (drawing.shownValid) ApplyScroll(drawing, scroll);
  }
}

}  // namespace

// The recorded scrolls, then the rows. Where the terminal erases in colour and most of the screen
// changes, one erase of the whole screen in the colour of its last cell and the rows drawn on
// that (without the scrolls, which it makes pointless) may take fewer bytes: both are drawn, and
// the shorter goes out.
void DrawRowsShortest(TerminalDrawing& drawing, const TextScreen& screen) {
  int changedRows = 0;
  for (int row = FirstRow(drawing); row <= LastRow(drawing); ++row) {
    changedRows += !RowShown(drawing, screen, row);
  }
  CellAttribute corner = screen.cells[kScreenRows - 1][kScreenColumns - 1].attribute;
  bool tryErase = drawing.erasesInColour && changedRows >= kRowsForEraseTrial &&
                  (corner & kBlinkBit) == 0 && drawing.columns <= kScreenColumns &&
                  drawing.lines <= kScreenRows;
  TerminalDrawing erased;
  if (tryErase) erased = drawing;
  ApplyScrolls(drawing, screen);
  if (!tryErase) {
    DrawRows(drawing, screen);
    return;
  }
  EraseScreen(erased, corner);
  for (auto& row : erased.shown) row.fill({' ', corner});
  erased.staleRows.fill(false);
  erased.shownValid = true;
  DrawRows(erased, screen);
  DrawRows(drawing, screen);
  if (erased.out.size() < drawing.out.size()) drawing = std::move(erased);
}
