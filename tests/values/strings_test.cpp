/*
 * Checks the byte-string operations at the edges of their ranges: empty text, zero and high bytes,
 * counts of 0 and the length limit of 32767. Accepted inputs are checked by their result; refused
 * ones go through RaisedError, which turns the stop into its number. Strings holding a zero byte
 * are built with an explicit length, as a conversion from the bare literal would end at that byte.
 */
#include "values/strings.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

TEST(StripLeadingBlanks, RemovesOnlyLeadingBytes32) {
  struct Case {
    std::string text;
    std::string stripped;
  };
  const Case kCases[] = {
      {"  a b ", "a b "},
      {"   ", ""},
      {"", ""},
      {" 12", "12"},
      {"\t x", "\t x"},                                  // a tab is no blank
      {std::string("\0 x", 3), std::string("\0 x", 3)},  // nor is a zero byte
      {"\xFF", "\xFF"},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(StripLeadingBlanks(c.text), c.stripped) << '"' << c.text << '"';
}

TEST(CharFromCode, GivesTheOneByteString) {
  EXPECT_EQ(CharFromCode(121), "y");
  EXPECT_EQ(CharFromCode(89), "Y");
  EXPECT_EQ(CharFromCode(27), "\x1B");
  EXPECT_EQ(CharFromCode(0), std::string(1, '\0'));
  EXPECT_EQ(CharFromCode(255), "\xFF");
}

TEST(FirstCharCode, GivesTheFirstByteUnsigned) {
  EXPECT_EQ(FirstCharCode("ab"), 97);
  EXPECT_EQ(FirstCharCode(std::string(1, '\0')), 0);
  EXPECT_EQ(FirstCharCode("\xE9x"), 0xE9);  // a high byte is not negative
}

TEST(StringsEqual, ComparesLengthAndEveryByte) {
  EXPECT_TRUE(StringsEqual("", ""));
  EXPECT_TRUE(StringsEqual("y", "y"));
  EXPECT_FALSE(StringsEqual("y", "y "));
  EXPECT_FALSE(StringsEqual("y", "Y"));
  EXPECT_FALSE(StringsEqual("", std::string(1, '\0')));
  // The two differ only behind the zero byte, so a comparison that ended there would call them
  // equal.
  EXPECT_FALSE(StringsEqual(std::string("a\0b", 3), std::string("a\0c", 3)));
}

TEST(RepeatChar, RepeatsTheFirstByte) {
  EXPECT_EQ(RepeatChar(80, "="), std::string(80, '='));
  EXPECT_EQ(RepeatChar(3, "ab"), "aaa");
  EXPECT_EQ(RepeatChar(0, "="), "");
  EXPECT_EQ(RepeatChar(32767, "-").size(), 32767u);
}

TEST(LeftPart, TakesBytesFromTheStart) {
  std::string ticker("AB C\0DEFGHIJKLMN", 16);
  EXPECT_EQ(LeftPart(ticker, 11), std::string("AB C\0DEFGHI", 11));
  EXPECT_EQ(LeftPart("XYZ", 11), "XYZ");
  EXPECT_EQ(LeftPart("XYZ", 0), "");
  EXPECT_EQ(LeftPart("", 5), "");
}

TEST(Concat, JoinsUpToTheLongestString) {
  EXPECT_EQ(Concat("c:\\", "master"), "c:\\master");
  EXPECT_EQ(Concat("", "master"), "master");
  // 32761 + 6 bytes make exactly 32767; one more p is among the refused cases below.
  EXPECT_EQ(Concat(std::string(32761, 'p'), "master").size(), 32767u);
}

TEST(StringOperations, IllegalArgumentsStopWithError5) {
  // An empty string is refused even for a count of 0, which would need no byte from it.
  const std::function<void()> kIllegal[] = {
      [] { CharFromCode(-1); },
      [] { CharFromCode(256); },
      [] { FirstCharCode(""); },
      [] { RepeatChar(-1, "="); },
      [] { RepeatChar(5, ""); },
      [] { RepeatChar(0, ""); },
      [] { RepeatChar(32768, "="); },
      [] { LeftPart("abc", -1); },
      [] { Concat(std::string(32762, 'p'), "master"); },
      [] { Concat("", std::string(32768, 'p')); },
  };
  for (std::size_t i = 0; i < std::size(kIllegal); ++i) {
    // RaisedError gives 0 for a call that returns, so an argument that is accepted fails here too.
    EXPECT_EQ(RaisedError(kIllegal[i]), 5) << "case " << i;
  }
}
