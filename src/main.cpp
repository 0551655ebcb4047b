// kavorin: lists the entries of a Computrac/MetaStock data directory. Here the terminal is set
// up and wired to the run's screen model and keyboard, which the run then works on.
#include <chrono>

#include "console/keys.h"
#include "console/text_screen.h"
#include "flow/main_sequence.h"
#include "platform/terminal_start.h"

namespace {

// After an error report, keys typed within this time are taken for a key still bouncing from
// before the message and do not end the key wait.
constexpr std::chrono::milliseconds kKeyWaitPause{50};

}  // namespace

int main() {
  TextScreen screen;
  Keyboard keyboard;
  TerminalStart start = StartTerminal();
  screen.outputRedirected = !start.outputIsConsole;
  keyboard.source = start.keySource;
  return RunProgram(screen, keyboard, kKeyWaitPause);
}
