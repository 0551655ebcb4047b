// Where a control sequence, a single shift or a string that a terminal sends ends, by its shape
// alone (what it means is read elsewhere): the first step of the key decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Complete; not ended yet (more bytes may end it); broken off by a byte that belongs to none; or
// longer than any key or answer.
enum class Shape : std::uint8_t { Complete, Incomplete, Broken, Overlong };
struct Extent {
  Shape shape;
  std::size_t length;  // Complete: the bytes it takes; Broken: those before the byte that broke it
};

// Each measures `s` from `from`, the byte behind the sequence's introducer.
Extent MeasureControlSequence(std::string_view s, std::size_t from);
Extent MeasureSingleShift(std::string_view s, std::size_t from);
Extent MeasureString(std::string_view s, std::size_t from, bool utf8);

// Whether the Escape's second byte `introducer` begins a string.
bool StartsString(char introducer);

// The introducer of the one-byte C1 form `byte` (0x9B: '['), or 0.
char IntroducerOfC1(unsigned char byte);
