#include <gtest/gtest.h>

#include "platform/terminal_moves.h"

TEST(TerminalMoves, ShortestMoveRightWithinARow) {
  struct Case {
    int from, to;
    std::string move;
  };
  // Tab stops stand where the listing's glyphs start: 2, 10, 30, 41, 51, 63, 70; a move to any
  // other column, or one that passes more stops than a column move has bytes, goes by column.
  const Case cases[] = {
      {1, 2, "\t"},         {1, 10, "\t\t"},   {26, 30, "\t"},       {36, 41, "\t"},
      {45, 63, "\t\t"},     {58, 70, "\t\t"},  {3, 5, "\x1b[5G"},    {42, 51, "\t"},
      {11, 71, "\x1b[71G"}, {1, 9, "\x1b[9G"}, {12, 70, "\x1b[70G"}, {31, 70, "\t\t\t\t"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MoveRight(c.from, c.to), c.move) << c.from << " to " << c.to;
    EXPECT_EQ(MoveRightBytes(c.from, c.to), static_cast<int>(c.move.size())) << c.from;
  }
}
