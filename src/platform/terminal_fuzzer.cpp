// The terminal's key input on arbitrary bytes, driven as the program drives it. Input: one byte
// whose lowest bit says whether the terminal speaks UTF-8 and whose other bits give the size of
// the pieces in which the bytes come (0: all at once); one byte, the milliseconds between two
// pieces; then the bytes the terminal sends. The time is the target's own: each piece is given
// to the input layer when it arrives, and between pieces, and after the last, the input layer is
// asked about its wait for the rest of a key sequence whenever the program's wait for keys would
// ask it (on entering the wait, and when the wait's timeout runs out before the next piece).
// Nothing may crash; every key in the queue must be one the program can take; and once every
// wait is over and the guard holds nothing (a one-byte sequence start holds on without a wait,
// as the decoder would), the guard and the decoder must be in step: Up and a letter sent then
// come out as exactly those two keys.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/keys.h"
#include "fuzz_support.h"
#include "platform/key_sequence_guard.h"
#include "platform/terminal_input.h"
#include "platform/terminal_state.h"

namespace {

// The program's wait for keys from `nowMs` until bytes arrive at `arrivalMs`, or (for -1) until
// the decoder waits no more. Returns the time at which the wait ends.
std::int64_t WaitForKeys(Console& console, Keyboard& keyboard, std::int64_t nowMs,
                         std::int64_t arrivalMs) {
  for (;;) {
    int timeout = CheckKeyWait(console, keyboard, nowMs);
    if (timeout < 0) return arrivalMs < 0 ? nowMs : arrivalMs;
    if (arrivalMs >= 0 && nowMs + timeout >= arrivalMs) return arrivalMs;  // the bytes come first
    nowMs += timeout;
    CheckKeyWait(console, keyboard, nowMs);  // the timeout has run out
  }
}

void CheckQueue(const Keyboard& keyboard) {
  for (const Key& key : keyboard.queue) {
    FUZZ_REQUIRE(key.name <= KeyName::AltKey);
    FUZZ_REQUIRE(key.name == KeyName::Char || key.code == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // A decoder of its own for every input: nothing of one input reaches the next.
  Console console;
  console.utf8 = data[0] & 1;
  FUZZ_REQUIRE(OpenKeyDecoder(console, "xterm"));
  Keyboard keyboard;
  std::size_t piece = data[0] >> 1;
  std::int64_t pauseMs = data[1];
  std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  if (piece == 0) piece = bytes.size();

  std::int64_t now = 0;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    std::int64_t arrival = static_cast<std::int64_t>(at / piece) * pauseMs;
    now = WaitForKeys(console, keyboard, now, arrival);
    PushTerminalBytes(console, keyboard, bytes.substr(at, piece), now);
  }
  now = WaitForKeys(console, keyboard, now, -1);
  CheckQueue(keyboard);
  if (console.keyScan.state != SequenceState::Text) {
    CloseKeyDecoder(console);
    return 0;
  }

  std::size_t before = keyboard.queue.size();
  PushTerminalBytes(console, keyboard, "\x1b[Ax", now + 1);
  FUZZ_REQUIRE(CheckKeyWait(console, keyboard, now + 1) == -1);
  FUZZ_REQUIRE(keyboard.queue.size() == before + 2);
  FUZZ_REQUIRE(keyboard.queue[before].name == KeyName::Up);
  FUZZ_REQUIRE(keyboard.queue[before + 1].name == KeyName::Char &&
               keyboard.queue[before + 1].code == 'x');
  CloseKeyDecoder(console);
  return 0;
}
