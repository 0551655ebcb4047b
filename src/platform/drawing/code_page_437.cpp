// The glyphs of the PC character set (code page 437) and their plain-ASCII stand-ins.
#include "platform/drawing/code_page_437.h"

#include "values/pc_characters.h"

#include <array>
#include <string>

namespace {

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

struct GlyphTexts {
  std::array<std::string, 256> utf8;
  std::array<std::string, 256> ascii;
  std::array<std::string_view, 256> utf8Views;
  std::array<std::string_view, 256> asciiViews;
  std::array<char, 256> utf8Bytes;
  std::array<char, 256> asciiBytes;
};

// The byte of a glyph drawn as one byte, or 0 for a glyph of several bytes.
char OneByte(std::string_view glyph) {
  return glyph.size() == 1 ? glyph.front() : '\0';
}

// Built at the first glyph drawn (a run without a terminal draws none).
const GlyphTexts& Texts() {
  static const GlyphTexts texts = [] {
    GlyphTexts built;
    for (int code = 0; code < 256; ++code) {
      // A no-break space is drawn as a plain blank, so that no terminal treats it specially.
      char32_t glyph = PcCharacter(static_cast<std::uint8_t>(code));
      AppendUtf8(built.utf8[code], glyph == kNoBreakSpace ? U' ' : glyph);
      built.ascii[code] = std::string(1, kAscii[code]);
      built.utf8Views[code] = built.utf8[code];
      built.asciiViews[code] = built.ascii[code];
      built.utf8Bytes[code] = OneByte(built.utf8[code]);
      built.asciiBytes[code] = OneByte(built.ascii[code]);
    }
    return built;
  }();
  return texts;
}

}  // namespace

std::string_view GlyphUtf8(std::uint8_t code) {
  return Texts().utf8Views[code];
}

std::string_view GlyphAscii(std::uint8_t code) {
  return Texts().asciiViews[code];
}

const std::array<std::string_view, 256>& Glyphs(bool utf8) {
  return utf8 ? Texts().utf8Views : Texts().asciiViews;
}

const std::array<char, 256>& OneByteGlyphs(bool utf8) {
  return utf8 ? Texts().utf8Bytes : Texts().asciiBytes;
}
