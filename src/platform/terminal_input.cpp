// Reading keys: redirected standard input byte by byte, or the terminal's bytes through the
// sequence guard and the terminal library's decoder, with the decoder's wait that tells a lone
// Escape from the start of a key sequence.
#include "platform/terminal_input.h"

#include <poll.h>
#include <tickit.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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

// How long the start's questions may take to be answered. Only a terminal that does not answer
// the status question makes the run wait that long, once.
constexpr int kAnswerWaitMs = 500;

// Waits until `fd`, or a signal, has something, or `timeoutMs` passes (-1: no limit). Returns
// the events of `fd`; ends the run when a stop signal has arrived, and stops and continues it on
// a job-control signal (then `screen` is drawn whole again).
short WaitReadable(TextScreen& screen, int fd, int timeoutMs) {
  struct pollfd fds[2] = {{fd, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
  int count = fds[1].fd >= 0 ? 2 : 1;
  int ready = poll(fds, count, timeoutMs);
  if (int signal = PendingStopSignal()) SignalStop(signal);
  if (TakeJobControlSignals(screen)) {
    DrawModel(screen);
    return 0;
  }
  return ready > 0 ? fds[0].revents : 0;
}

// Redirected input is read one byte, one key, at a time: what the run does not take stays in a
// pipe for whatever reads it next (and a file's position stays behind the last byte taken).
void PollInputBytes(TextScreen& screen, Keyboard& keyboard, bool wait) {
  while (!keyboard.inputEnded) {
    if (!WaitReadable(screen, STDIN_FILENO, wait ? -1 : 0)) {
      if (!wait) return;
      continue;
    }
    unsigned char byte = 0;
    ssize_t count = read(STDIN_FILENO, &byte, 1);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) {
      keyboard.inputEnded = true;
      return;
    }
    keyboard.queue.push_back(Key{KeyName::Char, byte});
    return;
  }
}

// Reads one byte of what the terminal has sent and gives it to the key decoder. False when the
// terminal has gone away.
bool TakeTerminalInput(TerminalState& terminal, std::deque<Key>& queue) {
  char byte = 0;
  ssize_t count = read(terminal.ttyFd, &byte, 1);
  if (count < 0) return errno == EINTR || errno == EAGAIN;
  if (count == 0) return false;
  PushTerminalBytes(terminal, std::string_view(&byte, 1), queue);
  return true;
}

// The terminal is read one byte at a time, and only until the decoder has a key: what is typed
// behind the key that ends the run stays in the terminal for the program that reads it next.
void PollTerminal(TextScreen& screen, Keyboard& keyboard, bool wait) {
  TerminalState& terminal = TheTerminal();
  // Keys typed before or during the start come first.
  while (!terminal.earlyKeys.empty()) {
    keyboard.queue.push_back(terminal.earlyKeys.front());
    terminal.earlyKeys.pop_front();
  }
  while (keyboard.queue.empty()) {
    // A lone Escape is told from the start of a key sequence by a short timeout.
    int timeout = CheckKeyWait(terminal, keyboard.queue);
    if (!keyboard.queue.empty()) break;
    bool pending = timeout >= 0;
    if (!wait && !pending) timeout = 0;
    short events = WaitReadable(screen, terminal.ttyFd, timeout);
    if (events & POLLIN) {
      if (!TakeTerminalInput(terminal, keyboard.queue)) SignalStop(SIGHUP);
    } else if (events & (POLLHUP | POLLERR)) {
      SignalStop(SIGHUP);  // the terminal has gone away
    } else if (!wait && !pending) {
      break;  // nothing is ready
    }
    DrawModel(screen);  // a resize while waiting draws the whole grid again
  }
}

}  // namespace

void TakeStartAnswers(TerminalState& terminal) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
  while (!terminal.answers.statusAnswered) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    struct pollfd tty = {terminal.ttyFd, POLLIN, 0};
    int ready = poll(&tty, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (tty.revents & POLLIN) == 0) break;
    char byte = 0;
    ssize_t count = read(terminal.ttyFd, &byte, 1);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) break;
    std::string keys = ScanAnswerByte(terminal.answerScan, terminal.answers, byte);
    if (!keys.empty()) PushTerminalBytes(terminal, keys, terminal.earlyKeys);
  }
  std::string held = EndAnswerScan(terminal.answerScan);
  if (!held.empty()) PushTerminalBytes(terminal, held, terminal.earlyKeys);
  SetCrashRestoreText(CrashRestoreText(terminal).c_str());
}

void ReturnUntakenInput(Keyboard& keyboard) {
  if (keyboard.source != KeySource::Input || keyboard.queue.empty()) return;
  // Bytes read but not taken go back to a file that can be positioned.
  lseek(STDIN_FILENO, -static_cast<off_t>(keyboard.queue.size()), SEEK_CUR);
  keyboard.queue.clear();
}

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
      PollInputBytes(screen, keyboard, wait);
      return;
    case KeySource::Terminal:
      PollTerminal(screen, keyboard, wait);
      return;
  }
}
