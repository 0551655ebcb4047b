#include "values/number_text.h"

#include <charconv>
#include <cstdio>

namespace {

constexpr int kShownDigits = 7;

// A magnitude as n digits, read as a whole number, times ten to `exponent`; no trailing zeros.
struct ShownDigits {
  char digits[kShownDigits];
  int count;
  int exponent;
};

// The digits of `magnitude` (positive, finite) as the program shows them: first correctly rounded
// to 16 significant digits, then that digit string rounded half up to 7 by its eighth digit.
// That is how the shown digits are defined. (No single lies so close below a 7-digit midpoint that
// the 16-digit step reaches it, so for singles this equals rounding the exact value half up at the
// eighth digit; an exact midpoint such as 4194304.5 rounds up, not to even as printf would.)
ShownDigits RoundToShownDigits(float magnitude) {
  // A double holds every float exactly, and glibc's printf rounds its expansion correctly.
  // "%.15e" gives d.ddddddddddddddde+XX: 16 significant digits and the power of the first.
  char text[32] = {};
  std::snprintf(text, sizeof text, "%.15e", static_cast<double>(magnitude));
  const char* powerText = text + 18;  // after "d." and 15 digits and "e"
  bool negativePower = *powerText == '-';
  int power = 0;
  std::from_chars(powerText + 1, text + sizeof text, power);
  if (negativePower) power = -power;

  ShownDigits shown{};
  shown.digits[0] = text[0];
  for (int i = 1; i < kShownDigits; ++i) shown.digits[i] = text[i + 1];
  if (text[kShownDigits + 1] >= '5') {
    int i = kShownDigits - 1;
    while (i >= 0 && shown.digits[i] == '9') shown.digits[i--] = '0';
    if (i >= 0) {
      ++shown.digits[i];
    } else {
      shown.digits[0] = '1';  // 9999999 carried over: one digit more in front
      ++power;
    }
  }
  shown.count = kShownDigits;
  while (shown.count > 1 && shown.digits[shown.count - 1] == '0') --shown.count;
  shown.exponent = power - (shown.count - 1);
  return shown;
}

// d1[.d2...dn]E+PP, with a third digit of the power only when it reaches 100.
void AppendExponentForm(const ShownDigits& shown, std::string& text) {
  text += shown.digits[0];
  if (shown.count > 1) {
    text += '.';
    text.append(shown.digits + 1, shown.count - 1);
  }
  int power = shown.exponent + shown.count - 1;
  text += 'E';
  text += power < 0 ? '-' : '+';
  if (power < 0) power = -power;
  if (power >= 100) text += static_cast<char>('0' + power / 100);
  text += static_cast<char>('0' + power / 10 % 10);
  text += static_cast<char>('0' + power % 10);
}

// The digits with the point where it belongs: ".0025", "850100", "123.4567".
void AppendPositionalForm(const ShownDigits& shown, std::string& text) {
  int beforePoint = shown.count + shown.exponent;
  if (beforePoint <= 0) {
    text += '.';
    text.append(static_cast<std::size_t>(-beforePoint), '0');
    text.append(shown.digits, shown.count);
  } else if (shown.exponent >= 0) {
    text.append(shown.digits, shown.count);
    text.append(static_cast<std::size_t>(shown.exponent), '0');
  } else {
    text.append(shown.digits, beforePoint);
    text += '.';
    text.append(shown.digits + beforePoint, shown.count - beforePoint);
  }
}

// The sign position and the decimal digits of `magnitude`, built in place and made a string once.
std::string SignedDigits(char sign, std::int32_t magnitude) {
  char text[12] = {sign};
  return std::string(text, std::to_chars(text + 1, text + sizeof text, magnitude).ptr);
}

}  // namespace

std::string FormatSingle(float value) {
  if (value == 0.0f) return " 0";
  char sign = value < 0.0f ? '-' : ' ';
  float magnitude = value < 0.0f ? -value : value;
  if (magnitude < 1e7f) {
    // A whole number of at most 7 digits is shown as it is, with no rounding to do: the common
    // case of record numbers and dates, without the long way through 16 digits. Below 10^7 the
    // cut-off whole part comes back exactly, so it equals the magnitude only for a whole number.
    auto whole = static_cast<std::int32_t>(magnitude);
    if (static_cast<float>(whole) == magnitude) return SignedDigits(sign, whole);
  }
  std::string text(1, sign);
  ShownDigits shown = RoundToShownDigits(magnitude);
  if (shown.exponent > kShownDigits || shown.exponent < -kShownDigits ||
      shown.count + shown.exponent > kShownDigits) {
    AppendExponentForm(shown, text);
  } else {
    AppendPositionalForm(shown, text);
  }
  return text;
}

std::string FormatInteger(std::int16_t value) {
  return SignedDigits(value < 0 ? '-' : ' ', value < 0 ? -int{value} : int{value});
}

std::string FileNumberText(std::uint8_t fileNumber) {
  // FormatInteger's digits without its sign's blank: the digits alone.
  char digits[3];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, fileNumber).ptr);
}
