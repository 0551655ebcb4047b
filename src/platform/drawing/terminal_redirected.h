// Writing the screen's redirected output to standard output (private to the terminal files).
#pragma once

#include <cstddef>

#include "console/screen_record.h"
#include "platform/terminal/terminal_state.h"

// Takes the first `count` bytes of `screen.redirectedBytes` and writes them to standard output.
// A write that fails sets `outputFailed` and, unless the run is ending or a write failed before,
// ends the run: a closed pipe as SIGPIPE would, any other failure with its error number. Once a
// write has failed, the bytes are dropped.
void WriteRedirectedOutput(TerminalState& terminal, TextScreen& screen, std::size_t count);
