// Reading keys: redirected standard input byte by byte, or the terminal's bytes through the
// sequence guard and the terminal library's decoder, with the decoder's wait that tells a lone
// Escape from the start of a key sequence.
#include "platform/terminal_input.h"

#include <poll.h>
#include <tickit.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <deque>
#include <string>
#include <string_view>

#include "errors/error_stop.h"
#include "platform/key_sequence_guard.h"
#include "platform/signals.h"
#include "platform/terminal_draw.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_state.h"

int OnTerminalKey(TickitTerm*, TickitEventFlags, void* info, void*) {
  auto* event = static_cast<TickitKeyEventInfo*>(info);
  std::deque<Key>* queue = TheTerminal().keysInto;
  if (auto key = TranslateTerminalKey(event->type == TICKIT_KEYEV_TEXT, event->str)) {
    if (queue != nullptr) queue->push_back(*key);
  }
  return 1;
}

namespace {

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
  if (!BuildKeyDecoder(terminal)) SignalStop(SIGHUP);  // keys that cannot be read: as if gone
  do {
    // A lone Escape is told from the start of a key sequence by a short timeout.
    int timeout = CheckKeyWait(terminal, keyboard.queue);
    if (!wait && timeout < 0) timeout = 0;
    short events = WaitReadable(terminal.ttyFd, timeout);
    if (events & POLLIN) {
      if (!TakeTerminalInput(terminal, keyboard.queue)) SignalStop(SIGHUP);
    } else if (events & (POLLHUP | POLLERR)) {
      SignalStop(SIGHUP);  // the terminal has gone away
    } else {
      CheckKeyWait(terminal, keyboard.queue);
    }
    DrawModel(screen);  // a resize while waiting draws the whole grid again
  } while (wait && keyboard.queue.empty());
}

}  // namespace

void PushTerminalBytes(TerminalState& terminal, std::string_view bytes, std::deque<Key>& queue) {
  std::string guarded = GuardKeySequences(terminal.keyScan, bytes);
  terminal.keysInto = &queue;
  tickit_term_input_push_bytes(terminal.term, guarded.data(), guarded.size());
  terminal.keysInto = nullptr;
}

int CheckKeyWait(TerminalState& terminal, std::deque<Key>& queue) {
  terminal.keysInto = &queue;
  int wait = tickit_term_input_check_timeout_msec(terminal.term);
  if (wait < 0) {
    // Nothing is pending: what was begun has been taken as it stood.
    std::string held = EndSequenceWait(terminal.keyScan);
    if (!held.empty()) tickit_term_input_push_bytes(terminal.term, held.data(), held.size());
  }
  terminal.keysInto = nullptr;
  return wait;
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
