/*
 * Runs the mapping between one-byte PC codes and Unicode characters in both directions, and the
 * UTF-8 encoder against the decoder, then pins single values and inputs that must be refused.
 */
#include "values/pc_characters.h"

#include <gtest/gtest.h>

namespace {

std::string Utf8(char32_t c) {
  std::string out;
  AppendUtf8(out, c);
  return out;
}

}  // namespace

TEST(PcCharacters, TypedCharactersRoundTrip) {
  for (int code = 128; code <= 255; ++code) {
    EXPECT_EQ(PcCodeOfCharacter(PcCharacter(static_cast<std::uint8_t>(code))), code) << code;
  }
  for (int code = 32; code <= 126; ++code) EXPECT_EQ(PcCodeOfCharacter(char32_t(code)), code);
  // A round trip would also pass with two codes swapped in both directions, so fixed pairs are
  // pinned as well.
  EXPECT_EQ(PcCodeOfCharacter(U'\u00A0'), 255);
  EXPECT_EQ(PcCodeOfCharacter(U'\u00E9'), 0x82);  // é
}

TEST(PcCharacters, CharactersWithoutACode) {
  // The pictures of the control codes are not typed characters.
  for (char32_t c : {U'☺', U'♥', U'→', U'▼', U'⌂', U'€', U'\u0000', U'\u007F', U'\t', U'ŕ'}) {
    EXPECT_EQ(PcCodeOfCharacter(c), -1) << static_cast<unsigned>(c);
  }
}

TEST(PcCharacters, Utf8BothWays) {
  for (char32_t c : {U'A', U'é', U'─', U'☺', U'\u00A0'}) {
    std::string text = Utf8(c);
    // The decoder moves this position past what it read, three bytes for ☺, so it must end at the
    // text's size.
    std::size_t at = 0;
    EXPECT_EQ(TakeUtf8(text, at), c);
    EXPECT_EQ(at, text.size());
  }
  // Malformed, overlong, cut short and four-byte sequences give 0 and leave the position.
  for (std::string bad : {"\x80", "\xC0\x80", "\xE2\x94", "\xF0\x9F\x98\x80",
                          "\xC3"
                          "A"}) {
    std::size_t at = 0;
    EXPECT_EQ(TakeUtf8(bad, at), 0u) << bad;
    EXPECT_EQ(at, 0u);
  }
}
