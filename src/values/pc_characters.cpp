/*
 * Converts between PC bytes, Unicode characters and UTF-8, one character per call. The
 * byte-to-character direction indexes a constant table of 256 entries; the reverse searches that
 * same table, so there is no second list to keep in step. The UTF-8 pair works on the caller's
 * data: one appends to a string, the other reads at a position that moves only when a character is
 * read.
 */
#include "values/pc_characters.h"

#include <array>

namespace {

// The character of each byte, row by row of 16 codes. Code 0 shows as a blank, the
// control codes as the pictures the PC draws for them, 255 as the no-break space.
// clang-format off
constexpr std::array<char32_t, 256> kGlyphs = {
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',  // 00
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',  // 10
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',  // 20
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',  // 30
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',  // 40
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',  // 50
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',  // 60
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',  // 70
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',  // 80
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',  // 90
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',  // A0
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',  // B0
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',  // C0
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',  // D0
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',  // E0
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',  // F0
};
// clang-format on

}  // namespace

char32_t PcCharacter(std::uint8_t code) {
  return kGlyphs[code];
}

int PcCodeOfCharacter(char32_t character) {
  if (character >= 32 && character < 127) return static_cast<int>(character);
  // The search starts at 128, so the pictures of the codes 1 to 31 and 127 end in -1: é is found
  // at 130, while ☺ is refused although the table holds it.
  for (int code = 128; code < 256; ++code) {
    if (kGlyphs[code] == character) return code;
  }
  return -1;
}

void AppendUtf8(std::string& out, char32_t character) {
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    // U+2588 becomes E2 96 88: the top 4 bits, the middle 6, the low 6.
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  }
}

char32_t TakeUtf8(std::string_view text, std::size_t& at) {
  // Read unchecked, so `at` must lie before the end of `text`.
  auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return text[at++];
  // Leads C0 and C1 could start only overlong forms, and F0 upwards starts more than three bytes;
  // both get length 0, like a stray continuation byte.
  std::size_t length = lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  // A refusal leaves `at` where it was, so a caller that goes on must step over the byte itself.
  if (length == 0 || at + length > text.size()) return 0;
  char32_t character = lead & (length == 2 ? 0x1F : 0x0F);
  for (std::size_t i = 1; i < length; ++i) {
    auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    character = (character << 6) | (next & 0x3F);
  }
  // E0 81 81 decodes to 0x41, which fits in one byte, and is refused here.
  if (character < (length == 2 ? 0x80u : 0x800u)) return 0;
  at += length;
  return character;
}
