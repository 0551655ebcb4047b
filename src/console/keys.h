// The keys the program knows, and the record of the keyboard they queue in. Only types: the
// terminal layer that produces keys and the model that takes them both read this.
#pragma once

#include <cstdint>
#include <deque>

// The keys without a character that the program knows. `Char` is every key that produces a
// character byte (Enter 13, Escape 27, Backspace 8, Tab 9, the Ctrl combinations, typed text).
enum class KeyName : std::uint8_t {
  Char,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  CtrlLeft,
  CtrlRight,
  CtrlHome,
  CtrlEnd,
  CtrlPageUp,
  CtrlPageDown,
  ShiftTab,
  CtrlPrintScreen,
  Ctrl2,
  CtrlBreak,
  FunctionKey,          // F1 to F12 alone
  ModifiedFunctionKey,  // F1 to F12 with Shift, Ctrl or Alt
  AltKey,               // Alt with a letter, a digit, the minus or the equals key
  Unknown,              // a key the program does not know: it only ends the key wait of a stop
};

struct Key {
  KeyName name = KeyName::Char;
  std::uint8_t code = 0;  // the character byte of a Char key
};

// A key that produces the character byte `code`, and a key without a character.
constexpr Key CharKey(std::uint8_t code) {
  return Key{KeyName::Char, code};
}
constexpr Key NamedKey(KeyName name) {
  return Key{name, 0};
}

// Where keys come from when the queue is empty.
enum class KeySource : std::uint8_t {
  None,      // nothing more will come (tests that fill the queue themselves)
  Terminal,  // the console's key events
  Input,     // redirected standard input, byte by byte
};

struct TerminalSession;

// The type-ahead queue: keys in the order pressed, filled from the terminal's key events or, with
// standard input redirected, from its bytes.
struct Keyboard {
  std::deque<Key> queue;
  KeySource source = KeySource::None;
  bool inputEnded = false;  // the source has no more keys
  // The terminal session the keys are read through and the screen is shown on (main.cpp sets
  // it); null when there is none, as in the tests that fill the queue themselves: then nothing is
  // shown and no key read.
  TerminalSession* session = nullptr;
};
