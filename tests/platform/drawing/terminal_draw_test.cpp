#include <gtest/gtest.h>

#include "platform/drawing/terminal_output.h"

TEST(TerminalDraw, AttributeColoursOntoTheTerminalPalette) {
  struct Case {
    CellAttribute attribute;
    int foreground, background;
    bool blink;
  };
  // PC blue (1) and red (4) are the terminal's 4 and 1; 8 to 15 are the bright entries.
  const Case cases[] = {
      {0x07, 7, 0, false}, {0x4F, 15, 1, false}, {0x01, 4, 0, false},  {0x04, 1, 0, false},
      {0x03, 6, 0, false}, {0x06, 3, 0, false},  {0x09, 12, 0, false}, {0x0C, 9, 0, false},
      {0x08, 8, 0, false}, {0x1E, 11, 4, false}, {0x70, 0, 7, false},  {0xCE, 11, 1, true},
  };
  for (const Case& c : cases) {
    TerminalPen pen = PenForAttribute(c.attribute);
    EXPECT_EQ(pen.foreground, c.foreground) << int(c.attribute);
    EXPECT_EQ(pen.background, c.background) << int(c.attribute);
    EXPECT_EQ(pen.blink, c.blink) << int(c.attribute);
  }
}
