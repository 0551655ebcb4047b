/*
 * Feeds prompted input whole key sequences and checks the one string it returns, the rows it
 * leaves behind and the stop that ends a request early. An entry is closed with Enter, trimmed and
 * unquoted, and either returned or refused with a message and asked for again. A test of a refusal
 * must therefore queue a second, acceptable entry, or the request runs out of keys and stops with
 * code 62.
 */
#include "console/prompted_input.h"

#include <gtest/gtest.h>

#include "errors/error_stop.h"
#include "support/screen_dump.h"
#include "support/test_support.h"

namespace {

TextScreen ScreenAt(int row) {
  TextScreen screen;
  screen.row = row;
  return screen;
}

// The stop that ends the request, or a stop code of 0 when it returned.
RunStop StopOfRequest(TextScreen& screen, Keyboard& keyboard, const std::string& prompt) {
  return StopOf([&] { PromptedInput(screen, keyboard, prompt, true); });
}

}  // namespace

// Unquoted text loses leading and trailing blanks; a quote at the start keeps everything up to the
// closing quote or the end of the entry. A quote further in is plain text, as in ab"c.
TEST(PromptedInput, EntryBecomesOneString) {
  struct Case {
    std::string typed;
    std::string value;
  };
  const Case cases[] = {
      {"\r", ""},
      {"    \r", ""},
      {"  y  \r", "y"},
      {"Y\r", "Y"},
      {"\"y\"\r", "y"},
      {"\"  y  \"\r", "  y  "},
      {"\"a, b\"\r", "a, b"},
      {"  \"x\"   \r", "x"},
      {"\"open to the end  \r", "open to the end  "},
      {"c:\\data\\ \r", "c:\\data\\"},
      {"ab\"c\r", "ab\"c"},
      {"a b\r", "a b"},
      {"\t\"t\"\r", "t"},  // Tab places blanks, skipped like any leading blank
  };
  for (const Case& c : cases) {
    TextScreen screen;
    Keyboard keyboard = Typed(c.typed);
    EXPECT_EQ(PromptedInput(screen, keyboard, "", false), c.value) << c.typed;
    EXPECT_TRUE(keyboard.queue.empty()) << c.typed;  // accepted at once, nothing asked again
  }
}

TEST(PromptedInput, RightArrowBlankIsDroppedUnlessQuoted) {
  TextScreen screen;
  Keyboard plain = Typed("ab");
  plain.queue.push_back({KeyName::Right, 0});
  plain.queue.push_back({KeyName::Char, 13});
  EXPECT_EQ(PromptedInput(screen, plain, "", false), "ab");

  // The quote is never closed, so the blank that Right adds behind ab counts as part of the value.
  Keyboard quoted = Typed("\"ab");
  quoted.queue.push_back({KeyName::Right, 0});
  quoted.queue.push_back({KeyName::Char, 13});
  EXPECT_EQ(PromptedInput(screen, quoted, "", false), "ab ");
}

// A comma outside quotes starts a second value, and so does anything but blanks behind a closing
// quote.
TEST(PromptedInput, EntriesWithMoreThanOneValueAreAskedAgain) {
  const std::string refused[] = {"y,n", "a,", ",", "\"a\"b", "\"a\" b", "\"a\",b", " \"\" x"};
  for (const std::string& typed : refused) {
    TextScreen screen;
    Keyboard keyboard = Typed(typed + "\rok\r");
    EXPECT_EQ(PromptedInput(screen, keyboard, "", false), "ok") << typed;
    EXPECT_EQ(ScreenRows(screen)[2], FullRow("Redo from start")) << typed;
  }
}

TEST(PromptedInput, RefusalLayoutWithTheQuestionMark) {
  TextScreen screen = ScreenAt(5);
  Keyboard keyboard = Typed("y,n\r  yes \r");
  EXPECT_EQ(PromptedInput(screen, keyboard, "   Answer", true), "yes");
  EXPECT_EQ(ScreenRows(screen),
            Grid({{5, "   Answer? y,n"}, {7, "Redo from start"}, {8, "   Answer?   yes "}}));
  EXPECT_EQ(screen.row, 9);
  EXPECT_EQ(screen.column, 1);
}

// Each refusal takes three rows, so the prompts stand in rows 2, 5 and 8.
TEST(PromptedInput, RefusalLayoutWithoutTheQuestionMark) {
  TextScreen screen = ScreenAt(2);
  Keyboard keyboard = Typed("\"a\"b\r\"a\"b\rc\r");
  EXPECT_EQ(PromptedInput(screen, keyboard, "Path...", false), "c");
  EXPECT_EQ(ScreenRows(screen), Grid({{2, "Path...\"a\"b"},
                                      {4, "Redo from start"},
                                      {5, "Path...\"a\"b"},
                                      {7, "Redo from start"},
                                      {8, "Path...c"}}));
}

TEST(PromptedInput, LineEndStartsWhereTheCursorStoodAtEnter) {
  // Enter with the cursor on the first row of a two-row entry: the line end goes from there to
  // the entry's second row, so the message follows the entry with no empty row between.
  TextScreen screen = ScreenAt(1);
  // The prompt takes 2 columns, so 78 of the 80 x fit in row 1 and the other two go to row 2 with
  // the comma; \x0b acts as Home.
  Keyboard keyboard = Typed(std::string(80, 'x') + ",\x0b\rok\r");
  EXPECT_EQ(PromptedInput(screen, keyboard, "> ", false), "ok");
  EXPECT_EQ(
      ScreenRows(screen),
      Grid({{1, "> " + std::string(78, 'x')}, {2, "xx,"}, {3, "Redo from start"}, {4, "> ok"}}));
}

// 70 dashes and 10 letters fill row 3, which already puts the cursor on row 4; the line end then
// moves it to row 5.
TEST(PromptedInput, EntryEndingInColumn80LeavesAnEmptyRow) {
  TextScreen screen = ScreenAt(3);
  Keyboard keyboard = Typed("abcdefghij\r");
  EXPECT_EQ(PromptedInput(screen, keyboard, std::string(70, '-'), false), "abcdefghij");
  EXPECT_EQ(ScreenRows(screen), Grid({{3, std::string(70, '-') + "abcdefghij"}}));
  EXPECT_EQ(screen.row, 5);
  EXPECT_EQ(screen.column, 1);
}

// Code 0x0B first sends the cursor back to the start of the entry, so column 10, right behind the
// 6 columns of "Name? " and the 3 letters, shows that the break moved it to the end.
TEST(PromptedInput, CtrlCBreaksRightBehindTheTypedText) {
  struct Case {
    const char* what;
    Key breakKey;
  };
  const Case cases[] = {{"Ctrl-C", {KeyName::Char, 3}}, {"Ctrl-Break", {KeyName::CtrlBreak, 0}}};
  for (const Case& c : cases) {
    TextScreen screen = ScreenAt(4);
    Keyboard keyboard = Typed("abc\x0b");
    keyboard.queue.push_back(c.breakKey);
    RunStop stop = StopOfRequest(screen, keyboard, "Name");
    EXPECT_EQ(stop.stopCode, kBreakStopCode) << c.what;
    EXPECT_EQ(ScreenRows(screen), Grid({{4, "Name? abc"}})) << c.what;
    EXPECT_EQ(screen.row, 4) << c.what;
    EXPECT_EQ(screen.column, 10) << c.what;
  }
}

TEST(PromptedInput, EndOfInputRaises62BehindTheEntry) {
  TextScreen screen = ScreenAt(4);
  Keyboard keyboard = Typed("ab\x0b");
  RunStop stop = StopOfRequest(screen, keyboard, "Name");
  EXPECT_EQ(stop.stopCode, 62);
  EXPECT_EQ(screen.column, 9);

  // Also after a refusal: the request never returns without an accepted entry.
  TextScreen again;
  Keyboard refusedThenEnded = Typed("a,b\r");
  EXPECT_EQ(StopOfRequest(again, refusedThenEnded, "").stopCode, 62);
}

// The first line end closes the entry x,y and the second makes the empty row before the message.
// The b that Backspace removed doesn't appear.
TEST(PromptedInput, RedirectedOutputIsATranscript) {
  TextScreen screen;
  screen.outputRedirected = true;
  Keyboard keyboard = Typed("x,y\rab\bc\r");
  EXPECT_EQ(PromptedInput(screen, keyboard, "Path", true), "ac");
  EXPECT_EQ(screen.redirectedBytes, "Path? x,y\r\n\r\nRedo from start\r\nPath? ac\r\n");
}
