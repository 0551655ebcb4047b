// The string operations from which the program builds its texts. Strings are byte strings of
// PC character set bytes; letter case counts everywhere. Each operation returns a new value and
// leaves its arguments alone; the ones that can fail raise error 5 ("Illegal function call")
// before producing anything.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "errors/error_stop.h"

// The longest string the program can hold.
inline constexpr std::size_t kMaxStringLength = 32767;

// Returns `text` without the bytes 32 at its start; no other byte counts as a blank. Never fails.
std::string StripLeadingBlanks(std::string_view text);

// Returns the one-byte string holding `code`. Raises error 5 for a code outside 0 to 255.
std::string CharFromCode(int code);

// Returns the first byte of `text` as 0 to 255. Raises error 5 for the empty string.
int FirstCharCode(std::string_view text);

// True when both strings have the same length and the same bytes. Never fails.
bool StringsEqual(std::string_view a, std::string_view b);

// Returns `count` copies of the first byte of `text`; a count of 0 gives the empty string. Raises
// error 5 for a negative count, a count above kMaxStringLength, or an empty `text`.
std::string RepeatChar(int count, std::string_view text);

// Returns the first `count` bytes of `text`, or all of it when it is shorter. Raises error 5 for
// a negative count.
std::string LeftPart(std::string_view text, int count);

// Returns `first` followed by `second`. Raises error 5 when the result would be longer than
// kMaxStringLength, at the call site `site`.
std::string Concat(std::string_view first, std::string_view second,
                   CallSite site = CallSite::current());
