// The key sequences that terminals build by rule rather than list in their terminfo entry: the
// control sequences (CSI) and single shifts (SS3) of xterm with their modifier numbers, rxvt's
// Shift, Ctrl and Ctrl-Shift forms, the character keys of xterm's modifyOtherKeys and of the
// kitty keyboard protocol; and the shapes in which terminals answer questions.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/keys/terminal_keys.h"

enum class SequenceMeaning : std::uint8_t {
  Key,      // a key press
  Answer,   // a terminal's answer to a question (or a report nobody asked for): no key
  Ignored,  // a key release, a mouse report: no key
  Unknown,  // a well-formed sequence of no known meaning: one key the program does not know
};

struct SequenceReading {
  SequenceMeaning meaning = SequenceMeaning::Unknown;
  KeyPress press;
};

// What the control sequence ESC `introducer` `body` means: `introducer` is '[' (CSI) or 'O'
// (SS3); `body` runs from the byte after it up to and including the final byte.
SequenceReading ReadSequenceForm(char introducer, std::string_view body);
