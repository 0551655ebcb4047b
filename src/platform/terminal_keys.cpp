// Terminal key names onto the program's keys.
#include "platform/terminal_keys.h"

#include <map>

#include "values/pc_characters.h"

namespace {

struct NamedKey {
  const char* terminalName;
  Key key;
};

constexpr Key Char(std::uint8_t code) {
  return Key{KeyName::Char, code};
}
constexpr Key Named(KeyName name) {
  return Key{name, 0};
}

// Terminal key names (as the terminal library reports them) onto the program's keys. Shift with
// a cursor key gives the plain key, as on the PC keyboard. Names not listed here, such as
// Ctrl-Up or the keypad's Begin, are keys the program does not know.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", Char(13)},
    {"Tab", Char(9)},
    {"Backspace", Char(8)},
    {"Escape", Char(27)},
    {"C- ", Named(KeyName::Ctrl2)},
    {"C-@", Named(KeyName::Ctrl2)},
    {"C-Space", Named(KeyName::Ctrl2)},
    {"C-\\", Char(28)},
    {"C-]", Char(29)},
    {"C-^", Char(30)},
    {"C-_", Char(31)},
    {"C-?", Char(127)},
    {"C-Backspace", Char(127)},
    {"C-Enter", Char(10)},
    {"Up", Named(KeyName::Up)},
    {"Down", Named(KeyName::Down)},
    {"Left", Named(KeyName::Left)},
    {"Right", Named(KeyName::Right)},
    {"Home", Named(KeyName::Home)},
    {"End", Named(KeyName::End)},
    {"PageUp", Named(KeyName::PageUp)},
    {"PageDown", Named(KeyName::PageDown)},
    {"Insert", Named(KeyName::Insert)},
    {"Delete", Named(KeyName::Delete)},
    {"S-Up", Named(KeyName::Up)},
    {"S-Down", Named(KeyName::Down)},
    {"S-Left", Named(KeyName::Left)},
    {"S-Right", Named(KeyName::Right)},
    {"S-Home", Named(KeyName::Home)},
    {"S-End", Named(KeyName::End)},
    {"S-PageUp", Named(KeyName::PageUp)},
    {"S-PageDown", Named(KeyName::PageDown)},
    {"C-Left", Named(KeyName::CtrlLeft)},
    {"C-Right", Named(KeyName::CtrlRight)},
    {"C-Home", Named(KeyName::CtrlHome)},
    {"C-End", Named(KeyName::CtrlEnd)},
    {"C-PageUp", Named(KeyName::CtrlPageUp)},
    {"C-PageDown", Named(KeyName::CtrlPageDown)},
    {"S-Tab", Named(KeyName::ShiftTab)},
    {"C-Print", Named(KeyName::CtrlPrintScreen)},
    {"Break", Named(KeyName::CtrlBreak)},
    {"C-Break", Named(KeyName::CtrlBreak)},
    {"C-Pause", Named(KeyName::CtrlBreak)},
    // Terminals that speak the VT220 editing keys send Home and End as Find and Select.
    {"Find", Named(KeyName::Home)},
    {"Select", Named(KeyName::End)},
    // The numeric keypad in application mode gives its characters all the same.
    {"KP0", Char('0')},
    {"KP1", Char('1')},
    {"KP2", Char('2')},
    {"KP3", Char('3')},
    {"KP4", Char('4')},
    {"KP5", Char('5')},
    {"KP6", Char('6')},
    {"KP7", Char('7')},
    {"KP8", Char('8')},
    {"KP9", Char('9')},
    {"KPEnter", Char(13)},
    {"KPPlus", Char('+')},
    {"KPMinus", Char('-')},
    {"KPMult", Char('*')},
    {"KPDiv", Char('/')},
    {"KPComma", Char(',')},
    {"KPPeriod", Char('.')},
    {"KPEquals", Char('=')},
};

using KeyTable = std::map<std::string, Key, std::less<>>;

// The named keys, plus the families of names that follow a pattern: Ctrl with a letter, Alt with
// a letter, digit, minus or equals, and the function keys with and without modifiers (terminals
// report a modified F1 to F12 either as S-/C-/M-F1 or as F13 to F63).
KeyTable BuildKeyTable() {
  KeyTable table;
  for (const NamedKey& entry : kNamedKeys) table.emplace(entry.terminalName, entry.key);
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    table.emplace(std::string("C-") + letter, Char(static_cast<std::uint8_t>(letter - 'a' + 1)));
    table.emplace(std::string("M-") + letter, Named(KeyName::AltKey));
    table.emplace(std::string("M-") + static_cast<char>(letter - 'a' + 'A'),
                  Named(KeyName::AltKey));
  }
  for (char digit = '0'; digit <= '9'; ++digit) {
    table.emplace(std::string("M-") + digit, Named(KeyName::AltKey));
  }
  table.emplace("M--", Named(KeyName::AltKey));
  table.emplace("M-=", Named(KeyName::AltKey));
  for (int f = 1; f <= 63; ++f) {
    std::string name = "F" + std::to_string(f);
    table.emplace(name, Named(f <= 12 ? KeyName::FunctionKey : KeyName::ModifiedFunctionKey));
    if (f > 12) continue;
    for (const char* prefix : {"S-", "C-", "M-", "C-S-", "M-S-", "M-C-", "M-C-S-"}) {
      table.emplace(prefix + name, Named(KeyName::ModifiedFunctionKey));
    }
  }
  return table;
}

}  // namespace

std::optional<Key> TranslateTerminalKey(bool isText, const std::string& name) {
  if (isText) {
    std::size_t at = 0;
    char32_t character = name.empty() ? 0 : TakeUtf8(name, at);
    int code = at == name.size() ? PcCodeOfCharacter(character) : -1;
    if (code < 0) return std::nullopt;
    return Char(static_cast<std::uint8_t>(code));
  }
  static const KeyTable table = BuildKeyTable();
  auto found = table.find(name);
  if (found == table.end()) return std::nullopt;
  return found->second;
}
