/*
 * Checks message texts looked up by error number and by record id, then searches the manual for
 * the table's texts, so the two cannot drift apart unnoticed.
 */
#include "errors/message_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

TEST(MessageTable, ErrorTextsByNumber) {
  const std::pair<int, const char*> cases[] = {
      {5, "Illegal function call"},   {53, "File not found"},         {61, "Disk full"},
      {62, "Input past end of file"}, {75, "Path/File access error"}, {76, "Path not found"},
      {1, "Unprintable error"},       {255, "Unprintable error"},     {100, "Unprintable error"},
  };
  for (auto [number, text] : cases) EXPECT_EQ(ErrorMessage(number), text) << number;
}

TEST(MessageTable, OtherRecords) {
  EXPECT_EQ(*LookupMessage(kRedoFromStartId), "Redo from start");
  EXPECT_EQ(*LookupMessage(kHitAnyKeyId), "Hit any key to return to system");
  EXPECT_EQ(*LookupMessage(kBreakId), "*Break*");
  EXPECT_EQ(*LookupMessage(kAtAddressId), " at address ");
  // An unknown id gives an empty result, where ErrorMessage falls back to a text.
  EXPECT_FALSE(LookupMessage(0x1001).has_value());
  EXPECT_FALSE(LookupMessage(0xFFFF).has_value());
}

TEST(MessageTable, ManualNamesEveryErrorWithItsMessage) {
  // The manual's EXIT STATUS lists each number as ".B n" with its message behind it, or, for a
  // number no run raises, as "n (message)"; roff may break a line anywhere between words.
  std::ifstream file(KAVORIN_MANUAL);
  ASSERT_TRUE(file) << KAVORIN_MANUAL;
  std::string manual((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // With line ends turned into spaces, a message broken over two lines, such as "Path not" and
  // "found", still matches the search.
  std::replace(manual.begin(), manual.end(), '\n', ' ');
  const std::string unprintable = ErrorMessage(255);
  int listed = 0;
  for (int number = 1; number <= 255; ++number) {
    std::string text = ErrorMessage(number);
    // Numbers that share the text of 255, such as 1 and 100, have no message of their own to look
    // for.
    if (text == unprintable) continue;
    std::string n = std::to_string(number);
    bool found = manual.find(".B " + n + " " + text) != std::string::npos ||
                 manual.find(n + " (" + text + ")") != std::string::npos;
    EXPECT_TRUE(found) << number << " " << text;
    ++listed;
  }
  // A table giving only the fallback text would skip every number and pass the loop unchecked.
  EXPECT_GT(listed, 0);
  EXPECT_NE(manual.find(unprintable), std::string::npos);
}
