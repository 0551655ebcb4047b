// The keyboard protocols that let a terminal send Alt with a key, and Ctrl with a key that has
// no control character, as sequences of their own, so that an Escape typed before a key is told
// from Alt with that key by the terminal and not by the clock.
#pragma once

#include <string>
#include <string_view>

struct KeyboardProtocol {
  const char* name;
  const char* question;     // asks the terminal for the protocol's state
  const char* answerStart;  // the answer begins with this ...
  char answerFinal;         // ... and ends with this byte
  const char* on;           // switches it on, once the terminal has answered
  // Gives it back at the end: this sequence, or (when null) the answer itself, which has the
  // form of the sequence that sets the state it reports.
  const char* off;
};

// The protocols the program asks for, in the order it asks. The kitty protocol keeps a stack of
// states, so its own pop gives back exactly what was there.
// clang-format off
inline constexpr KeyboardProtocol kKeyboardProtocols[] = {
    {"kitty keyboard protocol, disambiguate", "\x1b[?u", "\x1b[?", 'u', "\x1b[>1u", "\x1b[<u"},
    {"xterm modifyOtherKeys", "\x1b[?4m", "\x1b[>4", 'm', "\x1b[>4;2m", nullptr},
};
// clang-format on

// The questions to send at the start to a terminal of type `term`: the kitty question to every
// terminal (those without the protocol ignore it), xterm's only to xterm (the Linux console reads
// the same bytes as a change of its mouse pointer).
std::string KeyboardProtocolQuestions(const char* term);

// For an answer of the terminal: when it is a protocol's answer and no protocol is on yet, the
// sequence that switches that protocol on, and in `giveBack` (prepended) what gives it back at the
// end. Empty for any other answer.
std::string SwitchOnKeyboardProtocol(std::string_view answer, std::string& giveBack);
