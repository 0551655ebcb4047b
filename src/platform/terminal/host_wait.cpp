/*
 * Presents the screen, then sleeps in a single poll on the signal pipe and the terminal, so that
 * either can end the pause early. A stop signal is handled first, then job control with its
 * redraw. Typed bytes come last: they are decoded into the early-key queue, which is searched for
 * a break.
 */
#include "platform/terminal/host_wait.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "errors/error_stop.h"
#include "platform/drawing/terminal_draw.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_state.h"

namespace {

// Ctrl-C as a character is code 3: 'c' is 99, and 99 & 0x1F is 3.
bool IsBreak(const Key& key) {
  return key.name == KeyName::CtrlBreak || (key.name == KeyName::Char && key.code == 3);
}

// Takes in what the terminal has sent, for the keys typed ahead; true when a break came with it.
bool TakeBreak(TerminalState& terminal) {
  char bytes[64];
  ssize_t got = read(terminal.ttyFd, bytes, sizeof bytes);
  if (got <= 0) return false;  // a terminal gone away is noticed at the next key wait
  // Keys queued before this read are not searched again.
  std::size_t before = terminal.earlyKeys.size();
  PushTerminalBytes(terminal, std::string_view(bytes, static_cast<std::size_t>(got)),
                    terminal.earlyKeys);
  auto found = std::find_if(terminal.earlyKeys.begin() + static_cast<std::ptrdiff_t>(before),
                            terminal.earlyKeys.end(), IsBreak);
  if (found == terminal.earlyKeys.end()) return false;
  // Only the first break is removed; a second one in the same read stays queued.
  terminal.earlyKeys.erase(found);
  return true;
}

}  // namespace

bool PauseForHost(std::chrono::milliseconds pause) {
  PresentBeforeHostCall();
  TerminalState& terminal = TheTerminal();
  bool keys = terminal.inputIsConsole && terminal.drawing && terminal.ttyFd >= 0;
  // poll skips a descriptor of -1 and leaves its revents 0, so TakeBreak is then not reached.
  struct pollfd fds[2] = {{SignalWakeFd(), POLLIN, 0}, {keys ? terminal.ttyFd : -1, POLLIN, 0}};
  poll(fds, 2, static_cast<int>(pause.count()));
  if (int signal = PendingStopSignal()) SignalStop(signal);
  if (terminal.screen != nullptr && TakeJobControlSignals(*terminal.screen)) {
    DrawModel(*terminal.screen);
  }
  return (fds[1].revents & POLLIN) != 0 && TakeBreak(terminal);
}
