// Writing the screen's redirected output to standard output.
#pragma once

#include <cstddef>

#include "console/screen_record.h"
#include "platform/drawing/terminal_drawing.h"

// Takes the first `count` bytes of `screen.redirectedBytes` and writes them to standard output.
// Gives 0, or the host error value (an errno) of the write that failed, which sets
// `outputFailed`: from then on the bytes are dropped, and 0 given.
int WriteRedirectedOutput(TerminalDrawing& drawing, TextScreen& screen, std::size_t count);
