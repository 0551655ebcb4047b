// The keyboard: one type-ahead queue of keys in the order pressed, filled from the terminal's key
// events or, with standard input redirected, from its bytes; and the single-key read.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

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
};

struct Key {
  KeyName name = KeyName::Char;
  std::uint8_t code = 0;  // the character byte of a Char key
};

// Where keys come from when the queue is empty.
enum class KeySource : std::uint8_t {
  None,      // nothing more will come (tests that fill the queue themselves)
  Terminal,  // the console's key events
  Input,     // redirected standard input, byte by byte
};

struct Keyboard {
  std::deque<Key> queue;
  KeySource source = KeySource::None;
  bool inputEnded = false;  // the source has no more keys
};

// The key for a terminal key event (`isText`: a typed character, `name`: its UTF-8 text; else the
// event's key name such as "C-Left" or "F5"), or nothing for a key the program does not know.
std::optional<Key> TranslateTerminalKey(bool isText, const std::string& name);

// True when a key is waiting; takes in what the source has ready without blocking.
bool KeyWaiting(Keyboard& keyboard);

// The next key in the queue, waiting for one when it is empty; nothing once the source has
// ended (redirected input used up).
std::optional<Key> TakeKey(Keyboard& keyboard);

// Empties the type-ahead queue, taking in and dropping what the source has ready.
void DiscardTypeAhead(Keyboard& keyboard);

// The single-key read: waits for one key without showing anything and returns its byte (0 for a
// known key without a character). When redirected input has run out the run ends here.
std::string ReadKey();
