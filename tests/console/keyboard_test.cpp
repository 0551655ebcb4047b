#include "console/keyboard.h"

#include <gtest/gtest.h>

TEST(Keyboard, QueueKeepsOrderAndEndsWhenEmpty) {
  Keyboard keyboard;
  keyboard.queue = {Key{KeyName::Char, 'a'}, Key{KeyName::Up, 0}};
  EXPECT_TRUE(KeyWaiting(keyboard));
  EXPECT_EQ(TakeKey(keyboard)->code, 'a');
  EXPECT_EQ(TakeKey(keyboard)->name, KeyName::Up);
  EXPECT_FALSE(KeyWaiting(keyboard));
  EXPECT_FALSE(TakeKey(keyboard).has_value());
  keyboard.queue = {Key{KeyName::Char, 'b'}};
  DiscardTypeAhead(keyboard);
  EXPECT_FALSE(KeyWaiting(keyboard));
}
