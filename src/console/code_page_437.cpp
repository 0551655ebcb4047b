// The glyphs of the PC character set (code page 437) and their plain-ASCII stand-ins.
#include "console/code_page_437.h"

#include <array>
#include <string>

namespace {

// The character each code shows, by code; row by row of 16 codes. Code 0 shows as a blank, the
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

// One ASCII character per code, in the same order, for terminals that cannot show UTF-8.
// clang-format off
constexpr char kAscii[] =
    " oo****o#o#??dd*"  // 00
    "><|!PS-|^v><L-^v"  // 10
    " !\"#$%&'()*+,-./"  // 20
    "0123456789:;<=>?"  // 30
    "@ABCDEFGHIJKLMNO"  // 40
    "PQRSTUVWXYZ[\\]^_"  // 50
    "`abcdefghijklmno"  // 60
    "pqrstuvwxyz{|}~^"  // 70
    "CueaaaaceeeiiiAA"  // 80
    "EaAooouuyOUcLYPf"  // 90
    "aiounNao?--?\?!<>"  // A0
    "###|++++++|+++++"  // B0
    "++++-++++++++-++"  // C0
    "+++++++++++#####"  // D0
    "aBGpSsutFOOd8fen"  // E0
    "=+><()/~o..vn2# ";  // F0
static_assert(sizeof kAscii == 256 + 1);
// clang-format on

constexpr char32_t kNoBreakSpace = 0x00A0;

std::string EncodeUtf8(char32_t c) {
  std::string text;
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | c >> 6);
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // The character set holds nothing beyond the Basic Multilingual Plane.
    text += static_cast<char>(0xE0 | c >> 12);
    text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
  return text;
}

struct GlyphTexts {
  std::array<std::string, 256> utf8;
  std::array<std::string, 256> ascii;
};

const GlyphTexts& Texts() {
  static const GlyphTexts texts = [] {
    GlyphTexts built;
    for (int code = 0; code < 256; ++code) {
      // A no-break space is drawn as a plain blank, so that no terminal treats it specially.
      char32_t glyph = kGlyphs[code] == kNoBreakSpace ? U' ' : kGlyphs[code];
      built.utf8[code] = EncodeUtf8(glyph);
      built.ascii[code] = std::string(1, kAscii[code]);
    }
    return built;
  }();
  return texts;
}

}  // namespace

const char* GlyphUtf8(std::uint8_t code) {
  return Texts().utf8[code].c_str();
}

const char* GlyphAscii(std::uint8_t code) {
  return Texts().ascii[code].c_str();
}

int CodeFromUtf8(char32_t codepoint) {
  // Only the codes that stand for typed characters: printable ASCII and the upper half. The
  // pictures of 0 to 31 and 127 are what control codes look like, never what a key types.
  for (int code = 32; code < 256; ++code) {
    if (code != 127 && kGlyphs[code] == codepoint) return code;
  }
  return -1;
}
