// A guard in front of the terminal library's key decoder. The decoder of Debian 12 (libtermkey
// 0.22) reads and writes outside its tables for some control sequences that no key sends: an
// intermediate byte before a cursor-key final (ESC [ 1 SP A), an empty number where it expects a
// character code (ESC [ ; 5 u), more numbers than it has room for. Whatever sends such bytes (a
// paste, line noise, a terminal's odd answer) must not end the run. So the decoder gets a control
// sequence only whole, and only in the forms that keys and terminal answers have (any other
// becomes ESC [ @, which it drops as unknown), and never the contents of a device control or
// operating system command string (which no key sends either, and whose end the guard could not
// follow). The start of a string in its two-byte form (ESC P, ESC ]) does reach the decoder, so
// that it waits as usual and, when nothing more comes, takes the two bytes as the Alt key they
// also are; the guard holds the contents and, at the string's end, gives the decoder an empty
// one. Had the decoder the contents, the end of its wait would take only the start and leave
// the rest in its buffer, out of step with the guard: the next sequence the guard let through
// would then reach the decoder as part of another.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class SequenceState : std::uint8_t {
  Text,        // between keys
  Escape,      // after an Escape
  Sequence,    // inside a control sequence, held back until its final byte
  String,      // inside a string (0x90 or 0x9D up to 0x9C or ESC \), held back to its end
  Discarding,  // inside a sequence or string given up as too long
};

// What the guard knows of the bytes that came before, as the decoder sees them.
struct KeySequenceScan {
  bool utf8 = false;  // the decoder takes multi-byte characters (else every byte is one key)
  SequenceState state = SequenceState::Text;
  bool inString = false;         // Discarding: what is discarded is a string
  bool decoderInString = false;  // String: the decoder has the string's two-byte start
  bool afterEscape = false;      // String, Discarding: the last byte was an Escape
  int continuationBytes = 0;     // Text: UTF-8 bytes still to come of the character begun
  std::string held;              // Sequence: its start and body; String: its contents
};

// The bytes to give the decoder for the terminal bytes `bytes`: the same, except that control
// sequences are held back until whole and strings are left out.
std::string GuardKeySequences(KeySequenceScan& scan, std::string_view bytes);

// For when the decoder has given up waiting for the rest of a key and taken what it had as it
// stood: returns what the guard held back, read again as keys of their own (so guarded as well),
// as the decoder would have read it.
std::string EndSequenceWait(KeySequenceScan& scan);
