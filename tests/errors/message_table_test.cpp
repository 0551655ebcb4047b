#include "errors/message_table.h"

#include <gtest/gtest.h>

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
  EXPECT_FALSE(LookupMessage(0x1001).has_value());
  EXPECT_FALSE(LookupMessage(0xFFFF).has_value());
}
