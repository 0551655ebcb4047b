// Showing the screen model on the terminal: the scrolls it recorded as scrolls, then only the
// cells that changed, in one batch; and the bytes written with output redirected.
#pragma once

#include <string>

#include "console/screen_record.h"

// Sends every change of `screen` since the last call to the terminal, and its redirected output
// to standard output; clears what it recorded for the terminal (scrolls, bells). Without a
// terminal only the redirected output goes out. Ends the run when a stop signal has arrived, and
// stops it first when a job-control stop has (continued, the whole screen is drawn). A write to
// redirected standard output that fails ends the run: a closed pipe as SIGPIPE would (status
// 141, no report), any other failure with its error number.
void PresentScreen(TextScreen& screen);

// True once a write to redirected standard output has failed; the run's reports then go to
// standard error.
bool StandardOutputFailed();

// Writes `text` to standard error as it stands, after the changes of `screen` have gone out.
void WriteErrorOutput(TextScreen& screen, const std::string& text);

// Sends every change of the screen last presented to the terminal, and the ended lines of output
// redirected to a pipe, before a host file call that may wait: so that what the program has made
// is on the screen while it waits. Signals are left to the next key wait.
void PresentBeforeHostCall();
