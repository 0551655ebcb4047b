#include "values/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct SingleCase {
  float value;
  const char* text;
};

const SingleCase kSingleCases[] = {
    {0.0f, " 0"},
    {-0.0f, " 0"},
    {1.0f, " 1"},
    {-1.0f, "-1"},
    {0.5f, " .5"},
    {-0.5f, "-.5"},
    {0.15f, " .15"},
    {0.01f, " .01"},  // the single lies just below 0.01 and rounds up to it
    {2.0f / 3.0f, " .6666667"},
    {123.4567f, " 123.4567"},
    {1234.5678f, " 1234.568"},
    {1234567.5f, " 1234568"},
    {850102.0f, " 850102"},
    {1050102.0f, " 1050102"},
    {9999999.0f, " 9999999"},
    {10000000.0f, " 1E+07"},
    {12345678.0f, " 1.234568E+07"},
    {0.0000001f, " .0000001"},
    {0.00000015f, " 1.5E-07"},
    {0.0001234f, " .0001234"},
    {0.00012345f, " 1.2345E-04"},
    {-0.0025f, "-.0025"},
    {FLT_MAX, " 3.402823E+38"},
    // An exact midpoint at the eighth digit rounds up, never to even.
    {4194304.5f, " 4194305"},
    {123456.25f, " 123456.3"},
    // Seven nines that carry become one digit, which can move the text out of the exponent form
    // (9.99999975E-06) or into it (9.99999968E+37).
    {9.9999996e-6f, " .00001"},
    {9.9999996e37f, " 1E+38"},
    {-1e-45f, "-1.401298E-45"},  // the smallest subnormal
    {FLT_MIN, " 1.175494E-38"},
    {100.0f, " 100"},
    {0.000001f, " .000001"},
    // 2^-23 = 1.1920928955078125E-07 is a midpoint at the sixteenth digit; either way of breaking
    // that tie gives the same seven digits.
    {0x1p-23f, " 1.192093E-07"},
};

}  // namespace

TEST(FormatSingle, KnownTexts) {
  for (const SingleCase& c : kSingleCases) {
    EXPECT_EQ(FormatSingle(c.value), c.text) << "value " << static_cast<double>(c.value);
  }
}

TEST(FormatInteger, SignPositionThenDigits) {
  const std::pair<std::int16_t, const char*> kCases[] = {
      {0, " 0"},  {1, " 1"},         {7, " 7"},          {255, " 255"},
      {-1, "-1"}, {32767, " 32767"}, {-32768, "-32768"},
  };
  for (const auto& [value, text] : kCases) EXPECT_EQ(FormatInteger(value), text);
}

TEST(FileNumberText, BareDigits) {
  EXPECT_EQ(FileNumberText(0), "0");
  EXPECT_EQ(FileNumberText(7), "7");
  EXPECT_EQ(FileNumberText(255), "255");
}

// A reference that shares nothing with printf: the exact decimal value of the float from
// big-number arithmetic, rounded in the two steps by plain digit-string work, and the form chosen
// by counting the digits before and after the point.
namespace {

constexpr std::uint64_t kLimbBase = 1000000000;

// A whole number in base 10^9, least significant limb first.
using BigWhole = std::vector<std::uint32_t>;

void MultiplySmall(BigWhole& number, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : number) {
    std::uint64_t product = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(product % kLimbBase);
    carry = product / kLimbBase;
  }
  for (; carry != 0; carry /= kLimbBase)
    number.push_back(static_cast<std::uint32_t>(carry % kLimbBase));
}

std::string DigitsOf(const BigWhole& number) {
  std::string digits;
  for (std::uint32_t limb : number) {  // least significant first, reversed at the end
    for (int i = 0; i < 9; ++i, limb /= 10) digits += static_cast<char>('0' + limb % 10);
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return {digits.rbegin(), digits.rend()};
}

// digits (no leading zeros) times ten to `power`.
struct Decimal {
  std::string digits;
  int power;
};

// A positive finite float is w * 2^b with a whole w; for b < 0 that is w * 5^-b / 10^-b.
Decimal ExactDecimal(float magnitude) {
  std::uint32_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  int biased = static_cast<int>(bits >> 23 & 0xFF);
  std::uint32_t whole = biased == 0 ? (bits & 0x7FFFFF) : (bits & 0x7FFFFF) | 0x800000;
  int binaryPower = (biased == 0 ? 1 : biased) - 150;
  BigWhole number{whole};
  for (int i = 0; i < std::abs(binaryPower); ++i) MultiplySmall(number, binaryPower > 0 ? 2 : 5);
  return {DigitsOf(number), binaryPower > 0 ? 0 : binaryPower};
}

// Rounds to exactly `keep` significant digits (padding with zeros): half up, or half to even.
Decimal RoundToDigits(Decimal decimal, std::size_t keep, bool halfToEven) {
  std::string& digits = decimal.digits;
  if (digits.size() <= keep) {
    decimal.power -= static_cast<int>(keep - digits.size());
    digits.append(keep - digits.size(), '0');
    return decimal;
  }
  char next = digits[keep];
  bool restZero = digits.find_first_not_of('0', keep + 1) == std::string::npos;
  bool up = halfToEven ? next > '5' || (next == '5' && (!restZero || (digits[keep - 1] - '0') % 2))
                       : next >= '5';
  decimal.power += static_cast<int>(digits.size() - keep);
  digits.resize(keep);
  if (up) {
    std::size_t i = keep;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits = "1" + std::string(keep - 1, '0');
      ++decimal.power;
    } else {
      ++digits[i - 1];
    }
  }
  return decimal;
}

std::string ReferenceText(float value) {
  if (value == 0.0f) return " 0";
  // A tie at the sixteenth digit does happen (2^-23), but it cannot reach the eighth digit, so
  // the way it is broken does not matter.
  Decimal shown = RoundToDigits(RoundToDigits(ExactDecimal(std::fabs(value)), 16, true), 7, false);
  while (shown.digits.size() > 1 && shown.digits.back() == '0') {
    shown.digits.pop_back();
    ++shown.power;
  }
  const std::string& d = shown.digits;
  int n = static_cast<int>(d.size());
  int places = std::max(-shown.power, 0);
  std::string body;
  if (std::max(n + shown.power, 0) > 7 || places > 7) {
    int power = shown.power + n - 1;
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%02d", power < 0 ? '-' : '+', std::abs(power));
    body = d.substr(0, 1) + (n > 1 ? "." + d.substr(1) : "") + tail;
  } else if (places == 0) {
    body = d + std::string(static_cast<std::size_t>(shown.power), '0');
  } else {
    std::string padded = std::string(static_cast<std::size_t>(std::max(places - n, 0)), '0') + d;
    std::size_t point = padded.size() - static_cast<std::size_t>(places);
    body = padded.substr(0, point) + "." + padded.substr(point);
  }
  return (value < 0.0f ? "-" : " ") + body;
}

float FromBits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Checks every value against the reference and reports the first few that differ.
void ExpectReferenceTexts(const std::vector<float>& values) {
  int mismatches = 0;
  for (float value : values) {
    std::string got = FormatSingle(value);
    std::string want = ReferenceText(value);
    if (got == want) continue;
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (++mismatches <= 10) {
      ADD_FAILURE() << std::hex << "bits " << bits << ": got \"" << got << "\", want \"" << want
                    << '"';
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Powers of ten, 7-digit midpoints and the ends of the float range, each with two neighbours on
// either side, in both signs.
std::vector<float> BoundaryValues() {
  std::vector<float> centres = {9999999.5f, 1234567.5f, 4194304.5f,   8388607.5f, 16777215.0f,
                                FLT_MIN,    FLT_MAX,    FLT_TRUE_MIN, 0x1p-23f};
  const char* kMidpoints[] = {"1.0000005", "1.2345675", "4.4444445",
                              "5.0000005", "9.9999985", "9.9999995"};
  for (int power = -45; power <= 38; ++power) {
    std::string tenth = "e" + std::to_string(power);
    centres.push_back(std::strtof(("1" + tenth).c_str(), nullptr));
    for (const char* midpoint : kMidpoints) {
      centres.push_back(std::strtof((midpoint + tenth).c_str(), nullptr));
    }
  }
  std::vector<float> values;
  for (float centre : centres) {
    float down = centre, up = centre;
    for (int step = 0; step < 2; ++step) {
      down = std::nextafter(down, 0.0f);
      up = std::nextafter(up, INFINITY);
    }
    for (float value = down; value <= up && std::isfinite(value);
         value = std::nextafter(value, INFINITY)) {
      values.push_back(value);
      values.push_back(-value);
    }
  }
  return values;
}

}  // namespace

TEST(FormatSingle, ReferenceAgreesWithKnownTexts) {
  for (const SingleCase& c : kSingleCases) EXPECT_EQ(ReferenceText(c.value), c.text);
}

TEST(FormatSingle, MatchesReferenceAtBoundaries) {
  ExpectReferenceTexts(BoundaryValues());
}

TEST(FormatSingle, MatchesReferenceForRandomBitPatterns) {
  std::mt19937 random(20240611);
  std::vector<float> values;
  while (values.size() < 300000) {
    std::uint32_t bits = static_cast<std::uint32_t>(random());
    if ((bits >> 23 & 0xFF) != 0xFF) values.push_back(FromBits(bits));
  }
  ExpectReferenceTexts(values);
}
