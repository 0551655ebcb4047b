// How each of the 256 cell codes is drawn on a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The UTF-8 text of the glyph of `code`: one character, never empty. Codes 0, 32 and 255 give a
// blank; codes 1 to 31 and 127 give their picture (smileys, suits, arrows), not a control. The
// text stays in place for the whole run and is followed by a NUL.
std::string_view GlyphUtf8(std::uint8_t code);

// A one-character printable ASCII stand-in for the glyph of `code`, for terminals without UTF-8:
// ASCII 32 to 126 as themselves, box drawing as '+', '-' and '|', accented letters as the base
// letter, the rest as the nearest look-alike or '?'.
std::string_view GlyphAscii(std::uint8_t code);

// The glyphs of all 256 codes, UTF-8 or ASCII, for a drawing that looks up many.
const std::array<std::string_view, 256>& Glyphs(bool utf8);

// The glyph of each code as its one byte, where it is one byte; else 0.
const std::array<char, 256>& OneByteGlyphs(bool utf8);
