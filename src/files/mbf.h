// Dates in the directory file are stored as 4-byte Microsoft Binary Format singles, the float
// layout of the old BASIC run-times; this turns them into the host's IEEE 754 singles.
#pragma once

#include <array>
#include <cstdint>

// Four bytes of an MBF single, in file order: mantissa bits 7-0, 15-8, then the sign (bit 7) with
// mantissa bits 22-16, then the biased exponent.
using MbfBytes = std::array<std::uint8_t, 4>;

// Returns the IEEE single with the value of `bytes`, moving the sign and rebasing the exponent
// without touching the mantissa, so the value is exact. Exponent bytes 0 to 2 give +0.0 (the last
// two are below IEEE's normal range). Every input gives a finite value: never an infinity, NaN,
// negative zero or subnormal. Never fails.
float MbfSingleToIeee(const MbfBytes& bytes);
