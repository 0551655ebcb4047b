// terminfo names the plain keys by capabilities of their own (kcuu1, khome, kf1 ...) and the
// modified ones by extended names: the key's base name and a digit for the modifiers, one more
// than the modifier bits (kUP5 is Ctrl-Up, kDC3 Alt-Delete), the base name alone for Shift.
#include "platform/keys/terminfo_keys.h"

// unibilium's header declares its functions without C linkage.
extern "C" {
#include <unibilium.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

struct CapabilityKey {
  const char* name;
  TerminalKey key;
  int modifiers;
};

// clang-format off
constexpr CapabilityKey kCapabilityKeys[] = {
    {"kcuu1", TerminalKey::Up, 0},        {"kcud1", TerminalKey::Down, 0},
    {"kcub1", TerminalKey::Left, 0},      {"kcuf1", TerminalKey::Right, 0},
    {"khome", TerminalKey::Home, 0},      {"kend", TerminalKey::End, 0},
    {"kpp", TerminalKey::PageUp, 0},      {"knp", TerminalKey::PageDown, 0},
    {"kich1", TerminalKey::Insert, 0},    {"kdch1", TerminalKey::Delete, 0},
    {"kcbt", TerminalKey::Tab, kShift},   {"kent", TerminalKey::Enter, 0},
    {"kb2", TerminalKey::Begin, 0},       {"kbeg", TerminalKey::Begin, 0},
    // The VT220 keypad's Find and Select stand where the PC has Home and End.
    {"kfnd", TerminalKey::Home, 0},       {"kslt", TerminalKey::End, 0},
    {"kri", TerminalKey::Up, kShift},     {"kind", TerminalKey::Down, kShift},
};

// The base names of modified keys; the standard capabilities kLFT, kDC ... are Shift with them.
constexpr CapabilityKey kModifiedKeys[] = {
    {"kUP", TerminalKey::Up, 0},          {"kDN", TerminalKey::Down, 0},
    {"kLFT", TerminalKey::Left, 0},       {"kRIT", TerminalKey::Right, 0},
    {"kHOM", TerminalKey::Home, 0},       {"kEND", TerminalKey::End, 0},
    {"kPRV", TerminalKey::PageUp, 0},     {"kNXT", TerminalKey::PageDown, 0},
    {"kIC", TerminalKey::Insert, 0},      {"kDC", TerminalKey::Delete, 0},
    {"kFND", TerminalKey::Home, 0},       {"kSLT", TerminalKey::End, 0},
};
// clang-format on

// The key a capability name stands for, if the program can tell it apart.
bool KeyOfCapability(std::string_view name, KeyPress& press) {
  for (const CapabilityKey& entry : kCapabilityKeys) {
    if (name == entry.name) {
      press = {entry.key, entry.modifiers, 0};
      return true;
    }
  }
  if (name.size() >= 3 && name.substr(0, 2) == "kf" &&
      name.find_first_not_of("0123456789", 2) == std::string_view::npos && name[2] != '0') {
    int number = std::atoi(std::string(name.substr(2)).c_str());
    if (number > 63) return false;
    press = {TerminalKey::Function, 0, static_cast<char32_t>(number)};
    return true;
  }
  for (const CapabilityKey& entry : kModifiedKeys) {
    std::size_t length = std::strlen(entry.name);
    if (name.substr(0, length) != entry.name) continue;
    std::string_view digit = name.substr(length);
    if (digit.empty()) {
      press = {entry.key, kShift, 0};
      return true;
    }
    if (digit.size() == 1 && digit[0] >= '2' && digit[0] <= '8') {
      press = {entry.key, digit[0] - '1', 0};
      return true;
    }
    return false;
  }
  return false;
}

void Take(std::vector<KeySequence>& sequences, const char* name, const char* value) {
  KeyPress press;
  // Every key capability's name starts with k; the other capabilities need no closer look.
  if (name == nullptr || name[0] != 'k' || value == nullptr || value[0] != '\x1b' ||
      value[1] == '\0') {
    return;
  }
  if (KeyOfCapability(name, press)) sequences.push_back({value, press});
}

}  // namespace

std::vector<KeySequence> TerminfoKeySequences(const char* term) {
  unibi_term* entry = term != nullptr && term[0] != '\0' ? unibi_from_term(term) : nullptr;
  if (entry == nullptr) return {};
  std::vector<KeySequence> sequences = TerminfoKeySequences(entry);
  unibi_destroy(entry);
  return sequences;
}

std::vector<KeySequence> TerminfoKeySequences(const unibi_term* entry) {
  std::vector<KeySequence> sequences;
  for (int i = unibi_string_begin_ + 1; i < unibi_string_end_; ++i) {
    auto capability = static_cast<enum unibi_string>(i);
    Take(sequences, unibi_short_name_str(capability), unibi_get_str(entry, capability));
  }
  for (std::size_t i = 0; i < unibi_count_ext_str(entry); ++i) {
    Take(sequences, unibi_get_ext_str_name(entry, i), unibi_get_ext_str(entry, i));
  }
  // Sorted for the decoder's prefix search; where an entry names the same bytes twice, the first
  // (the standard capability) counts.
  std::stable_sort(sequences.begin(), sequences.end(),
                   [](const KeySequence& a, const KeySequence& b) { return a.bytes < b.bytes; });
  sequences.erase(
      std::unique(sequences.begin(), sequences.end(),
                  [](const KeySequence& a, const KeySequence& b) { return a.bytes == b.bytes; }),
      sequences.end());
  return sequences;
}
