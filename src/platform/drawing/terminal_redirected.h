// Writing the screen's redirected output to standard output (private to the terminal files).
#pragma once

#include <cstddef>

#include "console/screen_record.h"
#include "platform/terminal/terminal_state.h"

// Takes the first `count` bytes of `screen.redirectedBytes` and writes them to standard output.
// Gives 0, or the host error value (an errno) of the write that failed, which sets
// `outputFailed`: from then on the bytes are dropped, and 0 given.
int WriteRedirectedOutput(TerminalState& terminal, TextScreen& screen, std::size_t count);
