// The line editor's keys (private to the line editor): what each key does, in one table.
#pragma once

#include <cstdint>

#include "console/keys.h"

enum class EditCommand : std::uint8_t {
  Place,  // the key's byte goes into the entry
  Finish,
  EraseEntry,
  Break,
  Left,
  Right,
  WordLeft,
  WordRight,
  Home,
  End,
  EraseToEnd,
  Backspace,
  Delete,
  Tab,
  ToggleKeyLabels,
  Refuse,
  Nothing,
};

// What a key does to InsertMode before it acts.
enum class ModeChange : std::uint8_t { Keep, Off, Switch };

struct KeyBinding {
  Key key;  // for a character key the byte counts, for a named key only the name
  EditCommand command;
  ModeChange mode;
};

// The binding of `key`: a character key not in the table is placed into the entry; a named key
// not in it does nothing at all (F1 to F12 alone, for instance).
KeyBinding BindingFor(const Key& key);

// A key that is dropped as if it had not been pressed: it does not even end a group.
bool IsIgnored(const KeyBinding& binding);
