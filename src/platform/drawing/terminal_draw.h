// Showing the screen model on the terminal: the scrolls it recorded as scrolls, then only the
// cells that changed, in one batch.
#pragma once

#include "console/screen_record.h"
#include "platform/drawing/terminal_drawing.h"

// Sends every change of the grid of `screen` since the last call to the terminal, in one batch;
// clears what it recorded for the terminal (scrolls, bells). Without a terminal to draw on
// (`active` false), only that is cleared. With `beforeHostCall`, rows that have only become
// blank are left to a later call (at the latest the next key wait): the row written there next
// is then drawn over what stands there where that is shorter than erasing it first; a hidden
// cursor stays where the drawing took it; and a grid found as the last call left it costs
// nothing.
void DrawScreen(TerminalDrawing& drawing, TextScreen& screen, bool beforeHostCall);

// Erases the whole terminal in its own colours and forgets what it showed and where its cursor
// stands: the next DrawScreen draws all of the grid that the terminal shows.
void EraseForRedraw(TerminalDrawing& drawing);
