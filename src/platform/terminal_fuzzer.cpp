// The terminal's key input on arbitrary bytes, driven as the program drives it. Input: one byte
// whose lowest bit says whether the terminal speaks UTF-8 and whose other bits give the size of
// the pieces in which the bytes come (0: all at once); one byte, the milliseconds between two
// pieces; then the bytes the terminal sends. The time is the target's own: each piece is given
// to the input layer when it arrives, byte by byte as the program reads it, and the input layer
// is asked about its wait for the rest of a key sequence whenever the program's wait for keys
// would ask it (on entering the wait, and again when the wait's timeout runs out before the next
// byte comes).
// Nothing may crash; every key in the queue must be one the program can take; and once every
// wait is over and the guard holds nothing (a one-byte sequence start holds on without a wait,
// as the decoder would), the guard and the decoder must be in step: Up and a letter sent then
// come out as exactly those two keys.
#include <cstddef>
#include <cstdint>
#include <deque>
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
std::int64_t WaitForKeys(TerminalState& terminal, std::deque<Key>& queue, std::int64_t nowMs,
                         std::int64_t arrivalMs) {
  for (;;) {
    int timeout = CheckKeyWait(terminal, nowMs, queue);
    if (timeout < 0) return arrivalMs < 0 ? nowMs : arrivalMs;
    if (arrivalMs >= 0 && nowMs + timeout >= arrivalMs) return arrivalMs;  // the byte comes first
    nowMs += timeout;  // the timeout runs out: the wait asks again
  }
}

void CheckQueue(const std::deque<Key>& queue) {
  for (const Key& key : queue) {
    FUZZ_REQUIRE(key.name <= KeyName::AltKey);
    FUZZ_REQUIRE(key.name == KeyName::Char || key.code == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // A decoder of its own for every input: nothing of one input reaches the next.
  TerminalState terminal;
  terminal.utf8 = data[0] & 1;
  FUZZ_REQUIRE(OpenKeyDecoder(terminal, "xterm"));
  std::deque<Key> queue;
  std::size_t piece = data[0] >> 1;
  std::int64_t pauseMs = data[1];
  std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  if (piece == 0) piece = bytes.size();

  // The program reads the terminal one byte at a time: a piece is read byte by byte at once.
  std::int64_t now = 0;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::int64_t arrival = static_cast<std::int64_t>(at / piece) * pauseMs;
    now = WaitForKeys(terminal, queue, now, arrival);
    PushTerminalBytes(terminal, bytes.substr(at, 1), now, queue);
  }
  now = WaitForKeys(terminal, queue, now, -1);
  CheckQueue(queue);
  if (terminal.keyScan.state != SequenceState::Text) {
    CloseKeyDecoder(terminal);
    return 0;
  }

  std::size_t before = queue.size();
  for (char c : std::string_view("\x1b[Ax")) PushTerminalBytes(terminal, {&c, 1}, now + 1, queue);
  FUZZ_REQUIRE(CheckKeyWait(terminal, now + 1, queue) == -1);
  FUZZ_REQUIRE(queue.size() == before + 2);
  FUZZ_REQUIRE(queue[before].name == KeyName::Up);
  FUZZ_REQUIRE(queue[before + 1].name == KeyName::Char && queue[before + 1].code == 'x');
  CloseKeyDecoder(terminal);
  return 0;
}
