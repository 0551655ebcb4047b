// Drawing one row of the grid on the terminal, against the drawing's record of what it shows
// (`shown`, `shownValid`, `staleRows`).
#pragma once

#include "console/screen_record.h"
#include "platform/drawing/terminal_drawing.h"

bool SameCell(const ScreenCell& a, const ScreenCell& b);
// A space or byte 0: both show as a blank.
bool IsBlank(const ScreenCell& cell);

// True when the terminal shows grid row `row` of `screen` as it stands.
bool RowShown(const TerminalDrawing& drawing, const TextScreen& screen, int row);

// Draws the cells of grid row `row` that the terminal does not show as in `screen` (all of the
// part shown when the record is invalid or the row stale), in the fewest bytes it finds, and
// notes them as shown.
void DrawRow(TerminalDrawing& drawing, const TextScreen& screen, int row);
