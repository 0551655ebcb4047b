// Terminal key presses onto the program's keys. The PC keyboard knows a key alone, with Shift,
// with Ctrl and with Alt; Shift held together with Ctrl or Alt changes nothing, Ctrl and Alt
// together make a key the PC does not report.
#include "platform/terminal_keys.h"

#include "values/pc_characters.h"

namespace {

constexpr Key Char(std::uint8_t code) {
  return Key{KeyName::Char, code};
}
constexpr Key Named(KeyName name) {
  return Key{name, 0};
}
constexpr Key kUnknown = Named(KeyName::Unknown);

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
    // key                     alone                           Shift                      Ctrl                                 Alt
    {TerminalKey::Up,          Named(KeyName::Up),             Named(KeyName::Up),        kUnknown,                            kUnknown},
    {TerminalKey::Down,        Named(KeyName::Down),           Named(KeyName::Down),      kUnknown,                            kUnknown},
    {TerminalKey::Left,        Named(KeyName::Left),           Named(KeyName::Left),      Named(KeyName::CtrlLeft),            kUnknown},
    {TerminalKey::Right,       Named(KeyName::Right),          Named(KeyName::Right),     Named(KeyName::CtrlRight),           kUnknown},
    {TerminalKey::Home,        Named(KeyName::Home),           Named(KeyName::Home),      Named(KeyName::CtrlHome),            kUnknown},
    {TerminalKey::End,         Named(KeyName::End),            Named(KeyName::End),       Named(KeyName::CtrlEnd),             kUnknown},
    {TerminalKey::PageUp,      Named(KeyName::PageUp),         Named(KeyName::PageUp),    Named(KeyName::CtrlPageUp),          kUnknown},
    {TerminalKey::PageDown,    Named(KeyName::PageDown),       Named(KeyName::PageDown),  Named(KeyName::CtrlPageDown),        kUnknown},
    {TerminalKey::Insert,      Named(KeyName::Insert),         Named(KeyName::Insert),    kUnknown,                            kUnknown},
    {TerminalKey::Delete,      Named(KeyName::Delete),         Named(KeyName::Delete),    kUnknown,                            kUnknown},
    {TerminalKey::Begin,       kUnknown,                       kUnknown,                  kUnknown,                            kUnknown},
    {TerminalKey::Tab,         Char(9),                        Named(KeyName::ShiftTab),  kUnknown,                            kUnknown},
    {TerminalKey::Enter,       Char(13),                       Char(13),                  Char(10),                            kUnknown},
    {TerminalKey::Backspace,   Char(8),                        Char(8),                   Char(127),                           kUnknown},
    {TerminalKey::Escape,      Char(27),                       Char(27),                  kUnknown,                            kUnknown},
    {TerminalKey::PrintScreen, kUnknown,                       kUnknown,                  Named(KeyName::CtrlPrintScreen),     kUnknown},
    {TerminalKey::Pause,       kUnknown,                       kUnknown,                  Named(KeyName::CtrlBreak),           kUnknown},
};
// clang-format on

// Ctrl with a character that is no letter: the control byte or key the PC gives for it.
struct CtrlCharacter {
  char32_t character;
  Key key;
};
constexpr CtrlCharacter kCtrlCharacters[] = {
    {'@', Named(KeyName::Ctrl2)},
    {' ', Named(KeyName::Ctrl2)},
    {'2', Named(KeyName::Ctrl2)},
    {'[', Char(27)},
    {'\\', Char(28)},
    {']', Char(29)},
    {'^', Char(30)},
    {'6', Char(30)},
    {'_', Char(31)},
    {'-', Char(31)},
};

bool IsLetter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

Key CharacterKey(char32_t character, int modifiers) {
  if (modifiers == 0 || modifiers == kShift) {
    if (modifiers == kShift && character >= 'a' && character <= 'z') character -= 'a' - 'A';
    int code = PcCodeOfCharacter(character);
    return code < 0 ? kUnknown : Char(static_cast<std::uint8_t>(code));
  }
  if ((modifiers & ~kShift) == kCtrl) {
    if (IsLetter(character)) return Char(static_cast<std::uint8_t>((character & 0x1F)));
    for (const CtrlCharacter& entry : kCtrlCharacters) {
      if (entry.character == character) return entry.key;
    }
    return kUnknown;
  }
  if ((modifiers & ~kShift) == kAlt) {
    bool altKey = IsLetter(character) || (character >= '0' && character <= '9') ||
                  character == '-' || character == '=';
    return altKey ? Named(KeyName::AltKey) : kUnknown;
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
    return Named(alone ? KeyName::FunctionKey : KeyName::ModifiedFunctionKey);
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
  if (byte == 0) return Named(KeyName::Ctrl2);  // Ctrl-2, Ctrl-@ and Ctrl-Space send NUL
  if (byte == 127) return Char(8);              // what the Backspace key sends on most terminals
  return Char(byte);
}
