// kavorin: lists the entries of a Computrac/MetaStock data directory. Here the terminal is set
// up and wired to the run's screen model and keyboard, which the run then works on.
#include <chrono>
#include <new>
#include <optional>

#include "console/keys.h"
#include "console/text_screen.h"
#include "errors/error_numbers.h"
#include "flow/main_sequence.h"
#include "platform/host/command_line.h"
#include "platform/host/process_start.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_session.h"
#include "platform/terminal/terminal_start.h"

namespace {

// After an error report, keys typed within this time are taken for a key still bouncing from
// before the message and do not end the key wait.
constexpr std::chrono::milliseconds kKeyWaitPause{50};

}  // namespace

int main(int argc, char* argv[]) {
  // The options that tell about the program are answered, and a wrong argument refused, before
  // anything is touched: a mistyped option must not start a run that writes the log.
  if (std::optional<int> status = AnswerCommandLine(argc, argv)) return *status;
  // A start that cannot have what the run needs ends at once, with a line on standard error,
  // before anything of the terminal has changed: never with an abort, never as a run that
  // would go on without its signal handling.
  if (!TakeMemoryReserve()) {
    ReportStartFailure("not enough memory to start");
    return kOutOfMemory;
  }
  // The run's three records: the screen model, the keyboard, and the terminal session that shows
  // the one and fills the other.
  std::optional<TextScreen> screen;
  std::optional<TerminalSession> session;
  try {
    screen.emplace();
    session.emplace();
    Keyboard keyboard;
    keyboard.session = &*session;
    TerminalStart start = StartTerminal(*session);
    if (!start.started) {
      ReportStartFailure("no file descriptor left for the signal handling");
      return kTooManyFiles;
    }
    screen->outputRedirected = !start.outputIsConsole;
    keyboard.source = start.keySource;
    ProcessEnd end = RunProgram(*screen, keyboard, kKeyWaitPause, start.stopSignal);
    if (end.signal != 0) EndBySignal(end.signal);
    return end.status;
  } catch (const std::bad_alloc&) {
    // Memory ran out where the run's own ending cannot report it: while the terminal was set
    // up, or in the ending itself. The terminal is given back all the same.
    try {
      if (screen && session) EndTerminal(*session, *screen);
    } catch (const std::bad_alloc&) {
    }
    ReportStartFailure("out of memory");
    return kOutOfMemory;
  }
}
