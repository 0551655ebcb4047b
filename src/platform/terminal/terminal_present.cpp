// The one way the screen model goes out: its redirected output first, then the grid on the
// terminal, at a key wait, directly, or before a host call.
#include "platform/terminal/terminal_present.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>

#include "platform/drawing/terminal_draw.h"
#include "platform/drawing/terminal_redirected.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_handover.h"
#include "platform/terminal/terminal_received.h"

namespace {

// The stop of a write to redirected standard output that failed with `hostErrno` (0: none): a
// closed pipe stops the run quietly, as SIGPIPE would stop other programs, anything else with the
// condition of the failure. Once the run is ending, a failure stops nothing.
SessionStop OutputStop(const TerminalSession& session, int hostErrno) {
  if (hostErrno == 0 || session.ending) return {};
  if (hostErrno == EPIPE) return {SIGPIPE};
  return {0, ConditionOfHostError(hostErrno)};
}

// How many bytes of the redirected output go out now.
std::size_t RedirectedBytesToWrite(const TerminalSession& session, const TextScreen& screen,
                                   Presenting moment) {
  if (moment != Presenting::BeforeHostCall) return screen.redirectedBytes.size();
  // A reader at the other end of a pipe gets every line as it is ended; a file takes the output
  // in large writes, at the key waits.
  std::size_t ended = screen.redirectedBytes.rfind('\n');
  return session.drawing.outputIsPipe && ended != std::string::npos ? ended + 1 : 0;
}

// The grid on the terminal, after a resize drawn anew, in the same batch as the tab stops its rows
// are laid out in; stops set or given back, or a cursor shape set for the first time, change
// what a crash must give back.
void DrawOnTerminal(TerminalSession& session, TextScreen& screen, Presenting moment) {
  TerminalDrawing& drawing = session.drawing;
  if (drawing.active && TakeResize()) DrawAnew(session);
  bool shapeChanged = drawing.shapeChanged;
  bool stopsChanged = FollowTabStops(session, screen.tabStops);
  // Stops about to be set are given back by a crash from now on (which costs nothing if it
  // comes before they are); stops given back stay in the crash's text until they have gone out.
  if (stopsChanged && !drawing.tabStops.empty()) UpdateCrashRestore(session);
  DrawScreen(drawing, screen, moment == Presenting::BeforeHostCall);
  if (drawing.shapeChanged != shapeChanged || stopsChanged) UpdateCrashRestore(session);
}

}  // namespace

bool StopsRun(const SessionStop& stop) {
  return stop.signal != 0 || stop.outputFailure != HostCondition::None;
}

SessionStop PresentScreen(TerminalSession& session, TextScreen& screen, Presenting moment) {
  if (moment == Presenting::AtKeyWait) {
    TakeJobControlSignals(session, screen);
    if (int signal = PendingStopSignal()) return {signal};
  }
  if (moment == Presenting::BeforeHostCall && !session.presented) return {};
  session.presented = true;
  // A screen shown before a host call needs nothing of the answers unless it sets or gives back
  // tab stops, which are those the terminal answered it had; any other may show the cursor,
  // whose shape is changed only where it can be given back.
  if (moment != Presenting::BeforeHostCall || session.drawing.tabStops != screen.tabStops) {
    AwaitStartAnswers(session);
  }
  std::size_t count = RedirectedBytesToWrite(session, screen, moment);
  if (count > 0) {
    int failure = WriteRedirectedOutput(session.drawing, screen, count);
    SessionStop stop = OutputStop(session, failure);
    if (StopsRun(stop)) return stop;
  }
  DrawOnTerminal(session, screen, moment);
  return {};
}

bool StandardOutputFailed(const TerminalSession& session) {
  return session.drawing.outputFailed;
}

void WriteErrorOutput(TerminalSession& session, TextScreen& screen, const std::string& text) {
  // The screen goes out first, so that a report on a terminal stands where the screen's cursor is
  // and is not drawn over. Standard output has failed already: nothing more goes to it.
  PresentScreen(session, screen, Presenting::Directly);
  [[maybe_unused]] ssize_t written = write(STDERR_FILENO, text.data(), text.size());
  if (isatty(STDERR_FILENO)) session.cursorBehindReport = true;
}

bool TakeJobControlSignals(TerminalSession& session, const TextScreen& screen) {
  // A stop signal goes first: the run ends instead of stopping.
  if (PendingStopSignal() != 0) return false;
  int signal = TakeSuspendSignal();
  bool continued = TakeContinued();
  if (signal == 0 && !continued) return false;
  bool active = session.drawing.active;
  if (signal != 0) {
    // A process in the background gives the terminal back as well, instead of stopping again.
    HoldTerminalStops(true);
    if (active) {
      AwaitStartAnswers(session);
      GiveTerminalBack(session, screen);
    }
    HoldTerminalStops(false);
    StopProcess(signal);
  }
  if (!active) return false;
  if (!WaitForForeground(session)) {
    // Ended while stopped: the run ends in the background, and the terminal it gave back at the
    // stop stays the shell's, with nothing more drawn or given back.
    if (signal != 0) session.drawing.active = false;
    return false;
  }
  TakeContinued();
  // Continued, by a shell's fg or by SIGCONT after any stop: the terminal may have been used by
  // another program meanwhile, so it is taken and prepared again, to be drawn whole.
  HoldTerminalStops(true);
  TakeTerminalAgain(session);
  HoldTerminalStops(false);
  return true;
}
