#include "files/mbf.h"

#include <cstring>

float MbfSingleToIeee(const MbfBytes& bytes) {
  // MBF biases the exponent by 129 for a 1.m mantissa, IEEE by 127, so the IEEE exponent is two
  // lower. MBF exponents 1 and 2 would land on IEEE 0 (subnormal) or below; they are flushed to
  // zero together with the MBF zero, exponent 0.
  std::uint32_t mbfExponent = bytes[3];
  if (mbfExponent <= 2) return 0.0f;
  std::uint32_t ieeeExponent = mbfExponent - 2;
  std::uint32_t sign = bytes[2] >> 7;
  std::uint32_t mantissa = (std::uint32_t{bytes[2]} & 0x7F) << 16 | std::uint32_t{bytes[1]} << 8 |
                           std::uint32_t{bytes[0]};
  std::uint32_t bits = sign << 31 | ieeeExponent << 23 | mantissa;
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
