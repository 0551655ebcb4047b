/*
 * Drives the line editor with keys that are all queued beforehand, then checks the returned entry,
 * the screen cells, the cursor and the bell count. A sequence is written as a list of pieces,
 * flattened into one queue and normally closed with Enter; the tests for a break and for the end
 * of input expect a stop code instead. The editor changes the screen it is given, so a second run
 * needs a fresh screen or builds on what the first one left.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "errors/error_stop.h"
#include "support/screen_dump.h"
#include "support/test_support.h"

namespace {

// A piece of a key sequence: text (each byte one character key, control bytes included) or one
// named key. The constructors are implicit so that a sequence reads as a plain list.
struct Keys {
  // Ends at the zero byte, so a text can't hold key code 0; the std::string form goes through here
  // and stops there too.
  Keys(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
      // The cast turns a byte into its code 0 to 255, so \xC9 gives 201 even where char is signed.
      keys.push_back({KeyName::Char, static_cast<std::uint8_t>(*p)});
    }
  }
  Keys(KeyName name) : keys{{name, 0}} {}
  Keys(const std::string& text) : Keys(text.c_str()) {}
  std::vector<Key> keys;
};

// Every key already waiting, as when it was typed ahead; nothing comes after the queue.
Keyboard TypedAhead(const std::vector<Keys>& pieces) {
  Keyboard keyboard;
  for (const Keys& piece : pieces) {
    // Pieces are joined without a mark between them, so two neighbouring texts reach the editor
    // like one longer text.
    keyboard.queue.insert(keyboard.queue.end(), piece.keys.begin(), piece.keys.end());
  }
  return keyboard;
}

TextScreen ScreenAt(int row, int column) {
  TextScreen screen;
  screen.row = row;
  screen.column = column;
  return screen;
}

constexpr const char* kEnter = "\r";

}  // namespace

// Each sequence is typed at (1, 1) and ended with Enter; Enter puts the screen cursor back on
// the cursor index, so its column tells the index.
TEST(LineEditor, KeySequencesGiveEntryCursorAndEcho) {
  struct Case {
    const char* what;
    std::initializer_list<Keys> keys;
    std::string entry;
    std::size_t index;
    // Bells still pending at the end: one for each refused key in these cases, so four refused
    // control characters give 4.
    int bells;
  };
  // Tab fills up to the next index that is a multiple of 8: from index 3 it places 5 blanks, from
  // 8 a whole 8 to reach 16.
  const std::string blanks8(8, ' ');
  const Case cases[] = {
      {"plain typing", {"hello"}, "hello", 5, 0},
      {"Ctrl-Left to the word before", {"abc def ghi", KeyName::CtrlLeft}, "abc def ghi", 8, 0},
      {"Ctrl-B twice", {"abc def ghi\x02\x02"}, "abc def ghi", 4, 0},
      {"Ctrl-Left over separators",
       {"ab, cd", KeyName::CtrlLeft, KeyName::CtrlLeft},
       "ab, cd",
       0,
       0},
      {"Ctrl-Left inside a word", {"abc def", KeyName::Left, KeyName::CtrlLeft}, "abc def", 4, 0},
      {"Ctrl-Right to the next word",
       {"abc def", KeyName::Home, KeyName::CtrlRight},
       "abc def",
       4,
       0},
      {"Ctrl-F twice reaches the end", {"abc def", KeyName::Home, "\x06\x06"}, "abc def", 7, 0},
      {"Ctrl-Right from separators", {"  ab", KeyName::Home, KeyName::CtrlRight}, "  ab", 2, 0},
      {"Backspace removes before the cursor", {"abc", KeyName::Left, "\b"}, "ac", 1, 0},
      {"Backspace at index 0 takes the first character", {"abc", KeyName::Home, "\b"}, "bc", 0, 0},
      {"Backspace on an empty entry", {"\b"}, "", 0, 0},
      {"Del under the cursor", {"abc", KeyName::Home, KeyName::Delete}, "bc", 0, 0},
      {"Del at the end does nothing", {"abc", KeyName::Delete}, "abc", 3, 0},
      {"Tab at index 3 places 5 blanks", {"abc\t"}, "abc     ", 8, 0},
      {"Tab at index 8 places 8 blanks", {"abcdefgh\t"}, "abcdefgh" + blanks8, 16, 0},
      {"Tab at index 0", {"\tx"}, blanks8 + "x", 9, 0},
      {"typing overwrites", {"abc", KeyName::Home, "XY"}, "XYc", 2, 0},
      {"Ins pushes the rest right", {"abc", KeyName::Home, KeyName::Insert, "XY"}, "XYabc", 2, 0},
      {"Ctrl-R switches like Ins", {"abc", KeyName::Home, "\x12X"}, "Xabc", 1, 0},
      {"Ins twice is off again",
       {"abc", KeyName::Home, KeyName::Insert, KeyName::Insert, "X"},
       "Xbc",
       1,
       0},
      {"Left turns insert off", {"abc", KeyName::Insert, KeyName::Left, "Y"}, "abY", 3, 0},
      {"Right turns insert off",
       {"abc", KeyName::Home, KeyName::Insert, KeyName::Right, "X"},
       "aXc",
       2,
       0},
      {"Home turns insert off", {"abc", KeyName::Insert, KeyName::Home, "X"}, "Xbc", 1, 0},
      {"Ctrl-Left turns insert off",
       {"ab cd", KeyName::Insert, KeyName::CtrlLeft, "X"},
       "ab Xd",
       4,
       0},
      {"Backspace keeps insert",
       {"abc", KeyName::Home, KeyName::Right, KeyName::Insert, "\bX"},
       "Xbc",
       1,
       0},
      {"Del keeps insert",
       {"abc", KeyName::Home, KeyName::Insert, KeyName::Delete, "X"},
       "Xbc",
       1,
       0},
      {"Tab keeps insert", {"ab", KeyName::Home, KeyName::Insert, "\t"}, blanks8 + "ab", 8, 0},
      {"Right at the end adds a blank", {"ab", KeyName::Right}, "ab ", 3, 0},
      {"Ctrl-Backslash and Ctrl-] move", {"abc\x1d\x1dX\x1cY"}, "aXcY", 4, 0},
      {"Ctrl-Backslash at the end adds a blank", {"ab\x1c"}, "ab ", 3, 0},
      {"Left at index 0 does nothing", {"a", KeyName::Left, KeyName::Left, "X"}, "X", 1, 0},
      {"Home and End", {"abc\x0bX\x0eY"}, "XbcY", 4, 0},
      {"End key", {"abc", KeyName::Home, KeyName::End, "d"}, "abcd", 4, 0},
      {"Ctrl-End erases to the end", {"abcdef\x0b\x1c\x1c", KeyName::CtrlEnd}, "ab", 2, 0},
      {"Ctrl-E erases to the end", {"abcdef", KeyName::Left, "\x05"}, "abcde", 5, 0},
      {"Escape erases and editing goes on", {"abc\x1bxy"}, "xy", 2, 0},
      {"Ctrl-U erases", {"abc\x15"}, "", 0, 0},
      {"Ctrl-J does nothing", {"ab\nc"}, "abc", 3, 0},
      {"Ctrl-J turns insert off", {"ab", KeyName::Home, KeyName::Insert, "\nX"}, "Xb", 1, 0},
      {"Enter takes the whole entry", {"abc", KeyName::Home}, "abc", 0, 0},
      {"control characters are placed",
       {"\x01\x04\x0f\x10\x11\x13\x16\x1a\x7f"},
       "\x01\x04\x0f\x10\x11\x13\x16\x1a\x7f",
       9,
       0},
      {"high bytes are placed", {"\xC9\xFF"}, "\xC9\xFF", 2, 0},
      {"F1 does nothing", {"ab", KeyName::FunctionKey, "c"}, "abc", 3, 0},
      {"Up is refused", {"ab", KeyName::Up, "c"}, "abc", 3, 1},
      {"Down is refused", {"ab", KeyName::Down, "c"}, "abc", 3, 1},
      {"PgUp and PgDn are refused", {"ab", KeyName::PageUp, KeyName::PageDown}, "ab", 2, 2},
      {"Ctrl-Home, Ctrl-PgUp, Ctrl-PgDn are refused",
       {"ab", KeyName::CtrlHome, KeyName::CtrlPageUp, KeyName::CtrlPageDown},
       "ab",
       2,
       3},
      {"Shift-Tab, Ctrl-PrtSc, Ctrl-2 are refused",
       {"ab", KeyName::ShiftTab, KeyName::CtrlPrintScreen, KeyName::Ctrl2},
       "ab",
       2,
       3},
      {"Alt keys and modified function keys are refused",
       {"ab", KeyName::AltKey, KeyName::ModifiedFunctionKey},
       "ab",
       2,
       2},
      {"Ctrl-G, Ctrl-L, Ctrl-^, Ctrl-_ are refused", {"ab\x07\x0c\x1e\x1f"}, "ab", 2, 4},
      {"a refused key keeps insert",
       {"ab", KeyName::Home, KeyName::Insert, KeyName::Up, "X"},
       "Xab",
       1,
       1},
  };
  for (const Case& c : cases) {
    TextScreen screen;
    std::vector<Keys> pieces(c.keys);
    pieces.push_back(kEnter);
    Keyboard keyboard = TypedAhead(pieces);
    EXPECT_EQ(RunLineEditor(screen, keyboard), c.entry) << c.what;
    EXPECT_EQ(CursorOf(screen), (Cursor{1, static_cast<int>(c.index) + 1})) << c.what;
    // The whole screen is compared, so characters that an erased or shortened entry left behind
    // would fail the case.
    EXPECT_EQ(ScreenRows(screen), Grid({{1, c.entry}})) << c.what;
    EXPECT_EQ(screen.pendingBells, c.bells) << c.what;
    EXPECT_FALSE(screen.cursorShown) << c.what;
  }
}

TEST(LineEditor, EchoUsesTheCurrentColours) {
  TextScreen screen;
  screen.attribute = 0x4F;
  Keyboard keyboard = TypedAhead({"abc", kEnter});
  RunLineEditor(screen, keyboard);
  // Three cells carry 4F and the other 77 of the row keep 07, so the editor paints just the cells
  // it writes, and Enter paints none.
  EXPECT_EQ(AttributeRuns(screen)[0], "4F*3 07*77");
}

TEST(LineEditor, TheEntryStopsAt255Bytes) {
  // Each End ends a group, so what follows it is placed as a group of its own.
  Keyboard oneAtATime = TypedAhead({std::string(255, 'a'), KeyName::End, "b", kEnter});
  TextScreen screen;
  // The 255 bytes go in as fifteen groups of 16 and one of 15; the b, cut off from them by End,
  // would be byte 256 and rings the bell.
  EXPECT_EQ(RunLineEditor(screen, oneAtATime), std::string(255, 'a'));
  EXPECT_EQ(screen.pendingBells, 1);

  // A group that would pass the limit is refused whole, not cut to what still fits.
  Keyboard group = TypedAhead({std::string(250, 'a'), KeyName::End, "bbbbbb", "c", kEnter});
  screen = TextScreen{};
  // The six b's and the c lie next to each other in the queue and form one group of 7: 250 + 7
  // passes 255, so even the c is lost and one bell sounds.
  EXPECT_EQ(RunLineEditor(screen, group), std::string(250, 'a'));
  EXPECT_EQ(screen.pendingBells, 1);

  // Keys typed ahead go in groups of 16: fifteen groups fit, the sixteenth would pass the limit.
  Keyboard typedAhead = TypedAhead({std::string(256, 'a'), kEnter});
  screen = TextScreen{};
  // 15 times 16 is 240; the last 16 would make 256, so all of them go, though 15 would fit.
  EXPECT_EQ(RunLineEditor(screen, typedAhead), std::string(240, 'a'));
  EXPECT_EQ(screen.pendingBells, 1);

  // A key that does nothing does not end a group either.
  Keyboard withF1 =
      TypedAhead({std::string(250, 'a'), KeyName::End, "bbb", KeyName::FunctionKey, "ccc", kEnter});
  screen = TextScreen{};
  // Were F1 to end the group, bbb would fit at 253 and only ccc would be refused; as one group of
  // 6 they would make 256.
  EXPECT_EQ(RunLineEditor(screen, withF1), std::string(250, 'a'));
  EXPECT_EQ(screen.pendingBells, 1);

  // Overwriting inside a full entry does not make it longer.
  Keyboard overwrite = TypedAhead({std::string(255, 'a'), KeyName::Home, "xy", kEnter});
  screen = TextScreen{};
  // Both characters replace existing ones at index 0 and 1, so the length stays 255 and no bell
  // sounds.
  EXPECT_EQ(RunLineEditor(screen, overwrite), "xy" + std::string(253, 'a'));
  EXPECT_EQ(screen.pendingBells, 0);

  // Neither Tab nor Right arrow can pass it either.
  Keyboard tab = TypedAhead({std::string(250, 'a'), KeyName::End, "\t", KeyName::Right, kEnter});
  screen = TextScreen{};
  // Tab at index 250 needs 6 blanks to reach 256 and is refused with a bell; Right then adds its
  // single blank, giving 251 bytes.
  EXPECT_EQ(RunLineEditor(screen, tab), std::string(250, 'a') + ' ');
  EXPECT_EQ(screen.pendingBells, 1);
}

// Columns 71 to 80 take the first ten letters, the other ten go to row 4, and the cursor stops
// behind them in column 11.
TEST(LineEditor, EntryWrapsOverTheRowEnd) {
  TextScreen screen = ScreenAt(3, 71);
  Keyboard keyboard = TypedAhead({"abcdefghijKLMNOPQRST", kEnter});
  EXPECT_EQ(RunLineEditor(screen, keyboard), "abcdefghijKLMNOPQRST");
  EXPECT_EQ(ScreenRows(screen),
            Grid({{3, std::string(70, ' ') + "abcdefghij"}, {4, "KLMNOPQRST"}}));
  EXPECT_EQ(CursorOf(screen), (Cursor{4, 11}));
}

// After 20 letters the cursor is at index 20. Eleven steps left give index 9, which is column 80
// of row 3; ten steps give index 10, column 1 of row 4, from where Backspace takes the j out of
// the row above.
TEST(LineEditor, CursorStepsBackOverTheRowEnd) {
  struct Case {
    const char* what;
    std::initializer_list<Keys> keys;
    std::string row3;
    std::string row4;
    Cursor cursor;
  };
  const std::string lead(70, ' ');
  const Case cases[] = {
      {"Left from column 1 to column 80 of the row above",
       {"abcdefghijKLMNOPQRST", std::string(11, '\x1d')},
       lead + "abcdefghij",
       "KLMNOPQRST",
       {3, 80}},
      {"Backspace at column 1 pulls the next row back",
       {"abcdefghijKLMNOPQRST", std::string(10, '\x1d'), "\b"},
       lead + "abcdefghiK",
       "LMNOPQRST",
       {3, 80}},
      {"Home goes back to the first row",
       {"abcdefghijKLMNOPQRST", KeyName::Home, "X"},
       lead + "Xbcdefghij",
       "KLMNOPQRST",
       {3, 72}},
      {"Insert at the start pushes over the row end",
       {"abcdefghijKLM", KeyName::Home, KeyName::Insert, "XY"},
       lead + "XYabcdefgh",
       "ijKLM",
       {3, 73}},
      {"Escape blanks both rows", {"abcdefghijKLM\x1b"}, "", "", {3, 71}},
  };
  for (const Case& c : cases) {
    TextScreen screen = ScreenAt(3, 71);
    std::vector<Keys> pieces(c.keys);
    pieces.push_back(kEnter);
    Keyboard keyboard = TypedAhead(pieces);
    RunLineEditor(screen, keyboard);
    EXPECT_EQ(ScreenRows(screen), Grid({{3, c.row3}, {4, c.row4}})) << c.what;
    EXPECT_EQ(CursorOf(screen), c.cursor) << c.what;
  }
}

// The ten letters fill columns 71 to 80, so index 10, behind the entry, is column 1 of row 4
// although nothing is written there.
TEST(LineEditor, EntryEndingInColumn80LeavesTheCursorOnTheNextRow) {
  TextScreen screen = ScreenAt(3, 71);
  Keyboard keyboard = TypedAhead({"abcdefghij", kEnter});
  EXPECT_EQ(RunLineEditor(screen, keyboard), "abcdefghij");
  EXPECT_EQ(CursorOf(screen), (Cursor{4, 1}));
  EXPECT_EQ(ScreenRows(screen), Grid({{3, std::string(70, ' ') + "abcdefghij"}}));
}

// Column 81 lies one past the last cell of row 3; the editor treats it as column 1 of row 4, so
// two letters end in column 3.
TEST(LineEditor, EditingStartsOnTheNextRowWhenTheRowIsFull) {
  TextScreen screen = ScreenAt(3, 81);
  Keyboard keyboard = TypedAhead({"ab", kEnter});
  EXPECT_EQ(RunLineEditor(screen, keyboard), "ab");
  EXPECT_EQ(ScreenRows(screen), Grid({{4, "ab"}}));
  EXPECT_EQ(CursorOf(screen), (Cursor{4, 3}));
}

// The wrap from row 24 scrolls the text up by one, so the entry's start moves to row 23. Home must
// follow it there: the X lands in column 71 of row 23 and the cursor in 72.
TEST(LineEditor, WrappingOnTheLastViewportRowScrollsTheEntryAlong) {
  TextScreen screen = ScreenAt(24, 71);
  screen.cells[0][0].code = '#';  // row 1 scrolls away
  Keyboard keyboard = TypedAhead({"abcdefghijKLMNOPQRST", KeyName::Home, "X", kEnter});
  EXPECT_EQ(RunLineEditor(screen, keyboard), "XbcdefghijKLMNOPQRST");
  EXPECT_EQ(ScreenRows(screen),
            Grid({{23, std::string(70, ' ') + "Xbcdefghij"}, {24, "KLMNOPQRST"}}));
  EXPECT_EQ(CursorOf(screen), (Cursor{23, 72}));
}

TEST(LineEditor, CtrlTSwitchesTheKeyLabelRow) {
  TextScreen screen;
  // The b is a piece of its own because a hex escape takes every hex digit after it: \x14b would
  // be read as one number.
  Keyboard keyboard = TypedAhead({"a\x14", "b", kEnter});
  EXPECT_EQ(RunLineEditor(screen, keyboard), "ab");
  EXPECT_TRUE(screen.keyLabelRow);
  EXPECT_EQ(ScreenRows(screen)[24].substr(0, 10), "1       2 ");
  EXPECT_EQ(ScreenRows(screen)[0], FullRow("ab"));
  EXPECT_EQ(CursorOf(screen), (Cursor{1, 3}));

  // Runs on the same screen, since it has to switch off the label row that the first run turned
  // on.
  Keyboard again = TypedAhead({"\x14", kEnter});
  RunLineEditor(screen, again);
  EXPECT_FALSE(screen.keyLabelRow);
  EXPECT_EQ(ScreenRows(screen)[24], FullRow(""));
}

// The letters take columns 5 to 10, so the cursor must go from Home to column 11 before the stop
// is raised. The text queued after the break doesn't reach the screen.
TEST(LineEditor, CtrlBreakMovesToTheEndThenBreaks) {
  TextScreen screen = ScreenAt(2, 5);
  Keyboard keyboard = TypedAhead({"abcdef", KeyName::Home, KeyName::CtrlBreak, "never"});
  EXPECT_EQ(RaisedError([&] { RunLineEditor(screen, keyboard); }), kBreakStopCode);
  EXPECT_EQ(CursorOf(screen), (Cursor{2, 11}));
  EXPECT_EQ(ScreenRows(screen), Grid({{2, "    abcdef"}}));
}

// Two lefts put the cursor at index 1; the queue then runs dry and the cursor goes to index 3,
// column 4, before error 62.
TEST(LineEditor, EndOfInputMovesToTheEndThenRaises62) {
  TextScreen screen = ScreenAt(2, 1);
  Keyboard keyboard = TypedAhead({"abc", KeyName::Left, KeyName::Left});
  EXPECT_EQ(RaisedError([&] { RunLineEditor(screen, keyboard); }), 62);
  EXPECT_EQ(CursorOf(screen), (Cursor{2, 4}));
}

// Redirected output holds just the finished entry, without the steps of editing, and the cells
// stay blank.
TEST(LineEditor, RedirectedOutputGetsTheEntryOnceAtTheEnd) {
  TextScreen screen;
  screen.outputRedirected = true;
  Keyboard keyboard = TypedAhead({"abc\bd", KeyName::Home, "X", kEnter});
  EXPECT_EQ(RunLineEditor(screen, keyboard), "Xbd");
  EXPECT_EQ(screen.redirectedBytes, "Xbd");
  EXPECT_EQ(ScreenRows(screen), Grid({}));
}
