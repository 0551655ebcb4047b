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
#include "platform/terminal/terminal_state.h"

namespace {

// The stop of a write to redirected standard output that failed with `hostErrno` (0: none): a
// closed pipe stops the run quietly, as SIGPIPE would stop other programs, anything else with the
// condition of the failure. Once the run is ending, a failure stops nothing.
SessionStop OutputStop(const TerminalState& terminal, int hostErrno) {
  if (hostErrno == 0 || terminal.ending) return {};
  if (hostErrno == EPIPE) return {SIGPIPE};
  return {0, ConditionOfHostError(hostErrno)};
}

// How many bytes of the redirected output go out now.
std::size_t RedirectedBytesToWrite(const TerminalState& terminal, const TextScreen& screen,
                                   Presenting moment) {
  if (moment != Presenting::BeforeHostCall) return screen.redirectedBytes.size();
  // A reader at the other end of a pipe gets every line as it is ended; a file takes the output
  // in large writes, at the key waits.
  std::size_t ended = screen.redirectedBytes.rfind('\n');
  return terminal.outputIsPipe && ended != std::string::npos ? ended + 1 : 0;
}

}  // namespace

bool StopsRun(const SessionStop& stop) {
  return stop.signal != 0 || stop.outputFailure != HostCondition::None;
}

SessionStop PresentScreen(TextScreen& screen, Presenting moment) {
  TerminalState& terminal = TheTerminal();
  if (moment == Presenting::AtKeyWait) {
    if (int signal = PendingStopSignal()) return {signal};
    TakeJobControlSignals(screen);
  }
  if (moment == Presenting::BeforeHostCall && !terminal.presented) return {};
  terminal.presented = true;
  std::size_t count = RedirectedBytesToWrite(terminal, screen, moment);
  if (count > 0) {
    SessionStop stop = OutputStop(terminal, WriteRedirectedOutput(terminal, screen, count));
    if (StopsRun(stop)) return stop;
  }
  DrawScreen(terminal, screen);
  return {};
}

bool StandardOutputFailed() {
  return TheTerminal().outputFailed;
}

void WriteErrorOutput(TextScreen& screen, const std::string& text) {
  // The screen goes out first, so that a report on a terminal stands where the screen's cursor is
  // and is not drawn over. Standard output has failed already: nothing more goes to it.
  PresentScreen(screen, Presenting::Directly);
  [[maybe_unused]] ssize_t written = write(STDERR_FILENO, text.data(), text.size());
  if (isatty(STDERR_FILENO)) TheTerminal().cursorBehindReport = true;
}
