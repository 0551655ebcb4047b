// Reading keys: redirected standard input byte by byte, or the terminal's bytes through the key
// decoder, with a short wait that tells a lone Escape from the start of a key sequence.
#include "platform/terminal_input.h"

#include <poll.h>
#include <tickit.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "errors/error_stop.h"
#include "platform/keyboard_protocols.h"
#include "platform/signals.h"
#include "platform/terminal_draw.h"
#include "platform/terminal_start.h"
#include "platform/terminal_state.h"

namespace {

// Answers nobody takes (to the terminal library's own questions) are kept only this many.
constexpr std::size_t kAnswersKept = 32;

// Waits until `fd`, or a signal, has something, or `timeoutMs` passes (-1: no limit). Returns
// the events of `fd`; ends the run when a stop signal has arrived.
short WaitReadable(int fd, int timeoutMs) {
  struct pollfd fds[2] = {{fd, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
  int count = fds[1].fd >= 0 ? 2 : 1;
  int ready = poll(fds, count, timeoutMs);
  if (int signal = PendingStopSignal()) SignalStop(signal);
  return ready > 0 ? fds[0].revents : 0;
}

void PollInputBytes(Keyboard& keyboard, bool wait) {
  while (!keyboard.inputEnded) {
    if (!WaitReadable(STDIN_FILENO, wait ? -1 : 0)) {
      if (!wait) return;
      continue;
    }
    unsigned char bytes[512];
    ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) {
      keyboard.inputEnded = true;
      return;
    }
    for (ssize_t i = 0; i < count; ++i) keyboard.queue.push_back(Key{KeyName::Char, bytes[i]});
    return;
  }
}

// Reads what the terminal has sent and gives it to the key decoder. False when the terminal has
// gone away.
bool TakeTerminalInput(Console& console) {
  char bytes[512];
  ssize_t count = read(console.ttyFd, bytes, sizeof bytes);
  if (count < 0) return errno == EINTR || errno == EAGAIN;
  if (count == 0) return false;
  PushTerminalBytes(console, std::string_view(bytes, static_cast<std::size_t>(count)));
  return true;
}

void PollTerminal(Keyboard& keyboard, bool wait) {
  Console& console = TheConsole();
  do {
    int timeout = KeyPending(console.keys) ? kKeySequenceWaitMs : (wait ? -1 : 0);
    short events = WaitReadable(console.ttyFd, timeout);
    if (events & POLLIN) {
      if (!TakeTerminalInput(console)) SignalStop(SIGHUP);
    } else if (events & (POLLHUP | POLLERR)) {
      SignalStop(SIGHUP);  // the terminal has gone away
    } else if (KeyPending(console.keys)) {
      EndKeyWait(console);
    }
    DrawModel();  // a resize while waiting draws the whole grid again
  } while ((wait && keyboard.queue.empty()) || (!wait && KeyPending(console.keys)));
}

void Deliver(Console& console, std::vector<TerminalInput>& inputs) {
  for (TerminalInput& input : inputs) {
    if (input.kind == InputKind::Key) RunKeyboard().queue.push_back(input.key);
    if (input.kind != InputKind::Answer) continue;
    std::string on = SwitchOnKeyboardProtocol(input.bytes, console.keyboardGiveBack);
    if (!on.empty() && console.term != nullptr) {
      tickit_term_print(console.term, on.c_str());
      tickit_term_flush(console.term);
      console.keys.unambiguous = true;
      console.keyboardSwitchOn = on;
      SetCrashRestoreText(CrashRestoreText(console).c_str());
    }
    console.answers.push_back(std::move(input.bytes));
    if (console.answers.size() > kAnswersKept) console.answers.pop_front();
  }
}

}  // namespace

void PushTerminalBytes(Console& console, std::string_view bytes) {
  std::vector<TerminalInput> inputs;
  DecodeKeys(console.keys, bytes, inputs);
  Deliver(console, inputs);
}

void EndKeyWait(Console& console) {
  std::vector<TerminalInput> inputs;
  EndEscapeWait(console.keys, inputs);
  Deliver(console, inputs);
}

void PollKeys(Keyboard& keyboard, bool wait) {
  if (wait) PresentScreen();
  switch (keyboard.source) {
    case KeySource::None:
      return;
    case KeySource::Input:
      PollInputBytes(keyboard, wait);
      return;
    case KeySource::Terminal:
      PollTerminal(keyboard, wait);
      return;
  }
}
