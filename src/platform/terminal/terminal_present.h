// Presenting the screen model, the one way it goes out: its redirected output to standard output,
// its grid on the terminal through the session's drawing; the signals that stop and continue the
// run on the way; and what a presentation or a key wait finds that ends the run.
#pragma once

#include <cstdint>
#include <string>

#include "console/screen_record.h"
#include "platform/host/host_errors.h"
#include "platform/terminal/terminal_session.h"

// What ends the run, as a presentation or a key wait found it: a stop signal that arrived
// (SIGHUP also for a terminal that has gone away, SIGPIPE for standard output whose reader has),
// or the condition of a write to redirected standard output that the host refused. Neither: the
// run goes on.
struct SessionStop {
  int signal = 0;
  HostCondition outputFailure = HostCondition::None;
};

// True when `stop` ends the run.
bool StopsRun(const SessionStop& stop);

// When a presentation happens.
enum class Presenting : std::uint8_t {
  // Before a wait for a key: a stop signal that has arrived ends the run, a job-control stop
  // stops it first (continued, the whole screen is drawn).
  AtKeyWait,
  // Where the signals are looked at around it (a key wait, the end): they are left alone.
  Directly,
  // Before a host call that may wait (a slow disk, a network share), so that what the program has
  // made stands on the terminal meanwhile: output redirected to a pipe goes out up to its last
  // ended line, to a file not at all; signals are left to the next key wait. Nothing is drawn
  // before the screen was first presented another way.
  BeforeHostCall,
};

// Sends every change of `screen` since the last presentation to the terminal, and its redirected
// output to standard output, as `moment` says; clears what it recorded for the terminal
// (scrolls, bells). The first write to redirected standard output that fails, unless the run is
// ending, gives its stop; the output after it is dropped.
// A change of the terminal's size since the last presentation draws the whole grid anew.
SessionStop PresentScreen(TerminalSession& session, TextScreen& screen, Presenting moment);

// True once a write to redirected standard output has failed; the run's reports then go to
// standard error.
bool StandardOutputFailed(const TerminalSession& session);

// Writes `text` to standard error as it stands, after the changes of `screen` have gone out.
void WriteErrorOutput(TerminalSession& session, TextScreen& screen, const std::string& text);

// Acts on a job-control signal that has arrived: a stop (SIGTSTP, SIGTTIN, SIGTTOU) gives the
// terminal back with the cursor at `screen`'s and stops the process; once continued (also after
// a stop from outside), the terminal is taken again. Returns true then: `screen` must be drawn
// whole again. Nothing is done while a stop signal is pending, and one that comes while the
// process is stopped in the background leaves the terminal given back for the rest of the run.
bool TakeJobControlSignals(TerminalSession& session, const TextScreen& screen);
