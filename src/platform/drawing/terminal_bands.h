// Drawing the grid's changes by bands of rows.
#pragma once

#include "console/screen_record.h"
#include "platform/drawing/terminal_drawing.h"

// Draws every row of `screen` that the terminal shows and that changed: first the scrolls that
// `screen` recorded (while the drawing's record is valid), bands of rows blanked in one colour as
// one erase, then row by row. Where the terminal erases in colour and most rows changed, the same
// is drawn again on an erase of the whole screen, and the shorter drawing is the one kept.
// Leaves the drawing's record valid; clears nothing in `screen`. With `hold`, the rows that
// RowHeldBack names are left undrawn.
void DrawRowsShortest(TerminalDrawing& drawing, const TextScreen& screen, bool hold);

// The attribute of `row` when all its cells are blanks in one colour without blink, else -1.
int BlankRowAttribute(const TextScreen& screen, int row);
// With `hold`: true for a row that the model has blank in one colour and the terminal shows
// otherwise (while its record is valid), `row` being one that RowShown found changed (the caller
// compares it once). Such a row is held back before a host call, so that the row written there
// next can be drawn over what stands there where that is shorter; every key wait draws it.
bool RowHeldBack(const TerminalDrawing& drawing, const TextScreen& screen, int row, bool hold);
