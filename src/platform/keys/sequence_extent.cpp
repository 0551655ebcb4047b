#include "platform/keys/sequence_extent.h"

namespace {

constexpr unsigned char kEscape = 0x1B;
// Keys and answers stay far below these (a tab stop report of a terminal 500 columns wide fits);
// longer ones are given up on.
constexpr std::size_t kLongestSequence = 64;
constexpr std::size_t kLongestString = 2048;

}  // namespace

// CSI: parameter and intermediate bytes up to one final byte.
Extent MeasureControlSequence(std::string_view s, std::size_t from) {
  // A mouse report in the old form: CSI M and three bytes of any value.
  if (s.size() > from && s[from] == 'M') {
    return s.size() >= from + 4 ? Extent{Shape::Complete, from + 4} : Extent{Shape::Incomplete, 0};
  }
  for (std::size_t i = from; i < s.size(); ++i) {
    auto byte = static_cast<unsigned char>(s[i]);
    if (byte >= 0x40 && byte <= 0x7E) return {Shape::Complete, i + 1};
    if (byte < 0x20 || byte > 0x3F) return {Shape::Broken, i};
    // rxvt ends its Shift forms with '$' after a single number: CSI 23 $.
    bool number = i > from && s.substr(from, i - from).find_first_not_of("0123456789") ==
                                  std::string_view::npos;
    if (byte == '$' && number) return {Shape::Complete, i + 1};
    if (i >= kLongestSequence) return {Shape::Overlong, i + 1};
  }
  return {Shape::Incomplete, 0};
}

// SS3: a modifier number (ESC O 5 P) and one final byte.
Extent MeasureSingleShift(std::string_view s, std::size_t from) {
  for (std::size_t i = from; i < s.size(); ++i) {
    auto byte = static_cast<unsigned char>(s[i]);
    if (byte >= '0' && byte <= ';' && i < from + 3) continue;
    if (byte >= 0x20 && byte <= 0x7E) return {Shape::Complete, i + 1};
    return {Shape::Broken, i};
  }
  return {Shape::Incomplete, 0};
}

// A string (DCS, OSC, SOS, PM, APC): up to ST (ESC \\, or the one byte 0x9C where the terminal does
// not speak UTF-8) or BEL.
Extent MeasureString(std::string_view s, std::size_t from, bool utf8) {
  for (std::size_t i = from; i < s.size() && i < kLongestString; ++i) {
    auto byte = static_cast<unsigned char>(s[i]);
    if (byte == 0x07 || (!utf8 && byte == 0x9C)) return {Shape::Complete, i + 1};
    if (byte == kEscape) {
      if (i + 1 == s.size()) return {Shape::Incomplete, 0};
      return s[i + 1] == '\\' ? Extent{Shape::Complete, i + 2} : Extent{Shape::Broken, i};
    }
    if (byte < 0x20 || byte == 0x7F) return {Shape::Broken, i};
  }
  return s.size() >= kLongestString ? Extent{Shape::Broken, from} : Extent{Shape::Incomplete, 0};
}

bool StartsString(char introducer) {
  return introducer == 'P' || introducer == ']' || introducer == 'X' || introducer == '^' ||
         introducer == '_';
}

// The one-byte forms of the introducers, which a terminal that does not speak UTF-8 may send.
char IntroducerOfC1(unsigned char byte) {
  switch (byte) {
    case 0x9B:
      return '[';
    case 0x8F:
      return 'O';
    case 0x90:
      return 'P';
    case 0x9D:
      return ']';
    case 0x98:
      return 'X';
    case 0x9E:
      return '^';
    case 0x9F:
      return '_';
    default:
      return 0;
  }
}
