/*
 * Checks both renderings of the 256 codes of code page 437, the UTF-8 glyphs and the single ASCII
 * characters that stand in for them. Sampled codes are compared with their expected text, then a
 * pass over all codes checks the form, with DecodeOne as the judge of the UTF-8.
 */
#include "platform/drawing/code_page_437.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The one character of a UTF-8 text, or -1 when the text is not exactly one well-formed
// character.
char32_t DecodeOne(const std::string& text) {
  if (text.empty()) return -1;
  auto lead = static_cast<unsigned char>(text[0]);
  // The lead byte gives the length; the lead of a four-byte character gets 0 and is refused. For
  // ☺, bytes E2 98 BA, the length is 3 and c starts at 2, then grows to 0x98 and 0x263A.
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : 0;
  if (length == 0 || text.size() != length) return -1;
  char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
  for (std::size_t i = 1; i < length; ++i) {
    auto next = static_cast<unsigned char>(text[i]);
    if ((next >> 6) != 2) return -1;
    c = c << 6 | (next & 0x3F);
  }
  // A character must have its shortest form: C1 81 would decode to 0x41, which fits in one byte.
  bool overlong = (length == 2 && c < 0x80) || (length == 3 && c < 0x800);
  return overlong ? -1 : c;
}

}  // namespace

TEST(CodePage437, Glyphs) {
  const std::pair<int, const char*> cases[] = {
      {0, " "},   {1, "☺"},   {7, "•"},   {13, "♪"},  {27, "←"},  {31, "▼"},
      {32, " "},  {65, "A"},  {126, "~"}, {127, "⌂"}, {128, "Ç"}, {158, "₧"},
      {176, "░"}, {179, "│"}, {201, "╔"}, {205, "═"}, {219, "█"}, {224, "α"},
      {230, "µ"}, {249, "∙"}, {250, "·"}, {254, "■"}, {255, " "},
  };
  for (auto [code, glyph] : cases) {
    EXPECT_EQ(GlyphUtf8(static_cast<std::uint8_t>(code)), glyph) << code;
  }
}

TEST(CodePage437, EveryGlyphIsOneUtf8Character) {
  for (int code = 0; code < 256; ++code) {
    EXPECT_NE(DecodeOne(std::string(GlyphUtf8(static_cast<std::uint8_t>(code)))), char32_t(-1))
        << code;
  }
}

TEST(CodePage437, AsciiStandIns) {
  const std::pair<int, char> cases[] = {
      {0, ' '},   {65, 'A'},  {126, '~'}, {130, 'e'}, {142, 'A'}, {179, '|'},
      {196, '-'}, {201, '+'}, {205, '-'}, {186, '|'}, {206, '+'}, {255, ' '},
  };
  for (auto [code, ascii] : cases) {
    EXPECT_EQ(GlyphAscii(static_cast<std::uint8_t>(code)), std::string(1, ascii)) << code;
  }
  for (int code = 0; code < 256; ++code) {
    std::string_view text = GlyphAscii(static_cast<std::uint8_t>(code));
    // ASSERT ends the test on a wrong size, since text[0] below must not be read from an empty
    // view.
    ASSERT_EQ(text.size(), 1u) << code;
    EXPECT_TRUE(text[0] >= 32 && text[0] <= 126) << code;
  }
}
