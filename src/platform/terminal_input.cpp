// Reading keys: redirected standard input byte by byte, or the terminal's bytes through the key
// decoder, with a short wait that tells a lone Escape from the start of a key sequence.
#include "platform/terminal_input.h"

#include <poll.h>
#include <tickit.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "errors/error_stop.h"
#include "platform/keyboard_protocols.h"
#include "platform/signals.h"
#include "platform/terminal_draw.h"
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
bool TakeTerminalInput(TerminalState& terminal, std::deque<Key>& queue) {
  char bytes[512];
  ssize_t count = read(terminal.ttyFd, bytes, sizeof bytes);
  if (count < 0) return errno == EINTR || errno == EAGAIN;
  if (count == 0) return false;
  PushTerminalBytes(terminal, std::string_view(bytes, static_cast<std::size_t>(count)), queue);
  return true;
}

void PollTerminal(TextScreen& screen, Keyboard& keyboard, bool wait) {
  TerminalState& terminal = TheTerminal();
  do {
    int timeout = KeyPending(terminal.keys) ? kKeySequenceWaitMs : (wait ? -1 : 0);
    short events = WaitReadable(terminal.ttyFd, timeout);
    if (events & POLLIN) {
      if (!TakeTerminalInput(terminal, keyboard.queue)) SignalStop(SIGHUP);
    } else if (events & (POLLHUP | POLLERR)) {
      SignalStop(SIGHUP);  // the terminal has gone away
    } else if (KeyPending(terminal.keys)) {
      EndKeyWait(terminal, keyboard.queue);
    }
    DrawModel(screen);  // a resize while waiting draws the whole grid again
  } while ((wait && keyboard.queue.empty()) || (!wait && KeyPending(terminal.keys)));
}

void Deliver(TerminalState& terminal, std::vector<TerminalInput>& inputs, std::deque<Key>& queue) {
  for (TerminalInput& input : inputs) {
    if (input.kind == InputKind::Key) queue.push_back(input.key);
    if (input.kind != InputKind::Answer) continue;
    std::string on = SwitchOnKeyboardProtocol(input.bytes, terminal.keyboardGiveBack);
    if (!on.empty() && terminal.term != nullptr) {
      tickit_term_print(terminal.term, on.c_str());
      tickit_term_flush(terminal.term);
      terminal.keys.unambiguous = true;
      terminal.keyboardSwitchOn = on;
      SetCrashRestoreText(CrashRestoreText(terminal).c_str());
    }
    terminal.answers.push_back(std::move(input.bytes));
    if (terminal.answers.size() > kAnswersKept) terminal.answers.pop_front();
  }
}

}  // namespace

void PushTerminalBytes(TerminalState& terminal, std::string_view bytes, std::deque<Key>& queue) {
  std::vector<TerminalInput> inputs;
  DecodeKeys(terminal.keys, bytes, inputs);
  Deliver(terminal, inputs, queue);
}

void EndKeyWait(TerminalState& terminal, std::deque<Key>& queue) {
  std::vector<TerminalInput> inputs;
  EndEscapeWait(terminal.keys, inputs);
  Deliver(terminal, inputs, queue);
}

void PollKeys(TextScreen& screen, Keyboard& keyboard, bool wait) {
  if (wait) PresentScreen(screen);
  switch (keyboard.source) {
    case KeySource::None:
      return;
    case KeySource::Input:
      PollInputBytes(keyboard, wait);
      return;
    case KeySource::Terminal:
      PollTerminal(screen, keyboard, wait);
      return;
  }
}
