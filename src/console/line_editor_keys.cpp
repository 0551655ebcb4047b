// The line editor's key table: the PC editing keys and their control-key twins.
#include "console/line_editor_keys.h"

namespace {

using C = EditCommand;
using M = ModeChange;

// The editing keys. A character key not listed here is placed into the entry; a named key not
// listed here does nothing at all (F1 to F12 alone, for instance).
// clang-format off
constexpr KeyBinding kKeyTable[] = {
    // key                                   command             InsertMode
    {CharKey(13),                            C::Finish,          M::Off},    // Enter, Ctrl-M
    {CharKey(27),                            C::EraseEntry,      M::Off},    // Escape
    {CharKey(21),                            C::EraseEntry,      M::Off},    // Ctrl-U
    {CharKey(3),                             C::Break,           M::Off},    // Ctrl-C
    {NamedKey(KeyName::CtrlBreak),           C::Break,           M::Off},
    {NamedKey(KeyName::Left),                C::Left,            M::Off},
    {CharKey(29),                            C::Left,            M::Off},    // Ctrl-]
    {NamedKey(KeyName::Right),               C::Right,           M::Off},
    {CharKey(28),                            C::Right,           M::Off},    // Ctrl-Backslash
    {NamedKey(KeyName::CtrlLeft),            C::WordLeft,        M::Off},
    {CharKey(2),                             C::WordLeft,        M::Off},    // Ctrl-B
    {NamedKey(KeyName::CtrlRight),           C::WordRight,       M::Off},
    {CharKey(6),                             C::WordRight,       M::Off},    // Ctrl-F
    {NamedKey(KeyName::Home),                C::Home,            M::Off},
    {CharKey(11),                            C::Home,            M::Off},    // Ctrl-K
    {NamedKey(KeyName::End),                 C::End,             M::Off},
    {CharKey(14),                            C::End,             M::Off},    // Ctrl-N
    {NamedKey(KeyName::CtrlEnd),             C::EraseToEnd,      M::Off},
    {CharKey(5),                             C::EraseToEnd,      M::Off},    // Ctrl-E
    {CharKey(10),                            C::Nothing,         M::Off},    // Ctrl-Enter, Ctrl-J
    {CharKey(8),                             C::Backspace,       M::Keep},   // Backspace, Ctrl-H
    {NamedKey(KeyName::Delete),              C::Delete,          M::Keep},
    {CharKey(9),                             C::Tab,             M::Keep},   // Tab, Ctrl-I
    {NamedKey(KeyName::Insert),              C::Nothing,         M::Switch},
    {CharKey(18),                            C::Nothing,         M::Switch}, // Ctrl-R
    {CharKey(20),                            C::ToggleKeyLabels, M::Keep},   // Ctrl-T
    {NamedKey(KeyName::Up),                  C::Refuse,          M::Keep},
    {NamedKey(KeyName::Down),                C::Refuse,          M::Keep},
    {NamedKey(KeyName::PageUp),              C::Refuse,          M::Keep},
    {NamedKey(KeyName::PageDown),            C::Refuse,          M::Keep},
    {NamedKey(KeyName::CtrlHome),            C::Refuse,          M::Keep},
    {NamedKey(KeyName::CtrlPageUp),          C::Refuse,          M::Keep},
    {NamedKey(KeyName::CtrlPageDown),        C::Refuse,          M::Keep},
    {NamedKey(KeyName::ShiftTab),            C::Refuse,          M::Keep},
    {NamedKey(KeyName::CtrlPrintScreen),     C::Refuse,          M::Keep},
    {NamedKey(KeyName::AltKey),              C::Refuse,          M::Keep},
    {NamedKey(KeyName::ModifiedFunctionKey), C::Refuse,          M::Keep},
    {NamedKey(KeyName::Ctrl2),               C::Refuse,          M::Keep},
    {CharKey(7),                             C::Refuse,          M::Keep},   // Ctrl-G
    {CharKey(12),                            C::Refuse,          M::Keep},   // Ctrl-L
    {CharKey(30),                            C::Refuse,          M::Keep},   // Ctrl-^
    {CharKey(31),                            C::Refuse,          M::Keep},   // Ctrl-_
    // Byte 0 reaches the editor only from redirected input, where it stands for no key.
    {CharKey(0),                             C::Nothing,         M::Keep},
};
// clang-format on

}  // namespace

KeyBinding BindingFor(const Key& key) {
  for (const KeyBinding& binding : kKeyTable) {
    if (binding.key.name == key.name &&
        (key.name != KeyName::Char || binding.key.code == key.code)) {
      return binding;
    }
  }
  if (key.name == KeyName::Char) return {key, C::Place, M::Keep};
  return {key, C::Nothing, M::Keep};
}

bool IsIgnored(const KeyBinding& binding) {
  return binding.command == C::Nothing && binding.mode == M::Keep;
}
