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
  PushTerminalBytes(terminal, std::string_view(bytes, static_cast<std::size_t>(count)),
                    InputClockMs(), queue);
  return true;
}

void PollTerminal(TextScreen& screen, Keyboard& keyboard, bool wait) {
  TerminalState& terminal = TheTerminal();
  do {
    int timeout = CheckKeyWait(terminal, InputClockMs(), keyboard.queue);
    if (!wait && timeout < 0) timeout = 0;
    short events = WaitReadable(terminal.ttyFd, timeout);
    if (events & POLLIN) {
      if (!TakeTerminalInput(terminal, keyboard.queue)) SignalStop(SIGHUP);
    } else if (events & (POLLHUP | POLLERR)) {
      SignalStop(SIGHUP);  // the terminal has gone away
    } else {
      CheckKeyWait(terminal, InputClockMs(), keyboard.queue);
    }
    DrawModel(screen);  // a resize while waiting draws the whole grid again
  } while (wait && keyboard.queue.empty());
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
      PollInputBytes(keyboard, wait);
      return;
    case KeySource::Terminal:
      PollTerminal(screen, keyboard, wait);
      return;
  }
}
