// Showing the screen model on the terminal.
#pragma once

// Sends every change of the model since the last call to the terminal, and redirected output to
// standard output. Ends the run when a stop signal has arrived.
void PresentScreen();

// Sends every change of the model to the terminal, and the ended lines of output redirected to a
// pipe, before a host file call that may wait: so that what the program has made is on the
// screen while it waits. Signals are left to the next key wait.
void PresentBeforeHostCall();
