// Showing the screen model on the terminal.
#pragma once

// Sends every change of the model since the last call to the terminal, and redirected output to
// standard output. Ends the run when a stop signal has arrived.
void PresentScreen();
