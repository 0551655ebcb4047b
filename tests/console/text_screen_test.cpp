/*
 * Drives a TextScreen through its writing calls and compares the whole grid, the colours, the
 * cursor and the pending work with what each call should leave. A test sets up a viewport and a
 * cursor, often fills the cells with row marks or dots so that an unwanted write or scroll shows,
 * makes the call, and compares text dumps. Rows and columns count from 1, and column 81 stands for
 * a full row whose wrap is still to come. Later tests repeat the rules for redirected output,
 * where bytes and a column counter replace the cells, and for console text, which follows rules of
 * its own.
 */
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <cstring>

#include "console/screen_setup.h"
#include "support/screen_dump.h"

namespace {

// Puts "rNN" at the start of every row, so that a dump shows where each row went.
void MarkRows(TextScreen& screen) {
  for (int row = 1; row <= kScreenRows; ++row) {
    // Adding 100 and dropping the first digit pads to two digits: row 7 gives "107", then "07", so
    // the mark is "r07".
    std::string mark = "r" + std::to_string(100 + row).substr(1);
    for (std::size_t i = 0; i < mark.size(); ++i) {
      // Just the code is set and the attribute stays, so marks do not disturb a later check of the
      // colours.
      screen.cells[row - 1][i].code = static_cast<std::uint8_t>(mark[i]);
    }
  }
}

// The grid of a marked screen after rows moved: entry i names the original row now shown in row
// i + 1, 0 a blank row.
std::vector<std::string> MarkedGrid(const std::vector<int>& origins) {
  std::vector<std::string> grid;
  for (int origin : origins) {
    grid.push_back(FullRow(origin == 0 ? "" : "r" + std::to_string(100 + origin).substr(1)));
  }
  return grid;
}

// The identity list for MarkedGrid: entry i holds i + 1. Tests use it as it is for "nothing
// moved", or change single entries to describe a scroll or a clear.
std::vector<int> Unmoved() {
  std::vector<int> rows;
  for (int row = 1; row <= kScreenRows; ++row) rows.push_back(row);
  return rows;
}

}  // namespace

// Codes 28 to 31 move right, left, up and down, 11 goes to the viewport's first cell and 7 leaves
// the cursor alone. Right and left pass from row to row inside the viewport: right from (5, 80)
// gives (6, 1). They stop at its corners, and a move that would leave a row outside the viewport
// does nothing, as from (3, 80) with rows 6 to 21.
TEST(TextScreen, ControlCodesMoveTheCursorAndWriteNoCell) {
  struct Case {
    // The viewport's first and last row, both inside it.
    int top, bottom;
    Cursor from;
    std::uint8_t code;
    Cursor to;
  };
  const Case cases[] = {
      {1, 24, {5, 10}, 28, {5, 11}},   {1, 24, {5, 80}, 28, {6, 1}},
      {1, 24, {5, 81}, 28, {6, 1}},    {1, 24, {24, 80}, 28, {24, 80}},
      {1, 24, {25, 80}, 28, {25, 80}}, {6, 21, {3, 80}, 28, {3, 80}},
      {1, 24, {5, 10}, 29, {5, 9}},    {1, 24, {5, 1}, 29, {4, 80}},
      {1, 24, {5, 81}, 29, {5, 80}},   {1, 24, {1, 1}, 29, {1, 1}},
      {6, 21, {6, 1}, 29, {6, 1}},     {6, 21, {23, 1}, 29, {23, 1}},
      {1, 24, {5, 3}, 30, {4, 3}},     {1, 24, {1, 3}, 30, {1, 3}},
      {6, 21, {6, 3}, 30, {6, 3}},     {6, 21, {22, 3}, 30, {22, 3}},
      {1, 24, {5, 3}, 31, {6, 3}},     {1, 24, {24, 3}, 31, {24, 3}},
      {1, 24, {25, 3}, 31, {25, 3}},   {6, 21, {21, 3}, 31, {21, 3}},
      {6, 21, {3, 3}, 31, {3, 3}},     {6, 21, {10, 10}, 11, {6, 1}},
      {1, 24, {7, 33}, 7, {7, 33}},
  };
  for (const Case& c : cases) {
    TextScreen screen = Screen(c.top, c.bottom);
    MarkRows(screen);
    screen.row = c.from.row;
    screen.column = c.from.column;
    WriteCharacter(screen, c.code);
    EXPECT_EQ(CursorOf(screen), c.to) << "code " << int(c.code) << " from " << c.from;
    // Since each row carries its own mark, this one comparison shows both that no cell was written
    // and that nothing scrolled.
    EXPECT_EQ(ScreenRows(screen), MarkedGrid(Unmoved())) << "code " << int(c.code);
    EXPECT_EQ(screen.pendingBells, c.code == 7 ? 1 : 0);
  }
}

// Stops lie 8 columns apart, at 9, 17 and so on. From column 80 one blank fills the last cell and
// the cursor rests at 81, without going on to the next row.
TEST(TextScreen, TabWritesBlanksToTheNextStop) {
  struct Case {
    int fromColumn;
    Cursor to;
    Cursor firstBlank;
    int blanks;
  };
  const Case cases[] = {
      {1, {1, 9}, {1, 1}, 8},
      {9, {1, 17}, {1, 9}, 8},
      {80, {1, 81}, {1, 80}, 1},
      {81, {2, 9}, {2, 1}, 8},  // the first blank wraps the full row
  };
  for (const Case& c : cases) {
    TextScreen screen = Screen();
    // Dots make the blanks that the tab writes differ from cells it never touched.
    for (auto& row : screen.cells) row.fill({'.', 0x07});
    screen.column = c.fromColumn;
    WriteCharacter(screen, 9);
    std::vector<std::string> expected(kScreenRows, std::string(80, '.'));
    // Positions count from 1 and string offsets from 0. From column 9, eight dots from offset 8
    // become blanks, which are columns 9 to 16.
    expected[c.firstBlank.row - 1].replace(c.firstBlank.column - 1, c.blanks, c.blanks, ' ');
    EXPECT_EQ(ScreenRows(screen), expected) << c.fromColumn;
    EXPECT_EQ(CursorOf(screen), c.to) << c.fromColumn;
  }
}

TEST(TextScreen, PrintableCodesAreStoredAndCarriageReturnEndsTheRow) {
  TextScreen screen = Screen();
  screen.attribute = 0x4F;
  // The length 8 is needed because the text holds a zero byte, at which a plain C string would
  // end. Codes 0, 8 and 27 are stored as characters here, while 13 ends the row.
  WriteText(screen, std::string("ab\rcd\0\x08\x1b", 8) + "\xC9\xFF", false);
  EXPECT_EQ(ScreenRows(screen),
            Grid({{1, "ab"}, {2, std::string("cd\0\x08\x1b", 5) + "\xC9\xFF"}}));
  // Each run reads attribute*count. Row 1 has two written cells, since the carriage return colours
  // none, and row 2 has seven; the rest keep 07.
  EXPECT_EQ(AttributeRuns(screen), AttributeGrid(0x07, {{1, "4F*2 07*78"}, {2, "4F*7 07*73"}}));
  EXPECT_EQ(CursorOf(screen), (Cursor{2, 8}));
}

TEST(TextScreen, FormFeedClearsTheViewport) {
  TextScreen screen = Screen(6, 21);
  MarkRows(screen);
  screen.row = 10;
  WriteCharacter(screen, 12);
  std::vector<int> rows = Unmoved();
  for (int row = 6; row <= 21; ++row) rows[row - 1] = 0;
  // Row 25 is cleared as well, although it lies outside the viewport of rows 6 to 21. Rows 1 to 5
  // and 22 to 24 keep their marks.
  rows[24] = 0;
  EXPECT_EQ(ScreenRows(screen), MarkedGrid(rows));
  EXPECT_EQ(CursorOf(screen), (Cursor{6, 1}));
}

// After 80 characters the cursor waits at column 81. The line end must use up that waiting wrap;
// doing the wrap first and then the line end would put "next" on row 3.
TEST(TextScreen, FullRowWithLineEndLeavesNoBlankRow) {
  TextScreen screen = Screen();
  WriteText(screen, std::string(80, '='), true);
  WriteText(screen, "next", true);
  EXPECT_EQ(ScreenRows(screen), Grid({{1, std::string(80, '=')}, {2, "next"}}));
  EXPECT_EQ(CursorOf(screen), (Cursor{3, 1}));
}

// An item longer than the cells left on the row starts on the next row, unless the cursor is
// already at column 1. After 69 characters 11 cells are left, so 11 fit and 16 move. An item of
// 100 gains nothing by moving, so from column 1 it is written there and wraps.
TEST(TextScreen, FitRule) {
  struct Case {
    int before;  // characters already on row 1
    int length;  // of the item, written as 'b's
    std::string row1, row2;
    Cursor end;
  };
  const std::string a69(69, 'a'), a50(50, 'a'), a80(80, 'a');
  const Case cases[] = {
      {69, 16, a69, std::string(16, 'b'), {2, 17}},       // 11 cells left: to the next row
      {69, 11, a69 + std::string(11, 'b'), "", {1, 81}},  // exactly fills the row
      {50, 30, a50 + std::string(30, 'b'), "", {1, 81}},  // after a 50-character label
      {50, 31, a50, std::string(31, 'b'), {2, 32}},
      {80, 0, a80, "", {1, 81}},  // an empty item never ends the row
      {80, 1, a80, "b", {2, 2}},
      {0, 100, std::string(80, 'b'), std::string(20, 'b'), {2, 21}},  // from column 1: wraps
  };
  for (const Case& c : cases) {
    TextScreen screen = Screen();
    WriteText(screen, std::string(c.before, 'a'), false);
    WriteText(screen, std::string(c.length, 'b'), false);
    EXPECT_EQ(ScreenRows(screen), Grid({{1, c.row1}, {2, c.row2}}))
        << c.before << " then " << c.length;
    EXPECT_EQ(CursorOf(screen), c.end) << c.before << " then " << c.length;
  }
}

// The blank written behind a number belongs to its length: 77 characters, " 1" and the blank make
// exactly 80, so the number stays on the row and the cursor ends at 81.
TEST(TextScreen, NumberTakesATrailingBlankInItsFit) {
  TextScreen fits = Screen();
  WriteText(fits, std::string(77, 'a'), false);
  WriteNumber(fits, " 1");
  EXPECT_EQ(ScreenRows(fits), Grid({{1, std::string(77, 'a') + " 1 "}}));
  EXPECT_EQ(CursorOf(fits), (Cursor{1, 81}));

  // Two cells are left but "-25" with its blank needs four, so the number moves as a whole.
  TextScreen moves = Screen();
  WriteText(moves, std::string(78, 'a'), false);
  WriteNumber(moves, "-25");
  EXPECT_EQ(ScreenRows(moves), Grid({{1, std::string(78, 'a')}, {2, "-25 "}}));
  EXPECT_EQ(CursorOf(moves), (Cursor{2, 5}));
}

// A line end scrolls from the viewport's last row, or from row 25 wherever the viewport ends, and
// then leaves the cursor on the viewport's last row. From other rows, inside or outside, it just
// goes down one.
TEST(TextScreen, LineEndScrollsOnlyTheViewport) {
  struct Case {
    int top, bottom, fromRow;
    std::vector<int> rows;  // where each row's content came from afterwards
    int toRow;
  };
  std::vector<int> all = Unmoved();
  // Builds the expected origins after one scroll: for rows 6 to 21, row 6 shows old row 7, row 20
  // shows old 21, and row 21 is blank. With top equal to bottom the loop does not run and the
  // single row turns blank.
  auto scrolled = [&all](int top, int bottom) {
    std::vector<int> rows = all;
    for (int row = top; row < bottom; ++row) rows[row - 1] = row + 1;
    rows[bottom - 1] = 0;
    return rows;
  };
  const Case cases[] = {
      {1, 24, 24, scrolled(1, 24), 24},
      {1, 24, 25, scrolled(1, 24), 24},
      {1, 24, 10, all, 11},
      {6, 21, 21, scrolled(6, 21), 21},
      {6, 21, 25, scrolled(6, 21), 21},
      {6, 21, 22, all, 23},
      {6, 21, 24, all, 25},
      {6, 21, 5, all, 6},
      {6, 21, 1, all, 2},
      {1, 25, 25, scrolled(1, 25), 25},
      {10, 10, 10, scrolled(10, 10), 10},
      {1, 22, 24, all, 25},
  };
  for (const Case& c : cases) {
    TextScreen screen = Screen(c.top, c.bottom);
    MarkRows(screen);
    screen.row = c.fromRow;
    // Starting away from column 1 shows that the line end also resets the column.
    screen.column = 40;
    LineEnd(screen);
    EXPECT_EQ(ScreenRows(screen), MarkedGrid(c.rows))
        << "viewport " << c.top << "-" << c.bottom << ", row " << c.fromRow;
    EXPECT_EQ(CursorOf(screen), (Cursor{c.toRow, 1}));
    // A scroll blanks the viewport's last row, so its list always differs from the unmoved one;
    // the comparison therefore tells which cases must record a scroll.
    EXPECT_EQ(screen.pendingScrolls.size(), c.rows == all ? 0u : 1u);
  }
}

TEST(TextScreen, ScrolledInRowTakesTheCurrentAttributeAndIsRecorded) {
  TextScreen screen = Screen(6, 21);
  screen.attribute = 0x4F;
  screen.row = 21;
  WriteText(screen, "last", true);
  EXPECT_EQ(ScreenRows(screen), Grid({{20, "last"}}));
  // "last" moves up to row 20 with its four coloured cells, while the new row 21 has the current
  // attribute in all 80, not the 07 of the screen around it.
  EXPECT_EQ(AttributeRuns(screen), AttributeGrid(0x07, {{20, "4F*4 07*76"}, {21, "4F*80"}}));
  // Stops the test here if the list is empty, as the lines below read its first element.
  ASSERT_EQ(screen.pendingScrolls.size(), 1u);
  EXPECT_EQ(screen.pendingScrolls[0].top, 6);
  EXPECT_EQ(screen.pendingScrolls[0].bottom, 21);
  EXPECT_EQ(screen.pendingScrolls[0].attribute, 0x4F);
}

// Scrolls are recorded one by one up to kMaxPendingScrolls. One more empties the list and sets
// repaintAll, and while that is set further scrolls are not recorded.
TEST(TextScreen, TooManyPendingScrollsBecomeOneRepaint) {
  TextScreen screen = Screen();
  // Row 24 is the viewport's last row here, so each line end below scrolls and the cursor stays
  // put.
  screen.row = 24;
  for (std::size_t i = 0; i < kMaxPendingScrolls; ++i) LineEnd(screen);
  EXPECT_EQ(screen.pendingScrolls.size(), kMaxPendingScrolls);
  EXPECT_FALSE(screen.repaintAll);
  LineEnd(screen);
  EXPECT_TRUE(screen.pendingScrolls.empty());
  EXPECT_TRUE(screen.repaintAll);
  LineEnd(screen);
  EXPECT_TRUE(screen.pendingScrolls.empty());
}

// The target is counted round 80 columns: 90 means 10 and 160 means 80. After 4 characters the
// cursor is at 5, so 90 writes five blanks, in columns 5 to 9. A target left of the cursor ends
// the row first and then writes n - 1 blanks on the next one.
TEST(TextScreen, MoveToColumn) {
  struct Case {
    int before;  // characters already on row 1
    int n;
    Cursor end;
    int blanksRow1, blanksRow2;  // blanks written over the dots, from the cursor
  };
  const Case cases[] = {
      {53, 50, {2, 50}, 0, 49},                          // past the target: the row ends first
      {9, 10, {1, 10}, 0, 0},                            // already there
      {4, 0, {2, 1}, 0, 0},                              // 0 and below mean column 1
      {0, -3, {1, 1}, 0, 0},    {4, 90, {1, 10}, 5, 0},  // counted round the 80 columns
      {0, 160, {1, 80}, 79, 0}, {80, 70, {2, 70}, 0, 69},
  };
  for (const Case& c : cases) {
    TextScreen screen = Screen();
    for (int row : {0, 1}) screen.cells[row].fill({'.', 0x07});
    WriteText(screen, std::string(c.before, 'a'), false);
    MoveToColumn(screen, c.n);
    std::string row1 = std::string(c.before, 'a') + std::string(c.blanksRow1, ' ');
    std::string row2 = std::string(c.blanksRow2, ' ');
    EXPECT_EQ(ScreenRows(screen)[0], row1 + std::string(80 - row1.size(), '.')) << c.n;
    EXPECT_EQ(ScreenRows(screen)[1], row2 + std::string(80 - row2.size(), '.')) << c.n;
    EXPECT_EQ(CursorOf(screen), c.end) << c.n << " after " << c.before;
  }
}

// Writing bytes together takes shortcuts for runs of plain bytes; the result must be that of
// writing them one by one. Items of up to 20 bytes with one other byte anywhere in them (acting
// and plain control codes, and bytes at and around 128 plus them), from columns near the row's
// end, on the screen and redirected.
TEST(TextScreen, BytesWrittenTogetherActAsWrittenOneByOne) {
  const std::uint8_t odd[] = {0, 7, 9, 13, 14, 27, 31, 32, 141, 159, 160, 255};
  auto same = [](const TextScreen& a, const TextScreen& b) {
    // Compares the cells' raw memory, so codes and attributes both count; of the recorded scrolls
    // just the number is compared.
    return std::memcmp(&a.cells, &b.cells, sizeof a.cells) == 0 && a.rowsDrawn == b.rowsDrawn &&
           a.row == b.row && a.column == b.column && a.redirectedBytes == b.redirectedBytes &&
           a.redirectColumn == b.redirectColumn && a.pendingBells == b.pendingBells &&
           a.pendingScrolls.size() == b.pendingScrolls.size();
  };
  for (bool redirected : {false, true}) {
    for (int column : {1, 62, 73, 81}) {
      for (std::size_t length = 1; length <= 20; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
          for (std::uint8_t code : odd) {
            std::string bytes(length, 'k');
            bytes[at] = static_cast<char>(code);
            TextScreen together = Screen(6, 21);
            // With all flags set at the start, a flag that one way of writing turns off and the
            // other leaves on shows as a difference.
            together.rowsDrawn.fill(true);
            together.outputRedirected = redirected;
            // Row 21 is the viewport's last, so bytes that run past the row also scroll. Column 81
            // is reached by writing into column 80, hence the extra "k" below.
            MoveCursor(together, 21, column == 81 ? 80 : column);
            if (column == 81) WriteChars(together, "k");
            together.redirectColumn = column;
            // Copied after the whole setup, so both screens start from the same state.
            TextScreen oneByOne = together;
            WriteChars(together, bytes);
            for (char byte : bytes) WriteCharacter(oneByOne, static_cast<std::uint8_t>(byte));
            EXPECT_TRUE(same(together, oneByOne))
                << redirected << " " << column << " " << length << " " << at << " " << int{code};
          }
        }
      }
    }
  }
}

TEST(TextScreen, RedirectedOutputGoesOutAsBytes) {
  TextScreen screen = Screen();
  screen.outputRedirected = true;
  MarkRows(screen);
  WriteText(screen, std::string("ab\0c\rd\ne\a\f\x1c", 11), true);
  WriteNumber(screen, " 7");
  // The zero byte is dropped, and a lone carriage return or line feed each goes out as the pair
  // "\r\n". Bell, form feed and code 28 pass unchanged.
  EXPECT_EQ(screen.redirectedBytes, "abc\r\nd\r\ne\a\f\x1c\r\n 7 ");
  EXPECT_EQ(ScreenRows(screen), MarkedGrid(Unmoved()));  // not even the form feed clears
  EXPECT_EQ(CursorOf(screen), (Cursor{1, 1}));
  EXPECT_EQ(screen.pendingBells, 0);
}

// The counter starts at 1 and follows the bytes without a row end at 80. Tabs go to the next stop,
// and codes 10, 11 and 12 return it to 1. Other control codes count one column each, even the zero
// byte.
TEST(TextScreen, RedirectedColumnCounter) {
  struct Case {
    std::string bytes;
    int column;
  };
  const Case cases[] = {
      {"abc", 4},        {"\t", 9},
      {"abc\t", 9},      {"12345678\t", 17},
      {"abc\x0b", 1},    {"abc\f", 1},
      {"ab\n", 1},       {std::string("a\0", 2), 3},
      {"\x1c\x1d\a", 4}, {std::string(100, 'x'), 101},  // no wrapping
  };
  for (const Case& c : cases) {
    TextScreen screen = Screen();
    screen.outputRedirected = true;
    WriteChars(screen, c.bytes);
    EXPECT_EQ(screen.redirectColumn, c.column) << c.bytes;
  }
}

// The rules for fit and column moves hold with the counter in place of the cursor. After 100
// characters it stands at 101, past the row, so one "b" needs a line end first.
TEST(TextScreen, RedirectedFitAndColumnMoveUseTheCounter) {
  struct Case {
    int before;
    void (*write)(TextScreen&);
    std::string after;  // the bytes after the 'a's
  };
  const Case cases[] = {
      {69, [](TextScreen& s) { WriteText(s, std::string(16, 'b'), false); },
       "\r\n" + std::string(16, 'b')},
      {69, [](TextScreen& s) { WriteText(s, std::string(11, 'b'), false); }, std::string(11, 'b')},
      {100, [](TextScreen& s) { WriteText(s, "b", false); }, "\r\nb"},
      {100, [](TextScreen& s) { WriteText(s, "", false); }, ""},  // empty: never a line end
      {4, [](TextScreen& s) { MoveToColumn(s, 10); }, "     "},
      {14, [](TextScreen& s) { MoveToColumn(s, 10); }, "\r\n         "},
      {9, [](TextScreen& s) { MoveToColumn(s, 10); }, ""},
  };
  for (const Case& c : cases) {
    TextScreen screen = Screen();
    screen.outputRedirected = true;
    WriteChars(screen, std::string(c.before, 'a'));
    c.write(screen);
    // WriteChars adds no line ends of its own, so the first c.before bytes are just the 'a's and
    // can be cut off.
    EXPECT_EQ(screen.redirectedBytes.substr(c.before), c.after) << c.before;
  }
}

TEST(TextScreen, ConsoleTextKeepsTheCellColoursAndIgnoresTheViewport) {
  TextScreen screen = Screen(6, 21);
  screen.attribute = 0x4F;
  ClearWholeScreen(screen);
  // The current attribute now differs from that of the cells, so text written in the current
  // colour would show up in the runs below.
  screen.attribute = 0x07;
  // A LineEnd from row 21 would scroll this viewport; console text must go on to row 22 instead.
  screen.row = 21;
  screen.column = 30;
  WriteConsoleText(screen, "\r\nFile not found\r\n");
  EXPECT_EQ(ScreenRows(screen), Grid({{22, "File not found"}}));
  EXPECT_EQ(AttributeRuns(screen), AttributeGrid(0x4F));
  EXPECT_EQ(CursorOf(screen), (Cursor{23, 1}));
  EXPECT_TRUE(screen.pendingScrolls.empty());
}

TEST(TextScreen, ConsoleTextWrapsAfterColumn80) {
  TextScreen screen = Screen();
  screen.row = 3;
  screen.column = 75;
  WriteConsoleText(screen, "0123456789");
  // Columns 75 to 80 take six characters and the other four go to row 4, with no move of the whole
  // item as in WriteText.
  EXPECT_EQ(ScreenRows(screen), Grid({{3, std::string(74, ' ') + "012345"}, {4, "6789"}}));

  TextScreen full = Screen();
  WriteConsoleText(full, std::string(80, '=') + "\r\nnext");
  EXPECT_EQ(ScreenRows(full), Grid({{1, std::string(80, '=')}, {2, "next"}}));
}

// Past row 25 the whole screen moves up, viewport or not. In the second case the 80 blanks first
// overwrite "r25", so the row that moves up to 24 is empty.
TEST(TextScreen, ConsoleTextScrollsAllRowsPastTheLast) {
  struct Case {
    int fromColumn;
    std::string bytes;
    std::string row24;  // what row 25 held when it moved up
  };
  const Case cases[] = {
      {10, "\r\nX", "r25"},
      {1, std::string(80, ' ') + "X", ""},  // the wrap after column 80 scrolls as well
  };
  for (const Case& c : cases) {
    TextScreen screen = Screen(6, 21);
    MarkRows(screen);
    screen.attribute = 0x4F;
    screen.row = 25;
    screen.column = c.fromColumn;
    WriteConsoleText(screen, c.bytes);
    std::vector<int> origins;
    for (int row = 2; row <= 24; ++row) origins.push_back(row);
    std::vector<std::string> expected = MarkedGrid(origins);
    expected.push_back(FullRow(c.row24));
    expected.push_back(FullRow("X"));
    EXPECT_EQ(ScreenRows(screen), expected);
    // The new row 25 takes the current attribute, and "X" then keeps that cell colour. The blanks
    // of the second case leave row 25 at 07, which it carries up to row 24.
    EXPECT_EQ(AttributeRuns(screen), AttributeGrid(0x07, {{25, "4F*80"}}));
    EXPECT_EQ(CursorOf(screen), (Cursor{25, 2}));
    ASSERT_EQ(screen.pendingScrolls.size(), 1u);
    EXPECT_EQ(screen.pendingScrolls[0].top, 1);
    EXPECT_EQ(screen.pendingScrolls[0].bottom, 25);
    EXPECT_EQ(screen.pendingScrolls[0].attribute, 0x4F);
  }
}

TEST(TextScreen, ConsoleTextBellAndRedirection) {
  TextScreen screen = Screen();
  WriteConsoleText(screen, "a\ab");
  EXPECT_EQ(ScreenRows(screen), Grid({{1, "ab"}}));
  EXPECT_EQ(screen.pendingBells, 1);

  TextScreen redirected = Screen();
  redirected.outputRedirected = true;
  const std::string report("\r\nDisk full\a\0\n", 14);
  WriteConsoleText(redirected, report);
  // Console text goes out byte for byte: the zero byte stays and the lone line feed is not made a
  // pair, unlike in WriteText.
  EXPECT_EQ(redirected.redirectedBytes, report);
  EXPECT_EQ(ScreenRows(redirected), Grid({}));
  EXPECT_EQ(redirected.pendingBells, 0);
}
