/*
 * Exercises clearing, colours, cursor placing, the viewport and the key label row on a screen held
 * in memory. Text, attributes, cursor and viewport are compared separately, because an operation
 * may change one and must leave the others. Attributes are written as runs: 4F*80 is 80 cells of
 * attribute 4F. Row 25 is special throughout: when it lies outside the viewport, it can be cleared
 * and reached only while the key labels are off.
 */
#include "console/screen_setup.h"

#include <gtest/gtest.h>

#include <functional>

#include "errors/error_stop.h"
#include "support/screen_dump.h"
#include "support/test_support.h"

namespace {

// Ten labels of 8 columns each fill the 80 columns of row 25.
const std::string kKeyLabels =
    "1       2       3       4       5       6       7       8       9       10      ";

// Row r holds the letter 'A' + r - 1 in every cell, so each cleared row shows.
void FillRows(TextScreen& screen) {
  for (int row = 1; row <= kScreenRows; ++row) {
    screen.cells[row - 1].fill({static_cast<std::uint8_t>('A' + row - 1), 0x07});
  }
}

// Row 1 is all A and row 25 all Y; the rows named, counted from 1, are blank.
std::vector<std::string> FilledExcept(const std::vector<int>& blankRows) {
  std::vector<std::string> grid;
  for (int row = 1; row <= kScreenRows; ++row) grid.push_back(std::string(80, 'A' + row - 1));
  for (int row : blankRows) grid[row - 1] = FullRow("");
  return grid;
}

}  // namespace

TEST(ScreenSetup, ClearViewportBlanksTheViewportAndRow25) {
  TextScreen screen = Screen(6, 21);
  FillRows(screen);
  SetColours(screen, 15, 4);
  ClearViewport(screen);
  // Row 25 lies outside the viewport 6 to 21 but is cleared with it while the key labels are off.
  std::vector<int> blank = {25};
  for (int row = 6; row <= 21; ++row) blank.push_back(row);
  EXPECT_EQ(ScreenRows(screen), FilledExcept(blank));
  std::vector<std::string> attributes = AttributeGrid(0x07);
  for (int row : blank) attributes[row - 1] = "4F*80";
  EXPECT_EQ(AttributeRuns(screen), attributes);
  EXPECT_EQ(screen.row, 6);
  EXPECT_EQ(screen.column, 1);

  // Column 40 makes the return to column 1 visible. Clearing the whole screen puts the cursor in
  // the viewport's top row, 6, not in row 1, and leaves the viewport as it was.
  screen.column = 40;
  ClearWholeScreen(screen);
  EXPECT_EQ(ScreenRows(screen), Grid({}));
  EXPECT_EQ(AttributeRuns(screen), AttributeGrid(0x4F));
  EXPECT_EQ(screen.row, 6);
  EXPECT_EQ(screen.column, 1);
  EXPECT_EQ(screen.viewport.top, 6);
  EXPECT_EQ(screen.viewport.bottom, 21);
}

TEST(ScreenSetup, NewColoursApplyOnlyToLaterWrites) {
  TextScreen screen = Screen();
  SetColours(screen, 15, 4);
  ClearViewport(screen);
  // The change comes after the clear, so the four written cells get 07 while the 76 beside them
  // and the other rows keep 4F.
  SetColours(screen, 7, 0);
  WriteText(screen, "grey", false);
  EXPECT_EQ(AttributeRuns(screen), AttributeGrid(0x4F, {{1, "07*4 4F*76"}}));
}

// The attribute is the foreground's low 4 bits, the background's low 3 bits times 16, and 0x80 for
// a foreground of 16 or more. For 20 on 12: 4 + 4 * 16 + 0x80 = 0xC4.
TEST(ScreenSetup, ColourAttribute) {
  struct Case {
    int foreground, background;
    CellAttribute attribute;
  };
  const Case cases[] = {
      {15, 4, 0x4F},  {7, 0, 0x07},   {0, 7, 0x70}, {16, 0, 0x80},
      {31, 15, 0xFF}, {20, 12, 0xC4}, {1, 8, 0x01},  // backgrounds 8-15 paint as 0-7
  };
  for (const Case& c : cases) {
    TextScreen screen = Screen();
    SetColours(screen, c.foreground, c.background);
    EXPECT_EQ(screen.attribute, c.attribute) << c.foreground << " on " << c.background;
    EXPECT_EQ(screen.foreground, c.foreground);
    EXPECT_EQ(screen.background, c.background);
  }
}

TEST(ScreenSetup, ArgumentsOutOfRangeRaise5BeforeAnythingChanges) {
  struct Case {
    const char* what;
    int top, bottom;
    std::function<void(TextScreen&)> call;
    int error;
  };
  const Case cases[] = {
      {"colours 32, 0", 1, 24, [](TextScreen& s) { SetColours(s, 32, 0); }, 5},
      {"colours -1, 0", 1, 24, [](TextScreen& s) { SetColours(s, -1, 0); }, 5},
      {"colours 0, 16", 1, 24, [](TextScreen& s) { SetColours(s, 0, 16); }, 5},
      {"colours 0, -1", 1, 24, [](TextScreen& s) { SetColours(s, 0, -1); }, 5},
      {"cursor 0, 1", 1, 24, [](TextScreen& s) { MoveCursor(s, 0, 1); }, 5},
      {"cursor 26, 1", 1, 25, [](TextScreen& s) { MoveCursor(s, 26, 1); }, 5},
      {"cursor 5, 0", 1, 24, [](TextScreen& s) { MoveCursor(s, 5, 0); }, 5},
      {"cursor 5, 81", 1, 24, [](TextScreen& s) { MoveCursor(s, 5, 81); }, 5},
      {"cursor 22, 1 below", 6, 21, [](TextScreen& s) { MoveCursor(s, 22, 1); }, 5},
      {"cursor 3, 1 above", 6, 21, [](TextScreen& s) { MoveCursor(s, 3, 1); }, 5},
      {"cursor 25, 32 below", 6, 21, [](TextScreen& s) { MoveCursor(s, 25, 32); }, 0},
      {"cursor 22, 1", 1, 24, [](TextScreen& s) { MoveCursor(s, 22, 1); }, 0},
      {"cursor 3, 1", 1, 24, [](TextScreen& s) { MoveCursor(s, 3, 1); }, 0},
      {"cursor 25, 32", 1, 24, [](TextScreen& s) { MoveCursor(s, 25, 32); }, 0},
      {"viewport 0, 5", 1, 24, [](TextScreen& s) { SetViewport(s, 0, 5); }, 5},
      {"viewport 5, 4", 1, 24, [](TextScreen& s) { SetViewport(s, 5, 4); }, 5},
      {"viewport 1, 26", 1, 24, [](TextScreen& s) { SetViewport(s, 1, 26); }, 5},
      {"viewport 25, 25", 1, 24, [](TextScreen& s) { SetViewport(s, 25, 25); }, 0},
  };
  for (const Case& c : cases) {
    TextScreen screen = Screen(c.top, c.bottom);
    FillRows(screen);
    screen.row = c.top + 1;
    screen.column = 7;
    EXPECT_EQ(RaisedError([&] { c.call(screen); }), c.error) << c.what;
    EXPECT_EQ(ScreenRows(screen), FilledExcept({})) << c.what;
    // Accepted calls may move the cursor or the viewport; the checks below hold for refused ones
    // alone.
    if (c.error == 0) continue;
    EXPECT_EQ(screen.row, c.top + 1) << c.what;
    EXPECT_EQ(screen.column, 7) << c.what;
    EXPECT_EQ(screen.attribute, 0x07) << c.what;
    EXPECT_EQ(screen.foreground, 7) << c.what;
    EXPECT_EQ(screen.viewport.top, c.top) << c.what;
    EXPECT_EQ(screen.viewport.bottom, c.bottom) << c.what;
  }
}

TEST(ScreenSetup, SetViewportMovesOnlyTheCursor) {
  TextScreen screen = Screen();
  FillRows(screen);
  screen.row = 12;
  screen.column = 30;
  SetViewport(screen, 6, 21);
  EXPECT_EQ(ScreenRows(screen), FilledExcept({}));
  EXPECT_EQ(screen.viewport.top, 6);
  EXPECT_EQ(screen.viewport.bottom, 21);
  EXPECT_EQ(screen.row, 6);
  EXPECT_EQ(screen.column, 1);
}

TEST(ScreenSetup, KeyLabelRow) {
  TextScreen screen = Screen(6, 21);
  SetColours(screen, 15, 4);
  screen.row = 10;
  screen.column = 20;
  ToggleKeyLabelRow(screen);
  EXPECT_EQ(ScreenRows(screen), Grid({{25, kKeyLabels}}));
  EXPECT_EQ(AttributeRuns(screen), AttributeGrid(0x07, {{25, "4F*80"}}));
  EXPECT_EQ(screen.row, 10);
  EXPECT_EQ(screen.column, 20);

  WriteText(screen, "x", false);
  ClearViewport(screen);
  EXPECT_EQ(ScreenRows(screen), Grid({{25, kKeyLabels}}));
  WriteCharacter(screen, 12);
  ClearWholeScreen(screen);
  EXPECT_EQ(ScreenRows(screen), Grid({{25, kKeyLabels}}));

  // With the labels on, row 25 outside the viewport 6 to 21 is out of reach; the failed call
  // leaves the cursor in row 6.
  EXPECT_EQ(RaisedError([&] { MoveCursor(screen, 25, 32); }), 5);
  EXPECT_EQ(screen.row, 6);

  // Switching off blanks row 25 in the colours now set, 07; the other rows keep the 4F of the last
  // clearing.
  SetColours(screen, 7, 0);
  ToggleKeyLabelRow(screen);
  EXPECT_EQ(ScreenRows(screen), Grid({}));
  EXPECT_EQ(AttributeRuns(screen), AttributeGrid(0x4F, {{25, "07*80"}}));
  EXPECT_EQ(RaisedError([&] { MoveCursor(screen, 25, 32); }), 0);
}

// Here row 25 belongs to the viewport, so turning the labels on doesn't bar the cursor from it.
TEST(ScreenSetup, KeyLabelRowInsideTheViewportStaysReachable) {
  TextScreen screen = Screen(1, 25);
  ToggleKeyLabelRow(screen);
  EXPECT_EQ(RaisedError([&] { MoveCursor(screen, 25, 32); }), 0);
  EXPECT_EQ(screen.row, 25);
}

// SetViewport has no effect here, and the viewport stays 1 to 24. MoveCursor to row 22 depends on
// that, as 6 to 21 would refuse it, and so does the wholly blank screen after ClearViewport.
TEST(ScreenSetup, RedirectedOutputStillClearsButKeepsTheViewport) {
  TextScreen screen = Screen();
  screen.outputRedirected = true;
  FillRows(screen);
  SetViewport(screen, 6, 21);
  EXPECT_EQ(screen.viewport.top, 1);
  EXPECT_EQ(screen.viewport.bottom, 24);
  SetColours(screen, 15, 4);
  MoveCursor(screen, 22, 1);
  ClearViewport(screen);
  EXPECT_EQ(ScreenRows(screen), Grid({}));
  EXPECT_EQ(AttributeRuns(screen), AttributeGrid(0x4F));
  EXPECT_EQ(screen.row, 1);
  EXPECT_TRUE(screen.redirectedBytes.empty());
}
