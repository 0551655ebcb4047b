// Output with standard output redirected: the bytes the screen made go to standard output as they
// stand, and a write that fails ends the run.
#include "platform/drawing/terminal_redirected.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "errors/error_stop.h"
#include "files/channel_errors.h"
#include "platform/host/host_errors.h"
#include "platform/terminal/signals.h"

namespace {

// A write to standard output that fails stops the run: a closed pipe quietly, as SIGPIPE would
// stop other programs, anything else with the error number of the failure. Output that comes
// after that, or once the run is ending, is dropped.
void FailRedirectedOutput(TerminalState& terminal, int hostErrno) {
  bool stops = !terminal.outputFailed && !terminal.ending;
  terminal.outputFailed = true;
  if (!stops) return;
  if (hostErrno == EPIPE) SignalStop(SIGPIPE);
  RaiseError(TransferFailureError(ConditionOfHostError(hostErrno)));
}

}  // namespace

// Writes the first `count` bytes of the redirected output to standard output.
void WriteRedirectedOutput(TerminalState& terminal, TextScreen& screen, std::size_t count) {
  std::string bytes = screen.redirectedBytes.substr(0, count);
  screen.redirectedBytes.erase(0, count);
  if (terminal.outputFailed) return;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      FailRedirectedOutput(terminal, written < 0 ? errno : EIO);
      return;
    }
    done += static_cast<std::size_t>(written);
  }
}
