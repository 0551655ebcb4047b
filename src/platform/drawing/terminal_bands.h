// Drawing the grid's changes by bands of rows.
#pragma once

#include "console/screen_record.h"
#include "platform/drawing/terminal_drawing.h"

// Draws every row of `screen` that the terminal shows and that changed: first the scrolls that
// `screen` recorded (while the drawing's record is valid), bands of rows blanked in one colour as
// one erase, then row by row. Where the terminal erases in colour and most rows changed, the same
// is drawn again on an erase of the whole screen, and the shorter drawing is the one kept.
// Leaves the drawing's record valid; clears nothing in `screen`.
void DrawRowsShortest(TerminalDrawing& drawing, const TextScreen& screen);
