// Reading keys: redirected standard input byte by byte, or the terminal's bytes through the
// sequence guard and the terminal library's key decoder. The program drives the decoder itself,
// on a clock that it hands in, and so decides when the wait that tells a lone Escape from the
// start of a key sequence is over: the same bytes at the same times give the same keys.
#include "platform/terminal_input.h"

#include <poll.h>
#include <termkey.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "errors/error_stop.h"
#include "platform/key_sequence_guard.h"
#include "platform/signals.h"
#include "platform/terminal_draw.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_start.h"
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
bool TakeTerminalInput(Console& console, Keyboard& keyboard) {
  char bytes[512];
  ssize_t count = read(console.ttyFd, bytes, sizeof bytes);
  if (count < 0) return errno == EINTR || errno == EAGAIN;
  if (count == 0) return false;
  PushTerminalBytes(console, keyboard, std::string_view(bytes, static_cast<std::size_t>(count)),
                    InputClockMs());
  return true;
}

void PollTerminal(Keyboard& keyboard, bool wait) {
  Console& console = TheConsole();
  do {
    int timeout = CheckKeyWait(console, keyboard, InputClockMs());
    if (!wait && timeout < 0) timeout = 0;
    short events = WaitReadable(console.ttyFd, timeout);
    if (events & POLLIN) {
      if (!TakeTerminalInput(console, keyboard)) SignalStop(SIGHUP);
    } else if (events & (POLLHUP | POLLERR)) {
      SignalStop(SIGHUP);  // the terminal has gone away
    } else {
      CheckKeyWait(console, keyboard, InputClockMs());
    }
    DrawModel();  // a resize while waiting draws the whole grid again
  } while (wait && keyboard.queue.empty());
}

// The key of a decoded event, named as TranslateTerminalKey reads it: a typed character by its
// UTF-8 text, any other key by the decoder's name for it, Alt written as "M-".
void QueueKey(Console& console, Keyboard& keyboard, TermKeyKey& key) {
  std::optional<Key> translated;
  if (key.type == TERMKEY_TYPE_UNICODE && key.modifiers == 0) {
    translated = TranslateTerminalKey(true, key.utf8);
  } else if (key.type == TERMKEY_TYPE_UNICODE || key.type == TERMKEY_TYPE_FUNCTION ||
             key.type == TERMKEY_TYPE_KEYSYM) {
    char name[64];
    termkey_strfkey(console.keys, name, sizeof name, &key, TERMKEY_FORMAT_ALTISMETA);
    translated = TranslateTerminalKey(false, name);
  }
  if (translated) keyboard.queue.push_back(*translated);
}

// Takes every key that the decoder can give now; when it is left waiting for the rest of one,
// its wait starts at `nowMs`.
// The decoder leaves a key's type as it was for some sequences it takes: such a key reads as
// one of no type the program knows.
TermKeyKey UnfilledKey() {
  TermKeyKey key{};
  key.type = TERMKEY_TYPE_UNKNOWN_CSI;
  return key;
}

void TakeDecodedKeys(Console& console, Keyboard& keyboard, std::int64_t nowMs) {
  TermKeyKey key = UnfilledKey();
  TermKeyResult result;
  while ((result = termkey_getkey(console.keys, &key)) == TERMKEY_RES_KEY) {
    QueueKey(console, keyboard, key);
    key = UnfilledKey();
  }
  console.keyWaitSince = result == TERMKEY_RES_AGAIN ? nowMs : -1;
}

void GiveDecoder(Console& console, Keyboard& keyboard, const std::string& bytes,
                 std::int64_t nowMs) {
  termkey_push_bytes(console.keys, bytes.data(), bytes.size());
  TakeDecodedKeys(console, keyboard, nowMs);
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

bool OpenKeyDecoder(Console& console, const char* termType) {
  int charset = console.utf8 ? TERMKEY_FLAG_UTF8 : TERMKEY_FLAG_RAW;
  console.keys = termkey_new_abstract(termType, TERMKEY_FLAG_NOSTART | charset);
  if (console.keys == nullptr) return false;
  termkey_hook_terminfo_getstr(console.keys, BackspaceFromEraseByte, console.eraseKey);
  termkey_start(console.keys);
  // Delete (127) is taken as Backspace, as every terminal in use sends it for that key.
  termkey_set_canonflags(console.keys, termkey_get_canonflags(console.keys) | TERMKEY_CANON_DELBS);
  console.keyWaitSince = -1;
  console.keyScan = KeySequenceScan{};
  console.keyScan.utf8 = console.utf8;
  return true;
}

void CloseKeyDecoder(Console& console) {
  if (console.keys != nullptr) termkey_destroy(console.keys);
  console.keys = nullptr;
}

void PushTerminalBytes(Console& console, Keyboard& keyboard, std::string_view bytes,
                       std::int64_t nowMs) {
  GiveDecoder(console, keyboard, GuardKeySequences(console.keyScan, bytes), nowMs);
}

int CheckKeyWait(Console& console, Keyboard& keyboard, std::int64_t nowMs) {
  if (console.keyWaitSince >= 0 && nowMs - console.keyWaitSince >= kKeySequenceWaitMs) {
    TermKeyKey key = UnfilledKey();
    if (termkey_getkey_force(console.keys, &key) == TERMKEY_RES_KEY) {
      QueueKey(console, keyboard, key);
    }
    TakeDecodedKeys(console, keyboard, nowMs);  // whatever the forced key left behind
  }
  if (console.keyWaitSince < 0) {
    // The decoder has taken everything it had; what the guard held back reads on from there.
    std::string held = EndSequenceWait(console.keyScan);
    if (!held.empty()) GiveDecoder(console, keyboard, held, nowMs);
  }
  if (console.keyWaitSince < 0) return -1;
  return static_cast<int>(console.keyWaitSince + kKeySequenceWaitMs - nowMs);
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
