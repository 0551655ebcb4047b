// The PC character set: the glyph each of the 256 cell codes shows, and the way back from a typed
// Unicode character to its code.
#pragma once

#include <cstdint>

// The UTF-8 text of the glyph of `code`: one character, never empty. Codes 0, 32 and 255 give a
// blank; codes 1 to 31 and 127 give their picture (smileys, suits, arrows), not a control.
const char* GlyphUtf8(std::uint8_t code);

// A one-character printable ASCII stand-in for the glyph of `code`, for terminals without UTF-8:
// ASCII 32 to 126 as themselves, box drawing as '+', '-' and '|', accented letters as the base
// letter, the rest as the nearest look-alike or '?'.
const char* GlyphAscii(std::uint8_t code);

// The code whose glyph is `codepoint`, for the printable ASCII characters 32 to 126 and the upper
// half 128 to 255 (U+00A0, the no-break space, is 255); -1 when the character set has none. The
// pictures of the control codes are not typed characters and give -1.
int CodeFromUtf8(char32_t codepoint);
