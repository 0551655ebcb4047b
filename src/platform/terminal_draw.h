// Showing the screen model on the terminal: the scrolls it recorded as scrolls, then only the
// cells that changed, in one batch; and the bytes written with output redirected.
#pragma once

#include "console/screen_record.h"

// Sends every change of `screen` since the last call to the terminal, and its redirected output
// to standard output; clears what it recorded for the terminal (scrolls, bells). Without a
// terminal only the redirected output goes out. Ends the run when a stop signal has arrived.
void PresentScreen(TextScreen& screen);
