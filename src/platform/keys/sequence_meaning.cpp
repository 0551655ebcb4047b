// A control sequence's body is an optional private marker (< = > ?), parameters separated by ';'
// (each with ':' sub-parameters in the kitty protocol), intermediate bytes (0x20 to 0x2F) and a
// final byte. Keys carry their modifiers as a parameter one higher than the modifier bits.
#include "platform/keys/sequence_meaning.h"

#include <array>
#include <charconv>
#include <string_view>

namespace {

constexpr int kMostParameters = 4;

struct Body {
  char marker = 0;
  std::array<std::string_view, kMostParameters> parameters{};     // without sub-parameters
  std::array<std::string_view, kMostParameters> subparameters{};  // after the first ':'
  int count = 0;  // parameters given (an empty body has none)
  bool tooMany = false;
  std::string_view intermediates;
  char final = 0;
};

Body SplitBody(std::string_view body) {
  Body split;
  split.final = body.back();
  body.remove_suffix(1);
  if (!body.empty() && body.front() >= '<' && body.front() <= '?') {
    split.marker = body.front();
    body.remove_prefix(1);
  }
  std::size_t intermediates = body.find_first_of(" !\"#$%&'()*+,-./");
  if (intermediates != std::string_view::npos) {
    split.intermediates = body.substr(intermediates);
    body = body.substr(0, intermediates);
  }
  if (body.empty()) return split;
  for (;;) {
    std::size_t end = body.find(';');
    std::string_view parameter = body.substr(0, end);
    if (split.count == kMostParameters) {
      split.tooMany = true;
      break;
    }
    std::size_t colon = parameter.find(':');
    split.parameters[split.count] = parameter.substr(0, colon);
    if (colon != std::string_view::npos) {
      split.subparameters[split.count] = parameter.substr(colon + 1);
    }
    ++split.count;
    if (end == std::string_view::npos) break;
    body.remove_prefix(end + 1);
  }
  return split;
}

// A parameter's number; `fallback` for an empty one, -1 for one that is not a number.
int Number(std::string_view text, int fallback) {
  if (text.empty()) return fallback;
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return -1;
  return value;
}

// The kitty protocol adds the lock keys to the modifiers of every key it encodes: Caps Lock and
// Num Lock change nothing of what the key is.
constexpr int kLockBits = 64 | 128;

// The modifier bits of a modifier parameter ("1" or empty: none) without the lock bits, or -1.
int Modifiers(std::string_view text) {
  int value = Number(text, 1);
  return value >= 1 && value <= 256 ? (value - 1) & ~kLockBits : -1;
}

struct FinalKey {
  char final;
  TerminalKey key;
  char32_t number;  // of a function key
};

// Cursor and editing keys by final byte, the same after CSI and after SS3.
constexpr FinalKey kFinalKeys[] = {
    {'A', TerminalKey::Up, 0},       {'B', TerminalKey::Down, 0},
    {'C', TerminalKey::Right, 0},    {'D', TerminalKey::Left, 0},
    {'H', TerminalKey::Home, 0},     {'F', TerminalKey::End, 0},
    {'E', TerminalKey::Begin, 0},    {'P', TerminalKey::Function, 1},
    {'Q', TerminalKey::Function, 2}, {'R', TerminalKey::Function, 3},
    {'S', TerminalKey::Function, 4},
};

// The keypad in application mode, after SS3. Its operators are the characters they are marked
// with; its digits and point come so only with Num Lock off (with Num Lock on, terminals send the
// digits themselves), and are the cursor and editing keys printed beside them.
constexpr std::string_view kKeypadFinals = "jklmoMXI ";
constexpr std::string_view kKeypadCharacters = "*+,-/\r=\t ";
struct KeypadKey {
  char final;
  TerminalKey key;
};
constexpr KeypadKey kKeypadKeys[] = {
    {'p', TerminalKey::Insert},   {'q', TerminalKey::End},    {'r', TerminalKey::Down},
    {'s', TerminalKey::PageDown}, {'t', TerminalKey::Left},   {'u', TerminalKey::Begin},
    {'v', TerminalKey::Right},    {'w', TerminalKey::Home},   {'x', TerminalKey::Up},
    {'y', TerminalKey::PageUp},   {'n', TerminalKey::Delete},
};

struct NumberedKey {
  int number;
  TerminalKey key;
  char32_t function;
};

// The VT220 editing and function keys, CSI number ~ (rxvt ends them in $, ^ or @ for Shift,
// Ctrl and Ctrl-Shift).
constexpr NumberedKey kNumberedKeys[] = {
    {1, TerminalKey::Home, 0},       {2, TerminalKey::Insert, 0},
    {3, TerminalKey::Delete, 0},     {4, TerminalKey::End, 0},
    {5, TerminalKey::PageUp, 0},     {6, TerminalKey::PageDown, 0},
    {7, TerminalKey::Home, 0},       {8, TerminalKey::End, 0},
    {11, TerminalKey::Function, 1},  {12, TerminalKey::Function, 2},
    {13, TerminalKey::Function, 3},  {14, TerminalKey::Function, 4},
    {15, TerminalKey::Function, 5},  {17, TerminalKey::Function, 6},
    {18, TerminalKey::Function, 7},  {19, TerminalKey::Function, 8},
    {20, TerminalKey::Function, 9},  {21, TerminalKey::Function, 10},
    {23, TerminalKey::Function, 11}, {24, TerminalKey::Function, 12},
    {25, TerminalKey::Function, 13}, {26, TerminalKey::Function, 14},
    {28, TerminalKey::Function, 15}, {29, TerminalKey::Function, 16},
    {31, TerminalKey::Function, 17}, {32, TerminalKey::Function, 18},
    {33, TerminalKey::Function, 19}, {34, TerminalKey::Function, 20},
};

// The kitty protocol's codes for keys that have no character of their own.
struct CodedKey {
  int code;
  TerminalKey key;
  char32_t character;
};
constexpr CodedKey kCodedKeys[] = {
    {27, TerminalKey::Escape, 0},
    {13, TerminalKey::Enter, 0},
    {9, TerminalKey::Tab, 0},
    {127, TerminalKey::Backspace, 0},
    {57361, TerminalKey::PrintScreen, 0},
    {57362, TerminalKey::Pause, 0},
    {57414, TerminalKey::Enter, 0},
    {57417, TerminalKey::Left, 0},
    {57418, TerminalKey::Right, 0},
    {57419, TerminalKey::Up, 0},
    {57420, TerminalKey::Down, 0},
    {57421, TerminalKey::PageUp, 0},
    {57422, TerminalKey::PageDown, 0},
    {57423, TerminalKey::Home, 0},
    {57424, TerminalKey::End, 0},
    {57425, TerminalKey::Insert, 0},
    {57426, TerminalKey::Delete, 0},
    {57427, TerminalKey::Begin, 0},
    {57399, TerminalKey::Character, '0'},
    {57400, TerminalKey::Character, '1'},
    {57401, TerminalKey::Character, '2'},
    {57402, TerminalKey::Character, '3'},
    {57403, TerminalKey::Character, '4'},
    {57404, TerminalKey::Character, '5'},
    {57405, TerminalKey::Character, '6'},
    {57406, TerminalKey::Character, '7'},
    {57407, TerminalKey::Character, '8'},
    {57408, TerminalKey::Character, '9'},
    {57409, TerminalKey::Character, '.'},
    {57410, TerminalKey::Character, '/'},
    {57411, TerminalKey::Character, '*'},
    {57412, TerminalKey::Character, '-'},
    {57413, TerminalKey::Character, '+'},
    {57415, TerminalKey::Character, '='},
    {57416, TerminalKey::Character, ','},
};

// The kitty protocol's codes of F13 to F35.
constexpr int kFunction13 = 57376;
constexpr int kFunction35 = 57398;

SequenceReading Press(TerminalKey key, int modifiers, char32_t character = 0) {
  if (modifiers < 0) return {};
  return {SequenceMeaning::Key, KeyPress{key, modifiers, character}};
}

SequenceReading ReadFinalKey(const Body& body, char final) {
  for (const FinalKey& entry : kFinalKeys) {
    if (entry.final != final) continue;
    // No parameter, or 1 and the modifiers (the kitty protocol sends 1 ; 129 for a key with
    // only Num Lock on); anything else with R is a cursor position report (the kitty protocol
    // sends F3 as CSI 13 ~).
    if (body.count == 0) return Press(entry.key, 0, entry.number);
    int modifiers = body.count == 2 ? Modifiers(body.parameters[1]) : -1;
    if (Number(body.parameters[0], 1) == 1 && modifiers >= 0 && (final != 'R' || modifiers > 0)) {
      return Press(entry.key, modifiers, entry.number);
    }
    return {final == 'R' ? SequenceMeaning::Answer : SequenceMeaning::Unknown, {}};
  }
  return {};
}

SequenceReading ReadNumberedKey(const Body& body, int modifiers) {
  int number = Number(body.parameters[0], -1);
  if (number == 27 && body.count == 3 && body.intermediates.empty()) {
    // xterm's modifyOtherKeys: CSI 27 ; modifiers ; character ~
    int character = Number(body.parameters[2], -1);
    if (character < 0 || character > 0x10FFFF) return {};
    for (const CodedKey& coded : kCodedKeys) {
      if (coded.code == character) return Press(coded.key, modifiers, coded.character);
    }
    return Press(TerminalKey::Character, modifiers, static_cast<char32_t>(character));
  }
  if (body.count > 2) return {};
  for (const NumberedKey& entry : kNumberedKeys) {
    if (entry.number == number) return Press(entry.key, modifiers, entry.function);
  }
  return {};
}

SequenceReading ReadKittyKey(const Body& body) {
  std::string_view event = body.subparameters[1];
  if (event == "3") return {SequenceMeaning::Ignored, {}};  // a key let go
  int code = Number(body.parameters[0], -1);
  int modifiers = Modifiers(body.parameters[1]);
  if (code < 0 || code > 0x10FFFF) return {};
  for (const CodedKey& coded : kCodedKeys) {
    if (coded.code == code) return Press(coded.key, modifiers, coded.character);
  }
  if (code >= kFunction13 && code <= kFunction35) {
    return Press(TerminalKey::Function, modifiers, static_cast<char32_t>(code - kFunction13 + 13));
  }
  // The other codes from 57344 up are keys of the private use area with no meaning for the PC
  // keyboard (the lock keys, media keys, the modifiers alone).
  if (code >= 57344 && code <= 63743) return {};
  return Press(TerminalKey::Character, modifiers, static_cast<char32_t>(code));
}

SequenceReading ReadControlSequence(const Body& body) {
  if (body.marker != 0 || body.tooMany) {
    // Mouse reports carry '<'; answers carry '?' or '>' (device attributes, modes, keyboards).
    return {body.marker == '<' ? SequenceMeaning::Ignored : SequenceMeaning::Answer, {}};
  }
  if (!body.intermediates.empty()) {
    return {body.final == 'y' ? SequenceMeaning::Answer : SequenceMeaning::Unknown, {}};
  }
  switch (body.final) {
    case '~':
      return ReadNumberedKey(body, Modifiers(body.parameters[1]));
    case '$':  // the decoder ends a sequence at '$' only after a single number
      return ReadNumberedKey(body, kShift);
    case '^':
      return body.count == 1 ? ReadNumberedKey(body, kCtrl) : SequenceReading{};
    case '@':
      return body.count == 1 ? ReadNumberedKey(body, kCtrl | kShift) : SequenceReading{};
    case 'u':
      return ReadKittyKey(body);
    case 'Z':
      if (body.count <= 1) return Press(TerminalKey::Tab, kShift);
      return Press(TerminalKey::Tab, Modifiers(body.parameters[1]) | kShift);
    case 'c':
    case 'n':
    case 't':
      return {SequenceMeaning::Answer, {}};
    case 'M':
      return {SequenceMeaning::Ignored, {}};
    default:
      return ReadFinalKey(body, body.final);
  }
}

// SS3 keys: an optional modifier number before the final (ESC O 5 P, as Konsole sends it).
SequenceReading ReadSingleShift(std::string_view body) {
  char final = body.back();
  int modifiers = Modifiers(body.substr(0, body.size() - 1));
  std::size_t keypad = kKeypadFinals.find(final);
  if (keypad != std::string_view::npos) {
    char character = kKeypadCharacters[keypad];
    if (character == '\r') return Press(TerminalKey::Enter, modifiers);
    if (character == '\t') return Press(TerminalKey::Tab, modifiers);
    return Press(TerminalKey::Character, modifiers, static_cast<char32_t>(character));
  }
  for (const KeypadKey& entry : kKeypadKeys) {
    if (entry.final == final) return Press(entry.key, modifiers);
  }
  for (const FinalKey& entry : kFinalKeys) {
    if (entry.final == final) return Press(entry.key, modifiers, entry.number);
  }
  return {};
}

}  // namespace

SequenceReading ReadSequenceForm(char introducer, std::string_view body) {
  if (body.empty()) return {};
  if (introducer == 'O') return ReadSingleShift(body);
  return ReadControlSequence(SplitBody(body));
}
