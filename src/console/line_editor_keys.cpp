// The line editor's key table: the PC editing keys and their control-key twins.
#include "console/line_editor_keys.h"

namespace {

constexpr Key Char(std::uint8_t code) {
  return {KeyName::Char, code};
}
constexpr Key Named(KeyName name) {
  return {name, 0};
}

using C = EditCommand;
using M = ModeChange;

// The editing keys. A character key not listed here is placed into the entry; a named key not
// listed here does nothing at all (F1 to F12 alone, for instance).
// clang-format off
constexpr KeyBinding kKeyTable[] = {
    // key                                  command             InsertMode
    {Char(13),                              C::Finish,          M::Off},     // Enter, Ctrl-M
    {Char(27),                              C::EraseEntry,      M::Off},     // Escape
    {Char(21),                              C::EraseEntry,      M::Off},     // Ctrl-U
    {Char(3),                               C::Break,           M::Off},     // Ctrl-C
    {Named(KeyName::CtrlBreak),             C::Break,           M::Off},
    {Named(KeyName::Left),                  C::Left,            M::Off},
    {Char(29),                              C::Left,            M::Off},     // Ctrl-]
    {Named(KeyName::Right),                 C::Right,           M::Off},
    {Char(28),                              C::Right,           M::Off},     // Ctrl-Backslash
    {Named(KeyName::CtrlLeft),              C::WordLeft,        M::Off},
    {Char(2),                               C::WordLeft,        M::Off},     // Ctrl-B
    {Named(KeyName::CtrlRight),             C::WordRight,       M::Off},
    {Char(6),                               C::WordRight,       M::Off},     // Ctrl-F
    {Named(KeyName::Home),                  C::Home,            M::Off},
    {Char(11),                              C::Home,            M::Off},     // Ctrl-K
    {Named(KeyName::End),                   C::End,             M::Off},
    {Char(14),                              C::End,             M::Off},     // Ctrl-N
    {Named(KeyName::CtrlEnd),               C::EraseToEnd,      M::Off},
    {Char(5),                               C::EraseToEnd,      M::Off},     // Ctrl-E
    {Char(10),                              C::Nothing,         M::Off},     // Ctrl-Enter, Ctrl-J
    {Char(8),                               C::Backspace,       M::Keep},    // Backspace, Ctrl-H
    {Named(KeyName::Delete),                C::Delete,          M::Keep},
    {Char(9),                               C::Tab,             M::Keep},    // Tab, Ctrl-I
    {Named(KeyName::Insert),                C::Nothing,         M::Switch},
    {Char(18),                              C::Nothing,         M::Switch},  // Ctrl-R
    {Char(20),                              C::ToggleKeyLabels, M::Keep},    // Ctrl-T
    {Named(KeyName::Up),                    C::Refuse,          M::Keep},
    {Named(KeyName::Down),                  C::Refuse,          M::Keep},
    {Named(KeyName::PageUp),                C::Refuse,          M::Keep},
    {Named(KeyName::PageDown),              C::Refuse,          M::Keep},
    {Named(KeyName::CtrlHome),              C::Refuse,          M::Keep},
    {Named(KeyName::CtrlPageUp),            C::Refuse,          M::Keep},
    {Named(KeyName::CtrlPageDown),          C::Refuse,          M::Keep},
    {Named(KeyName::ShiftTab),              C::Refuse,          M::Keep},
    {Named(KeyName::CtrlPrintScreen),       C::Refuse,          M::Keep},
    {Named(KeyName::AltKey),                C::Refuse,          M::Keep},
    {Named(KeyName::ModifiedFunctionKey),   C::Refuse,          M::Keep},
    {Named(KeyName::Ctrl2),                 C::Refuse,          M::Keep},
    {Char(7),                               C::Refuse,          M::Keep},    // Ctrl-G
    {Char(12),                              C::Refuse,          M::Keep},    // Ctrl-L
    {Char(30),                              C::Refuse,          M::Keep},    // Ctrl-^
    {Char(31),                              C::Refuse,          M::Keep},    // Ctrl-_
    // Byte 0 reaches the editor only from redirected input, where it stands for no key.
    {Char(0),                               C::Nothing,         M::Keep},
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
