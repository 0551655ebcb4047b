// Terminal key presses onto the program's keys. The PC keyboard knows a key alone, with Shift,
// with Ctrl and with Alt; Shift held together with Ctrl or Alt changes nothing, Ctrl and Alt
// together make a key the PC does not report.
#include "platform/keys/terminal_keys.h"

#include "values/pc_characters.h"

namespace {

constexpr Key kUnknown = NamedKey(KeyName::Unknown);

// A key without a character: what it gives alone, with Shift, with Ctrl and with Alt.
struct NamedKeyRow {
  TerminalKey key;
  Key alone;
  Key shift;
  Key ctrl;
  Key alt;
};

// clang-format off
constexpr NamedKeyRow kNamedKeys[] = {
    // key                     alone                        Shift                        Ctrl                                Alt
    {TerminalKey::Up,          NamedKey(KeyName::Up),       NamedKey(KeyName::Up),       kUnknown,                           kUnknown},
    {TerminalKey::Down,        NamedKey(KeyName::Down),     NamedKey(KeyName::Down),     kUnknown,                           kUnknown},
    {TerminalKey::Left,        NamedKey(KeyName::Left),     NamedKey(KeyName::Left),     NamedKey(KeyName::CtrlLeft),        kUnknown},
    {TerminalKey::Right,       NamedKey(KeyName::Right),    NamedKey(KeyName::Right),    NamedKey(KeyName::CtrlRight),       kUnknown},
    {TerminalKey::Home,        NamedKey(KeyName::Home),     NamedKey(KeyName::Home),     NamedKey(KeyName::CtrlHome),        kUnknown},
    {TerminalKey::End,         NamedKey(KeyName::End),      NamedKey(KeyName::End),      NamedKey(KeyName::CtrlEnd),         kUnknown},
    {TerminalKey::PageUp,      NamedKey(KeyName::PageUp),   NamedKey(KeyName::PageUp),   NamedKey(KeyName::CtrlPageUp),      kUnknown},
    {TerminalKey::PageDown,    NamedKey(KeyName::PageDown), NamedKey(KeyName::PageDown), NamedKey(KeyName::CtrlPageDown),    kUnknown},
    {TerminalKey::Insert,      NamedKey(KeyName::Insert),   NamedKey(KeyName::Insert),   kUnknown,                           kUnknown},
    {TerminalKey::Delete,      NamedKey(KeyName::Delete),   NamedKey(KeyName::Delete),   kUnknown,                           kUnknown},
    {TerminalKey::Begin,       kUnknown,                    kUnknown,                    kUnknown,                           kUnknown},
    {TerminalKey::Tab,         CharKey(9),                  NamedKey(KeyName::ShiftTab), kUnknown,                           kUnknown},
    {TerminalKey::Enter,       CharKey(13),                 CharKey(13),                 CharKey(10),                        kUnknown},
    {TerminalKey::Backspace,   CharKey(8),                  CharKey(8),                  CharKey(127),                       kUnknown},
    {TerminalKey::Escape,      CharKey(27),                 CharKey(27),                 kUnknown,                           kUnknown},
    {TerminalKey::PrintScreen, kUnknown,                    kUnknown,                    NamedKey(KeyName::CtrlPrintScreen), kUnknown},
    {TerminalKey::Pause,       kUnknown,                    kUnknown,                    NamedKey(KeyName::CtrlBreak),       kUnknown},
};
// clang-format on

// Ctrl with a character that is no letter: the control byte or key the PC gives for it.
struct CtrlCharacter {
  char32_t character;
  Key key;
};
constexpr CtrlCharacter kCtrlCharacters[] = {
    {'@', NamedKey(KeyName::Ctrl2)},
    {' ', NamedKey(KeyName::Ctrl2)},
    {'2', NamedKey(KeyName::Ctrl2)},
    {'[', CharKey(27)},
    {'\\', CharKey(28)},
    {']', CharKey(29)},
    {'^', CharKey(30)},
    {'6', CharKey(30)},
    {'_', CharKey(31)},
    {'-', CharKey(31)},
};

bool IsLetter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

Key CharacterKey(char32_t character, int modifiers) {
  if (modifiers == 0 || modifiers == kShift) {
    if (modifiers == kShift && character >= 'a' && character <= 'z') character -= 'a' - 'A';
    int code = PcCodeOfCharacter(character);
    return code < 0 ? kUnknown : CharKey(static_cast<std::uint8_t>(code));
  }
  if ((modifiers & ~kShift) == kCtrl) {
    if (IsLetter(character)) return CharKey(static_cast<std::uint8_t>((character & 0x1F)));
    for (const CtrlCharacter& entry : kCtrlCharacters) {
      if (entry.character == character) return entry.key;
    }
    return kUnknown;
  }
  if ((modifiers & ~kShift) == kAlt) {
    bool altKey = IsLetter(character) || (character >= '0' && character <= '9') ||
                  character == '-' || character == '=';
    return altKey ? NamedKey(KeyName::AltKey) : kUnknown;
  }
  return kUnknown;
}

}  // namespace

Key ProgramKeyFor(const KeyPress& press) {
  if (press.modifiers & ~(kShift | kAlt | kCtrl)) return kUnknown;  // Meta, Super, Hyper
  if (press.key == TerminalKey::Character) return CharacterKey(press.character, press.modifiers);
  if (press.key == TerminalKey::Function) {
    if (press.character < 1 || press.character > 63) return kUnknown;
    bool alone = press.modifiers == 0 && press.character <= 12;
    return NamedKey(alone ? KeyName::FunctionKey : KeyName::ModifiedFunctionKey);
  }
  for (const NamedKeyRow& row : kNamedKeys) {
    if (row.key != press.key) continue;
    switch (press.modifiers & ~kShift ? press.modifiers & ~kShift : press.modifiers) {
      case 0:
        return row.alone;
      case kShift:
        return row.shift;
      case kCtrl:
        return row.ctrl;
      case kAlt:
        return row.alt;
      default:
        return kUnknown;
    }
  }
  return kUnknown;
}

Key ControlByteKey(std::uint8_t byte) {
  if (byte == 0) return NamedKey(KeyName::Ctrl2);  // Ctrl-2, Ctrl-@ and Ctrl-Space send NUL
  if (byte == 127) return CharKey(8);              // what the Backspace key sends on most terminals
  return CharKey(byte);
}
