// Drawing the grid's changes by bands of rows (private to the terminal files).
#pragma once

#include "console/screen_record.h"
#include "platform/terminal/terminal_state.h"

// Draws every row of `screen` that the terminal shows and that changed: first the scrolls that
// `screen` recorded (while the terminal's record is valid), bands of rows blanked in one colour as
// one erase, then row by row. Where the terminal erases in colour and most rows changed, the same
// is drawn again on an erase of the whole screen, and the shorter drawing is the one kept.
// Leaves the terminal's record valid; clears nothing in `screen`.
void DrawRowsShortest(TerminalState& terminal, const TextScreen& screen);
