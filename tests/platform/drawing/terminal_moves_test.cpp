/*
 * Checks that a move right within a row takes the shorter of tabs and an absolute column sequence,
 * and that the byte count given for it matches its length.
 */
#include <gtest/gtest.h>

#include "platform/drawing/terminal_moves.h"

namespace {

TerminalDrawing WithListingStops() {
  TerminalDrawing terminal;
  terminal.tabStops = {10, 30, 40, 50, 60, 62, 70};
  return terminal;
}

}  // namespace

TEST(TerminalMoves, ShortestMoveRightWithinARow) {
  const TerminalDrawing terminal = WithListingStops();
  struct Case {
    int from, to;
    std::string move;
  };
  // Tab stops stand where the listing's items start: 10, 30, 40, 50, 60, 62, 70.
  const Case cases[] = {
      {1, 10, "\t"},      {4, 30, "\t\t"},   {26, 30, "\t"},     {45, 62, "\t\t\t"},
      {58, 70, "\t\t\t"}, {3, 5, "\x1b[5G"}, {41, 50, "\t"},     {11, 71, "\x1b[71G"},
      {36, 40, "\t"},     {2, 9, "\x1b[9G"}, {51, 70, "\t\t\t"}, {31, 70, "\x1b[70G"},
  };
  // From 31 to 70, five tabs and the column sequence both take 5 bytes, and the column sequence is
  // expected. From 3 to 5 no tab serves, as the next stop is 10.
  for (const Case& c : cases) {
    EXPECT_EQ(MoveRight(terminal, c.from, c.to), c.move) << c.from << " to " << c.to;
    EXPECT_EQ(MoveRightBytes(terminal, c.from, c.to), static_cast<int>(c.move.size())) << c.from;
  }
}
