// The text that a number becomes wherever the program shows or writes it: a sign position ("-"
// for a negative value, a blank otherwise) followed by the digits, with no trailing blank.
#pragma once

#include <cstdint>
#include <string>

// Returns the free-format text of a single-precision value: at most 7 significant digits, whole
// numbers up to 9999999 in full, a fraction as ".0025" with no leading zero, and the exponent form
// ("1E+07", "1.5E-07") from 10000000 up and for fractions that would need more than 7 places after
// the point. Either zero gives " 0". Expects a finite value; never fails.
std::string FormatSingle(float value);

// Returns the sign position followed by the decimal digits of `value`: " 0", " 255", "-32768".
// Never fails.
std::string FormatInteger(std::int16_t value);

// Returns the file number byte as its bare decimal digits, "0" to "255", with nothing before or
// after them. Never fails.
std::string FileNumberText(std::uint8_t fileNumber);
