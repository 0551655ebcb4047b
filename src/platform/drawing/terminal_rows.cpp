// Drawing the rows of the grid that changed: only the cells that differ from what the terminal
// shows (terminal_cells.h); or the row erased first, alone or in a band with the blank rows below
// it, where that is shorter.
#include "platform/drawing/terminal_rows.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/drawing/terminal_cells.h"
#include "platform/drawing/terminal_moves.h"
#include "platform/drawing/terminal_output.h"
#include "platform/drawing/terminal_sequences.h"
#include "platform/drawing/terminal_viewport.h"

bool SameAsShown(const TerminalDrawing& drawing, const TextScreen& screen, int row) {
  return std::memcmp(&screen.cells[row - 1], &drawing.shown[row - 1], sizeof screen.cells[0]) == 0;
}

void NoteRowsDrawn(TerminalDrawing& drawing, TextScreen& screen) {
  for (int row = 1; row <= kScreenRows; ++row) {
    if (!drawing.rowsDrawnHold || !screen.rowsDrawn[row - 1]) {
      screen.rowsDrawn[row - 1] = SameAsShown(drawing, screen, row);
    }
  }
  drawing.rowsDrawnHold = true;
}

namespace {

using GridRow = std::array<ScreenCell, kScreenColumns>;

// What drawing rows first..last changes in the terminal's record: kept before a trial drawing, to
// go back to, and after it, to be put back when it was the shortest. No more than the rows.
struct RowsDrawn {
  std::string added;  // the bytes added to the batch
  int atRow = 0;
  int atColumn = 0;
  int shownAttribute = -1;
  int first = 1;
  int last = 0;
  std::array<GridRow, kScreenRows> shown;
  std::array<bool, kScreenRows> stale;
};

RowsDrawn Keep(const TerminalDrawing& drawing, std::size_t batchStart, int first, int last) {
  RowsDrawn kept;
  kept.added.assign(drawing.out, batchStart);
  kept.atRow = drawing.atRow;
  kept.atColumn = drawing.atColumn;
  kept.shownAttribute = drawing.shownAttribute;
  kept.first = first;
  kept.last = last;
  for (int row = first; row <= last; ++row) {
    kept.shown[row - 1] = drawing.shown[row - 1];
    kept.stale[row - 1] = drawing.staleRows[row - 1];
  }
  return kept;
}

void PutBack(TerminalDrawing& drawing, std::size_t batchStart, const RowsDrawn& kept) {
  drawing.out.resize(batchStart);
  drawing.out += kept.added;
  drawing.atRow = kept.atRow;
  drawing.atColumn = kept.atColumn;
  drawing.shownAttribute = kept.shownAttribute;
  for (int row = kept.first; row <= kept.last; ++row) {
    drawing.shown[row - 1] = kept.shown[row - 1];
    drawing.staleRows[row - 1] = kept.stale[row - 1];
  }
}

// True when the terminal shows `row` as blanks in one colour: what the changed cells are drawn on
// is blank already, and erasing it first gains nothing.
bool ShownBlank(const TerminalDrawing& drawing, int row) {
  return BlankInOneColour(drawing.shown[row - 1]);
}

// The part of `row` shown erased in the colour of the model's last cell there, so that the row is
// then written anew on blanks; false where that colour blinks, which an erase cannot give.
bool EraseRowShown(TerminalDrawing& drawing, const TextScreen& screen, int row) {
  int first = FirstColumn(drawing);
  int last = LastColumn(drawing);
  CellAttribute attribute = screen.cells[row - 1][last - 1].attribute;
  if ((attribute & kBlinkBit) != 0) return false;
  MoveTo(drawing, row, first);
  SetPen(drawing, attribute);
  EmitEraseCells(drawing, last - first + 1);
  for (int column = first; column <= last; ++column) {
    drawing.shown[row - 1][column - 1] = {' ', attribute};
  }
  return true;
}

}  // namespace

bool BandErasable(const TerminalDrawing& drawing) {
  return drawing.erasesInColour && drawing.shownValid && drawing.columns <= kScreenColumns;
}

void EraseBand(TerminalDrawing& drawing, const TextScreen& screen, int first, int last,
               CellAttribute attribute) {
  SetPen(drawing, attribute);
  EraseTerminalRows(drawing, first - drawing.rowOffset, last - drawing.rowOffset);
  drawing.atRow = 0;  // the scroll region's reset moves the cursor
  for (int row = first; row <= last; ++row) {
    // A row that the model has blank in this colour is noted as the model has it (its blanks may
    // be spaces or byte 0); another one as spaces.
    const GridRow& cells = screen.cells[row - 1];
    if (cells[0].attribute == attribute && BlankInOneColour(cells)) {
      drawing.shown[row - 1] = cells;
    } else {
      drawing.shown[row - 1].fill({' ', attribute});
    }
    drawing.staleRows[row - 1] = false;
  }
}

bool DrawRow(TerminalDrawing& drawing, const TextScreen& screen, int row, int heldBelow) {
  if (RowShown(drawing, screen, row)) return false;
  bool all = !drawing.shownValid || drawing.staleRows[row - 1];
  drawing.staleRows[row - 1] = false;
  if (all || !drawing.erasesInColour || (heldBelow < 2 && ShownBlank(drawing, row))) {
    DrawCells(drawing, screen, row, all);
    return false;
  }
  // The changed cells; the row erased and written anew; the row and the blank rows held back
  // below it erased as one band and the row written on it, the band's bytes shared among its
  // rows. The shortest goes out. Written on blanks, the row costs at least a byte for each cell
  // that is no blank: changed cells that cost no more are drawn without trying the others.
  int last = row + heldBelow;
  std::size_t start = drawing.out.size();
  RowsDrawn before = Keep(drawing, start, row, row);
  DrawCells(drawing, screen, row, false);
  const auto& cells = screen.cells[row - 1];
  auto glyphs =
      std::count_if(cells.begin(), cells.end(), [](const ScreenCell& c) { return !IsBlank(c); });
  if (drawing.out.size() - start <= static_cast<std::size_t>(glyphs)) return false;
  // The rows below are as they were: the changed cells touched only this one.
  for (int below = row + 1; below <= last; ++below) {
    before.shown[below - 1] = drawing.shown[below - 1];
    before.stale[below - 1] = drawing.staleRows[below - 1];
  }
  before.last = last;
  RowsDrawn best = Keep(drawing, start, row, last);
  double bestCost = static_cast<double>(best.added.size());
  bool band = false;
  auto consider = [&](double cost, bool isBand) {
    if (cost < bestCost) {
      bestCost = cost;
      best = Keep(drawing, start, row, last);
      band = isBand;
    }
    PutBack(drawing, start, before);
  };
  PutBack(drawing, start, before);
  if (EraseRowShown(drawing, screen, row)) {
    DrawCells(drawing, screen, row, false);
    consider(static_cast<double>(drawing.out.size() - start), false);
  }
  if (heldBelow >= 2 && BandErasable(drawing)) {
    // The held rows are blank in one colour: the first one's first cell has it.
    EraseBand(drawing, screen, row, last, screen.cells[row].front().attribute);
    // The band leaves the cursor home: the way back to the row counts with the band.
    MoveTo(drawing, row, FirstColumn(drawing));
    std::size_t bandBytes = drawing.out.size() - start;
    DrawCells(drawing, screen, row, false);
    consider(static_cast<double>(drawing.out.size() - start - bandBytes) +
                 static_cast<double>(bandBytes) / (heldBelow + 1),
             true);
  }
  PutBack(drawing, start, best);
  return band;
}
