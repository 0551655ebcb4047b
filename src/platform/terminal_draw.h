// Showing the screen model on the terminal.
#pragma once

#include <string>

// Sends every change of the model since the last call to the terminal, and redirected output to
// standard output. Ends the run when a stop signal has arrived.
void PresentScreen();

// True once a write to redirected standard output has failed; the run's reports then go to
// standard error.
bool StandardOutputFailed();

// Writes `text` to standard error as it stands, after the screen's changes have gone out.
void WriteErrorOutput(const std::string& text);
