#include "files/mbf.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

std::uint32_t BitsOf(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

using IeeeSingleBytes = std::array<std::uint8_t, 4>;

// The IEEE bytes least significant first, as a little-endian file dump would show them.
IeeeSingleBytes IeeeBytes(float value) {
  std::uint32_t bits = BitsOf(value);
  return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
          static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

struct WorkedExample {
  MbfBytes mbf;
  IeeeSingleBytes ieee;
  double value;
};

}  // namespace

TEST(MbfSingleToIeee, WorkedExamples) {
  const WorkedExample kExamples[] = {
      {{0x00, 0x00, 0x00, 0x81}, {0x00, 0x00, 0x80, 0x3F}, 1.0},
      {{0x00, 0x00, 0x80, 0x81}, {0x00, 0x00, 0x80, 0xBF}, -1.0},
      {{0x00, 0x00, 0x00, 0x80}, {0x00, 0x00, 0x00, 0x3F}, 0.5},
      {{0x00, 0x00, 0x20, 0x84}, {0x00, 0x00, 0x20, 0x41}, 10.0},
      {{0x00, 0x00, 0xA0, 0x82}, {0x00, 0x00, 0x20, 0xC0}, -2.5},
      {{0x00, 0x00, 0x48, 0x87}, {0x00, 0x00, 0xC8, 0x42}, 100.0},
      {{0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00}, 0.0},
      {{0x00, 0x00, 0x80, 0x01}, {0x00, 0x00, 0x00, 0x00}, 0.0},
      {{0xFF, 0xFF, 0xFF, 0x02}, {0x00, 0x00, 0x00, 0x00}, 0.0},
      {{0x00, 0x00, 0x00, 0x03}, {0x00, 0x00, 0x80, 0x00}, std::ldexp(1.0, -126)},
      {{0xFF, 0xFF, 0x7F, 0xFF},
       {0xFF, 0xFF, 0xFF, 0x7E},
       std::ldexp(2.0 - std::ldexp(1.0, -23), 126)},
      {{0xFF, 0xFF, 0xFF, 0xFF},
       {0xFF, 0xFF, 0xFF, 0xFE},
       -std::ldexp(2.0 - std::ldexp(1.0, -23), 126)},
      // Bytes 0 and 1 pass over as they are.
      {{0x34, 0x12, 0x00, 0x81}, {0x34, 0x12, 0x80, 0x3F}, 1.0 + 0x1234 / 8388608.0},
  };
  for (const WorkedExample& example : kExamples) {
    float value = MbfSingleToIeee(example.mbf);
    SCOPED_TRACE(testing::Message()
                 << "MBF exponent byte " << int{example.mbf[3]} << ", value " << example.value);
    EXPECT_EQ(IeeeBytes(value), example.ieee);
    EXPECT_EQ(static_cast<double>(value), example.value);
  }
}

TEST(MbfSingleToIeee, LowExponentsFlushToPositiveZero) {
  for (std::uint8_t exponent : {0, 1, 2}) {
    for (MbfBytes rest :
         {MbfBytes{0, 0, 0x80, 0}, MbfBytes{0xFF, 0xFF, 0xFF, 0}, MbfBytes{0x01, 0x00, 0x00, 0}}) {
      rest[3] = exponent;
      EXPECT_EQ(BitsOf(MbfSingleToIeee(rest)), 0u) << "exponent byte " << int{exponent};
    }
  }
}

// Every exponent byte and both signs, with the edge mantissas and a fixed random sample of others,
// against the value the MBF layout defines: (-1)^s (1 + m / 2^23) 2^(e - 129) for e >= 3 and +0.0
// below. That value is a normal float for every e >= 3, so matching it exactly also rules out
// infinities, NaNs, subnormals and negative zeros. bench/mbf_exhaustive.cpp runs all 2^32 inputs.
TEST(MbfSingleToIeee, EveryExponentGivesTheExactValue) {
  std::vector<std::uint32_t> mantissas = {0, 0x7FFFFF, 0x7FFFFE, 0x000001};
  for (int bit = 1; bit < 23; ++bit) mantissas.push_back(1u << bit);
  std::mt19937 random(1985);
  for (int i = 0; i < 2000; ++i) mantissas.push_back(random() & 0x7FFFFF);
  for (unsigned exponent = 0; exponent < 256; ++exponent) {
    double unit = std::ldexp(1.0, static_cast<int>(exponent) - 129 - 23);
    for (std::uint32_t sign : {0u, 1u}) {
      int mismatches = 0;
      for (std::uint32_t mantissa : mantissas) {
        MbfBytes input{static_cast<std::uint8_t>(mantissa),
                       static_cast<std::uint8_t>(mantissa >> 8),
                       static_cast<std::uint8_t>(sign << 7 | mantissa >> 16),
                       static_cast<std::uint8_t>(exponent)};
        float got = MbfSingleToIeee(input);
        double magnitude = static_cast<double>((1u << 23) + mantissa) * unit;
        bool good = exponent >= 3 ? static_cast<double>(got) == (sign ? -magnitude : magnitude)
                                  : BitsOf(got) == 0;
        if (!good && ++mismatches <= 3) {
          ADD_FAILURE() << "exponent byte " << exponent << ", sign " << sign << ", mantissa 0x"
                        << std::hex << mantissa << " gave " << got;
        }
      }
    }
  }
}
