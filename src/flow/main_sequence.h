// The one routine a run consists of.
#pragma once

#include <chrono>

#include "console/keys.h"
#include "console/text_screen.h"
#include "errors/run_end.h"

// The screen every run begins with: white on red, the title on row 6, the cursor on row 8.
void ShowTitle(TextScreen& screen);

// Runs the program from start to end on `screen` and `keyboard`, as the terminal's start has set
// them up, and tells how the process ends. Every stop, the normal end included, goes through the
// common ending, which waits `keyWaitPause` before the key wait after an error. A `startSignal`
// other than 0, a stop signal that came during the terminal's start, ends the run by it at once.
ProcessEnd RunProgram(TextScreen& screen, Keyboard& keyboard,
                      std::chrono::milliseconds keyWaitPause, int startSignal);
