// The key decoder: the bytes that the terminal sends, read as keys and as the terminal's answers
// to questions. It reads a key as soon as its bytes are there, whatever the reads that brought
// them, and holds back only bytes that may begin a longer key (an Escape above all); the caller
// ends that wait after a moment (EndEscapeWait), and the held bytes are then read as they stand.
// It keeps no clock of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "platform/keys/terminfo_keys.h"

struct KeyDecoder {
  std::vector<KeySequence> sequences;  // the terminal's own (terminfo), sorted by bytes
  bool utf8 = false;  // the terminal sends characters in UTF-8 (else one byte each, Latin-1)
  // The terminal sends Alt with a key as a sequence of its own (a keyboard protocol is on), so an
  // Escape before a key is always the Escape key.
  bool unambiguous = false;
  std::string pending;      // bytes that may be the start of a longer key
  bool discarding = false;  // inside an overlong control sequence, dropped up to its final byte
};

enum class InputKind : std::uint8_t {
  Key,      // a key press: `key`
  Answer,   // the terminal's answer to a question, or a report: `bytes`
  Ignored,  // bytes that are neither: a key let go, a mouse report, an overlong sequence's rest
};

// One thing the terminal sent, with the bytes it was read from.
struct TerminalInput {
  InputKind kind = InputKind::Key;
  Key key;
  std::string bytes;
};

// Reads `bytes` on from where the last call left off and appends what they hold to `out`.
void DecodeKeys(KeyDecoder& decoder, std::string_view bytes, std::vector<TerminalInput>& out);

// True when bytes are held back for the rest of a key.
bool KeyPending(const KeyDecoder& decoder);

// The wait for the rest of a key is over: reads the held bytes as they stand (a lone Escape as
// the Escape key, a sequence that has not ended as one unknown key) and appends them to `out`.
void EndEscapeWait(KeyDecoder& decoder, std::vector<TerminalInput>& out);
