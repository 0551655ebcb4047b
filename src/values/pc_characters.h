// The PC character set (code page 437) against Unicode, and the UTF-8 form of a character: the
// one table that the screen's glyphs, typed characters and host file names all go through.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The character that PC byte `code` stands for: the printable characters as themselves, the
// control codes 1 to 31 and 127 as the pictures the PC draws for them, 0 as a blank and 255 as
// the no-break space.
char32_t PcCharacter(std::uint8_t code);

// The PC byte of a character typed or found in a host name: printable ASCII 32 to 126 and the
// upper half 128 to 255; -1 for a character the set has not (the pictures of the control codes
// included, which are what control codes look like, never what is typed).
int PcCodeOfCharacter(char32_t character);

// Appends the UTF-8 form of `character` (within the Basic Multilingual Plane).
void AppendUtf8(std::string& out, char32_t character);

// The character of the UTF-8 sequence at `at`, which is moved past it; 0 for a sequence that is
// malformed, overlong or longer than three bytes (the PC set has nothing beyond U+FFFF).
char32_t TakeUtf8(std::string_view text, std::size_t& at);
