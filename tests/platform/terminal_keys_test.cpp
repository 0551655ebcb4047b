/*
 * Checks TranslateTerminalKey against a table of reported keys and the program key expected for
 * each, then against reports it must drop. The first test needs a value for every row and compares
 * its name, and its code where the row expects KeyName::Char. The second test needs an empty
 * optional.
 */
#include "platform/terminal_keys.h"

#include <gtest/gtest.h>

namespace {

// When isText is true, name holds the typed character itself in UTF-8; otherwise it names a key.
// Text is expected as one byte of the PC set, so the two bytes C3 A9 come out as 0x82.
struct KeyCase {
  bool isText;
  const char* name;
  KeyName key;
  int code;  // the byte of a Char key
};

// What the terminal library reports for each key, and the key the program sees.
const KeyCase kKeyCases[] = {
    {false, "Enter", KeyName::Char, 13},
    {false, "Escape", KeyName::Char, 27},
    {false, "Backspace", KeyName::Char, 8},
    {false, "Tab", KeyName::Char, 9},
    {false, "C-a", KeyName::Char, 1},
    {false, "C-c", KeyName::Char, 3},
    {false, "C-z", KeyName::Char, 26},
    {false, "C-h", KeyName::Char, 8},
    {false, "C-j", KeyName::Char, 10},
    {false, "C-\\", KeyName::Char, 28},
    {false, "C-]", KeyName::Char, 29},
    {false, "C-^", KeyName::Char, 30},
    {false, "C-_", KeyName::Char, 31},
    {false, "C- ", KeyName::Ctrl2, 0},
    {false, "Up", KeyName::Up, 0},
    {false, "S-Left", KeyName::Left, 0},
    {false, "Right", KeyName::Right, 0},
    {false, "PageDown", KeyName::PageDown, 0},
    {false, "Insert", KeyName::Insert, 0},
    {false, "Delete", KeyName::Delete, 0},
    {false, "C-Left", KeyName::CtrlLeft, 0},
    {false, "C-End", KeyName::CtrlEnd, 0},
    {false, "S-Tab", KeyName::ShiftTab, 0},
    {false, "F1", KeyName::FunctionKey, 0},
    {false, "F12", KeyName::FunctionKey, 0},
    {false, "S-F3", KeyName::ModifiedFunctionKey, 0},
    {false, "F17", KeyName::ModifiedFunctionKey, 0},
    {false, "M-x", KeyName::AltKey, 0},
    {false, "M-7", KeyName::AltKey, 0},
    {false, "M-=", KeyName::AltKey, 0},
    {true, "a", KeyName::Char, 'a'},
    {true, " ", KeyName::Char, ' '},
    {true, "\xc3\xa9", KeyName::Char, 0x82},      // é
    {true, "\xe2\x94\x80", KeyName::Char, 0xC4},  // ─
};

}  // namespace

TEST(TerminalKeys, TerminalKeysMapOntoProgramKeys) {
  for (const KeyCase& c : kKeyCases) {
    // The ASSERT stops the test at the first row without a value, because the lines after it
    // dereference key.
    std::optional<Key> key = TranslateTerminalKey(c.isText, c.name);
    ASSERT_TRUE(key.has_value()) << c.name;
    EXPECT_EQ(key->name, c.key) << c.name;
    // The 0 in rows for named keys is never compared. Ctrl-Space is such a row: it is expected as
    // Ctrl2, not as a Char with code 0.
    if (c.key == KeyName::Char) {
      EXPECT_EQ(key->code, c.code) << c.name;
    }
  }
}

TEST(TerminalKeys, UnknownKeysAreDropped) {
  // The first entry spells out std::pair to give the list its element type; the bare braces after
  // it rely on that.
  for (auto [isText, name] : {std::pair{false, "C-Up"},
                              {false, "Begin"},
                              {false, "M-Left"},
                              {true, "\xe2\x82\xac"} /* € is not in the PC set */}) {
    EXPECT_FALSE(TranslateTerminalKey(isText, name).has_value()) << name;
  }
}
