// Showing the screen model on the terminal: the scrolls it recorded as scrolls, then only the
// cells that changed, in one batch.
#pragma once

#include "console/screen_record.h"
#include "platform/terminal/terminal_state.h"

// Sends every change of the grid of `screen` since the last call to the terminal, in one batch;
// clears what it recorded for the terminal (scrolls, bells). Without a terminal to draw on, only
// that is cleared.
void DrawScreen(TerminalState& terminal, TextScreen& screen);
