// The keys of a terminal's keyboard as its key sequences name them, and the table that turns them
// into the program's keys.
#pragma once

#include <cstdint>

#include "console/keys.h"

// A key of the terminal's keyboard, before modifiers.
enum class TerminalKey : std::uint8_t {
  Character,  // a key that types `character`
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
  Begin,     // the centre of the keypad
  Function,  // F`character` (F1 to F63; terminals send a modified F1 to F12 also as F13 and up)
  Tab,
  Enter,
  Backspace,
  Escape,
  PrintScreen,
  Pause,
};

// Modifier bits as the terminals count them (their modifier parameter less one).
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;

struct KeyPress {
  TerminalKey key = TerminalKey::Character;
  int modifiers = 0;
  char32_t character = 0;  // Character: the character; Function: its number
};

// The program's key for a key press: KeyName::Unknown for a combination the program does not
// know (Ctrl-Up, Alt-Left, a character outside the PC character set, Meta or Super held ...).
Key ProgramKeyFor(const KeyPress& press);

// The key of a byte below 32 or 127 that the terminal sends alone (Escape excepted).
Key ControlByteKey(std::uint8_t byte);
