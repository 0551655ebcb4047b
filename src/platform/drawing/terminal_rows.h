// Drawing one row of the grid on the terminal, against the drawing's record of what it shows
// (`shown`, `shownValid`, `staleRows`).
#pragma once

#include "console/screen_record.h"
#include "platform/drawing/terminal_cells.h"
#include "platform/drawing/terminal_drawing.h"

// True when the record notes row `row` as the grid has it, compared cell by cell.
bool SameAsShown(const TerminalDrawing& drawing, const TextScreen& screen, int row);
// True when the terminal shows grid row `row` of `screen` as it stands: a row the screen marks as
// drawn, where the marks hold, without a compare.
inline bool RowShown(const TerminalDrawing& drawing, const TextScreen& screen, int row) {
  return drawing.shownValid && !drawing.staleRows[row - 1] &&
         ((drawing.rowsDrawnHold && screen.rowsDrawn[row - 1]) ||
          SameAsShown(drawing, screen, row));
}
// After a drawing: marks each row that the record notes as the grid has it as drawn (rows still
// marked are taken as they are, unless the marks do not hold for the record), and the marks as
// holding. Rows held back or out of sight keep their mark of a change.
void NoteRowsDrawn(TerminalDrawing& drawing, TextScreen& screen);

// Draws the cells of grid row `row` that the terminal does not show as in `screen` (all of the
// part shown when the record is invalid or the row stale), in the fewest bytes it finds, and
// notes them as shown. Where the terminal erases in colour, also tries the row erased and written
// anew, and, with `heldBelow` rows below it that the model has blank in one colour and that are
// held back undrawn (at least two), those rows and this one erased as one band and this one
// written on it; the band's bytes count shared among its rows. The shortest goes out.
// Returns true when it erased such a band.
bool DrawRow(TerminalDrawing& drawing, const TextScreen& screen, int row, int heldBelow);

// Whether a band of rows can be erased as one (EraseBand): the terminal erases in colour, its
// record is valid and it is no wider than the grid (a scroll region spans whole rows).
bool BandErasable(const TerminalDrawing& drawing);
// Blanks grid rows first..last in `attribute` by one scroll of the band in a scroll region, and
// notes them so (as the model has them where it has them blank in that colour).
void EraseBand(TerminalDrawing& drawing, const TextScreen& screen, int first, int last,
               CellAttribute attribute);
