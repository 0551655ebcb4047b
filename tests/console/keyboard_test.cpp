/*
 * Checks the key queue on its own: asking whether a key waits removes nothing, taking gives keys
 * in queue order, and an empty queue yields no key.
 */
#include "console/keyboard.h"

#include <gtest/gtest.h>

TEST(Keyboard, QueueKeepsOrderAndEndsWhenEmpty) {
  TextScreen screen;
  Keyboard keyboard;
  keyboard.queue = {Key{KeyName::Char, 'a'}, Key{KeyName::Up, 0}};
  EXPECT_TRUE(KeyWaiting(screen, keyboard));
  EXPECT_EQ(TakeKey(screen, keyboard)->code, 'a');
  EXPECT_EQ(TakeKey(screen, keyboard)->name, KeyName::Up);
  EXPECT_FALSE(KeyWaiting(screen, keyboard));
  EXPECT_FALSE(TakeKey(screen, keyboard).has_value());
  keyboard.queue = {Key{KeyName::Char, 'b'}};
  DiscardTypeAhead(screen, keyboard);
  EXPECT_FALSE(KeyWaiting(screen, keyboard));
}
