// A pause of the run while the host keeps it waiting (a lock that another program holds), through
// which the terminal stays alive: the screen stands, signals are acted on and the break is seen.
#pragma once

#include <chrono>

// Shows the screen last presented, then waits for `pause` or until a signal or a key comes. Ends
// the run when a stop signal has arrived, and stops and continues it on a job-control signal (the
// screen is drawn whole again then). Keys typed on the terminal meanwhile are kept, in order, for
// the next key wait; true when one of them was the break (Ctrl-C or Ctrl-Break), which is taken.
bool PauseForHost(std::chrono::milliseconds pause);
