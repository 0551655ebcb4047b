// Reading keys: redirected standard input byte by byte, or the terminal's bytes through the
// sequence guard and the terminal library's key decoder. The input layer drives the decoder
// itself, on a clock that it is handed, and so decides when the wait that tells a lone Escape
// from the start of a key sequence is over: the same bytes at the same times give the same keys.
#include "platform/terminal_input.h"

#include <poll.h>
#include <termkey.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "errors/error_stop.h"
#include "platform/key_sequence_guard.h"
#include "platform/signals.h"
#include "platform/terminal_draw.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_state.h"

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
  PushTerminalBytes(terminal, std::string_view(&byte, 1), InputClockMs(), queue);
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
    int timeout = CheckKeyWait(terminal, InputClockMs(), keyboard.queue);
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

// The key of a decoded event, named as TranslateTerminalKey reads it: a typed character by its
// UTF-8 text, any other key by the decoder's name for it, Alt written as "M-".
void QueueKey(TerminalState& terminal, TermKeyKey& key, std::deque<Key>& queue) {
  std::optional<Key> translated;
  if (key.type == TERMKEY_TYPE_UNICODE && key.modifiers == 0) {
    translated = TranslateTerminalKey(true, key.utf8);
  } else if (key.type == TERMKEY_TYPE_UNICODE || key.type == TERMKEY_TYPE_FUNCTION ||
             key.type == TERMKEY_TYPE_KEYSYM) {
    char name[64];
    termkey_strfkey(terminal.keys, name, sizeof name, &key, TERMKEY_FORMAT_ALTISMETA);
    translated = TranslateTerminalKey(false, name);
  }
  if (translated) queue.push_back(*translated);
}

// The decoder leaves a key's type as it was for some sequences it takes: such a key reads as
// one of no type the program knows.
TermKeyKey UnfilledKey() {
  TermKeyKey key{};
  key.type = TERMKEY_TYPE_UNKNOWN_CSI;
  return key;
}

// Takes every key that the decoder can give now; when it is left waiting for the rest of one,
// its wait starts at `nowMs`.
void TakeDecodedKeys(TerminalState& terminal, std::int64_t nowMs, std::deque<Key>& queue) {
  TermKeyKey key = UnfilledKey();
  TermKeyResult result;
  while ((result = termkey_getkey(terminal.keys, &key)) == TERMKEY_RES_KEY) {
    QueueKey(terminal, key, queue);
    key = UnfilledKey();
  }
  terminal.keyWaitSince = result == TERMKEY_RES_AGAIN ? nowMs : -1;
}

void GiveDecoder(TerminalState& terminal, const std::string& bytes, std::int64_t nowMs,
                 std::deque<Key>& queue) {
  termkey_push_bytes(terminal.keys, bytes.data(), bytes.size());
  TakeDecodedKeys(terminal, nowMs, queue);
}

// The decoder asks for terminfo's Backspace string: the terminal's erase byte is taken instead,
// since terminfo entries often say otherwise than the terminal does.
const char* BackspaceFromEraseByte(const char* name, const char* value, void* data) {
  if (std::strcmp(name, "key_backspace") == 0) return static_cast<const char*>(data);
  return value;
}

}  // namespace

std::int64_t InputClockMs() {
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

bool OpenKeyDecoder(TerminalState& terminal, const char* termType) {
  int charset = terminal.utf8 ? TERMKEY_FLAG_UTF8 : TERMKEY_FLAG_RAW;
  terminal.keys = termkey_new_abstract(termType, TERMKEY_FLAG_NOSTART | charset);
  if (terminal.keys == nullptr) return false;
  termkey_hook_terminfo_getstr(terminal.keys, BackspaceFromEraseByte, terminal.eraseKey);
  termkey_start(terminal.keys);
  // Delete (127) is taken as Backspace, as every terminal in use sends it for that key.
  termkey_set_canonflags(terminal.keys,
                         termkey_get_canonflags(terminal.keys) | TERMKEY_CANON_DELBS);
  terminal.keyWaitSince = -1;
  terminal.keyScan = KeySequenceScan{};
  terminal.keyScan.utf8 = terminal.utf8;
  return true;
}

void CloseKeyDecoder(TerminalState& terminal) {
  if (terminal.keys != nullptr) termkey_destroy(terminal.keys);
  terminal.keys = nullptr;
}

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
    if (!keys.empty()) PushTerminalBytes(terminal, keys, InputClockMs(), terminal.earlyKeys);
  }
  std::string held = EndAnswerScan(terminal.answerScan);
  if (!held.empty()) PushTerminalBytes(terminal, held, InputClockMs(), terminal.earlyKeys);
  SetCrashRestoreText(CrashRestoreText(terminal).c_str());
}

void ReturnUntakenInput(Keyboard& keyboard) {
  if (keyboard.source != KeySource::Input || keyboard.queue.empty()) return;
  // Bytes read but not taken go back to a file that can be positioned.
  lseek(STDIN_FILENO, -static_cast<off_t>(keyboard.queue.size()), SEEK_CUR);
  keyboard.queue.clear();
}

void PushTerminalBytes(TerminalState& terminal, std::string_view bytes, std::int64_t nowMs,
                       std::deque<Key>& queue) {
  GiveDecoder(terminal, GuardKeySequences(terminal.keyScan, bytes), nowMs, queue);
}

int CheckKeyWait(TerminalState& terminal, std::int64_t nowMs, std::deque<Key>& queue) {
  if (terminal.keyWaitSince >= 0 && nowMs - terminal.keyWaitSince >= kKeySequenceWaitMs) {
    TermKeyKey key = UnfilledKey();
    if (termkey_getkey_force(terminal.keys, &key) == TERMKEY_RES_KEY) {
      QueueKey(terminal, key, queue);
    }
    TakeDecodedKeys(terminal, nowMs, queue);  // whatever the forced key left behind
  }
  if (terminal.keyWaitSince < 0) {
    // The decoder has taken everything it had; what the guard held back reads on from there.
    std::string held = EndSequenceWait(terminal.keyScan);
    if (!held.empty()) GiveDecoder(terminal, held, nowMs, queue);
  }
  if (terminal.keyWaitSince < 0) return -1;
  return static_cast<int>(terminal.keyWaitSince + kKeySequenceWaitMs - nowMs);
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
