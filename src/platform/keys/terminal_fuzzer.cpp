// The terminal's key decoding on arbitrary input bytes. Input: one byte of settings, then the
// bytes the terminal sends. The settings byte: bit 0 whether the terminal speaks UTF-8, bit 1
// whether a keyboard protocol is on, bits 2 to 4 the terminal type (its terminfo entry; 6 and 7:
// none), bits 5 to 7 the size of the pieces in which the bytes come (0: all at once), each piece
// after the wait for the rest of a key is over, as when a terminal sends slowly.
// The rules: nothing crashes; every byte in comes out in exactly one key, answer or dropped
// run, in order (a byte lost or read twice aborts); each key and answer, sent alone, reads the
// same; and the program's own input calls, reading byte by byte, queue exactly the keys the
// decoder read from the pieces whole.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "fuzz_support.h"
#include "platform/keys/key_decoder.h"
#include "platform/terminal/terminal_input.h"
#include "platform/terminal/terminal_received.h"
#include "platform/terminal/terminal_session.h"

namespace {

constexpr std::array<const char*, 8> kTerminalTypes = {
    "xterm", "rxvt-unicode", "linux", "konsole", "screen", "tmux-256color", nullptr, nullptr};

// The terminfo tables, read once: reading them is the same for every input.
std::array<std::vector<KeySequence>, kTerminalTypes.size()> gSequences;

KeyDecoder FreshDecoder(std::uint8_t settings) {
  KeyDecoder decoder;
  decoder.utf8 = settings & 1;
  decoder.unambiguous = settings & 2;
  decoder.sequences = gSequences[(settings >> 2) & 7];
  return decoder;
}

// What the decoder reads from `bytes` given in pieces of `piece` bytes (0: all at once), in the
// order the input layer makes its calls: a piece, and when bytes are held back and nothing more
// comes, the end of the wait.
std::vector<TerminalInput> Decode(KeyDecoder& decoder, std::string_view bytes, std::size_t piece) {
  std::vector<TerminalInput> inputs;
  if (piece == 0) piece = bytes.size() + 1;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    DecodeKeys(decoder, bytes.substr(at, piece), inputs);
    if (KeyPending(decoder)) EndEscapeWait(decoder, inputs);
  }
  return inputs;
}

bool SameInput(const TerminalInput& a, const TerminalInput& b) {
  return a.kind == b.kind && a.key.name == b.key.name && a.key.code == b.key.code &&
         a.bytes == b.bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (std::size_t i = 0; i < kTerminalTypes.size(); ++i) {
    if (kTerminalTypes[i] != nullptr) gSequences[i] = TerminfoKeySequences(kTerminalTypes[i]);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::uint8_t settings = data[0];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t piece = settings >> 5;

  KeyDecoder decoder = FreshDecoder(settings);
  std::vector<TerminalInput> inputs = Decode(decoder, bytes, piece);
  FUZZ_REQUIRE(!KeyPending(decoder));

  std::string out;
  std::vector<Key> keys;
  for (const TerminalInput& input : inputs) {
    FUZZ_REQUIRE(!input.bytes.empty());
    out += input.bytes;
    if (input.kind == InputKind::Key) {
      FUZZ_REQUIRE(input.key.name <= KeyName::Unknown);
      FUZZ_REQUIRE(input.key.name == KeyName::Char || input.key.code == 0);
      keys.push_back(input.key);
    }
    if (input.kind == InputKind::Ignored) continue;  // the rest of an overlong sequence
    KeyDecoder alone = FreshDecoder(settings);
    std::vector<TerminalInput> again = Decode(alone, input.bytes, 0);
    FUZZ_REQUIRE(again.size() == 1 && SameInput(again[0], input));
  }
  FUZZ_REQUIRE(out == bytes);

  // The same bytes through the program's own calls, on a terminal that writes nowhere: read one
  // byte at a time, as the program reads the terminal, the wait ending between two pieces.
  TerminalSession terminal;
  terminal.keys = FreshDecoder(settings);
  Keyboard keyboard;
  for (std::size_t at = 0, step = piece ? piece : bytes.size() + 1; at < bytes.size(); at += step) {
    for (char byte : bytes.substr(at, step)) {
      PushTerminalBytes(terminal, std::string_view(&byte, 1), keyboard.queue);
    }
    if (KeyPending(terminal.keys)) EndKeyWait(terminal, keyboard.queue);
  }
  FUZZ_REQUIRE(keyboard.queue.size() == keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    FUZZ_REQUIRE(keyboard.queue[i].name == keys[i].name && keyboard.queue[i].code == keys[i].code);
  }
  return 0;
}
