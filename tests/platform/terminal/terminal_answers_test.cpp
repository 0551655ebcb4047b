#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys/key_decoder.h"
#include "platform/terminal/terminal_answers.h"

namespace {

const std::vector<int> kListingStops = {10, 30, 40, 50, 60, 62, 70};

// Feeds `input` through the key decoder byte by byte, as the start reads it, the answers into
// `answers`; at the end the wait for the rest of a key is given up. Returns the bytes of the keys.
std::string Scan(const std::string& input, TerminalAnswers& answers) {
  KeyDecoder decoder;
  std::vector<TerminalInput> inputs;
  for (char byte : input) DecodeKeys(decoder, std::string_view(&byte, 1), inputs);
  EndEscapeWait(decoder, inputs);
  std::string keys;
  for (const TerminalInput& in : inputs) {
    if (in.kind == InputKind::Answer) TakeStateAnswer(in.bytes, answers);
    if (in.kind == InputKind::Key) keys += in.bytes;
  }
  return keys;
}

int ModeAnswerOf(const TerminalAnswers& answers, int number) {
  for (int i = 0; i < kRestoredModeCount; ++i) {
    if (kRestoredModes[i].number == number) return answers.modes[i];
  }
  return -1;
}

}  // namespace

TEST(TerminalAnswers, AnswersAreTakenAndKeysAroundThemPassOnInOrder) {
  // As xterm answers the start's questions, with keys typed before, between and after.
  TerminalAnswers answers;
  std::string keys = Scan(
      "y\x1b[?5;1$y\x1b[?7;2$y\x1b[A\x1b[?12;4$y\x1b[?25;0$y\x1bP1$r4 q\x1b\\"
      "\x1bP1$r0;1m\x1b\\\x1bPx\x1b\x1b[2$\x1bP2$u1/9/17/81\x1b\\\x1b[0nzz",
      answers);
  // Up arrow, Alt-P then x, Escape, rxvt's Shift-Insert: keys, not answers.
  EXPECT_EQ(keys, "y\x1b[A\x1bPx\x1b\x1b[2$zz");
  EXPECT_EQ(ModeAnswerOf(answers, 5), kModeSet);
  EXPECT_EQ(ModeAnswerOf(answers, 7), kModeReset);
  EXPECT_EQ(ModeAnswerOf(answers, 12), kModeFixed);
  EXPECT_EQ(ModeAnswerOf(answers, 25), kModeFixed);
  EXPECT_EQ(answers.cursorStyle, 4);
  EXPECT_EQ(answers.rendition, "0;1");
  EXPECT_TRUE(answers.tabStopsAnswered);
  EXPECT_EQ(answers.tabStops, (std::vector<int>{1, 9, 17, 81}));
  EXPECT_TRUE(answers.statusAnswered);
}

TEST(TerminalAnswers, RefusedAndCutOffAnswersLeaveTheStateUnknown) {
  TerminalAnswers answers;
  // An invalid request (DCS 0 $ r), a style that is no number, a rendition that is no list, a
  // string broken off by a key, and the answer right behind it.
  EXPECT_EQ(Scan("\x1bP0$r\x1b\\\x1bP1$rx q\x1b\\\x1bP1$r\x1b[m\x1b\\\x1bP1$r\x1b[?5;2$y", answers),
            "\x1bP1$r\x1b[m\x1b\\\x1bP1$r");
  EXPECT_EQ(ModeAnswerOf(answers, 5), kModeReset);
  answers.modes = {};
  EXPECT_EQ(answers.cursorStyle, -1);
  EXPECT_EQ(answers.rendition, "");
  EXPECT_FALSE(answers.statusAnswered);
  // An answer the terminal stopped in the middle of is handed on when the wait gives up.
  EXPECT_EQ(Scan("\x1b[?5;", answers), "\x1b[?5;");
  EXPECT_EQ(ModeAnswerOf(answers, 5), kNoAnswer);
}

TEST(TerminalAnswers, RestorePutsBackWhatWasAnsweredOrTheUsualSetting) {
  TerminalAnswers answered;
  Scan(
      "\x1b[?1;1$y\x1b[?5;1$y\x1b[?7;2$y\x1b[?12;2$y\x1b[?25;1$y\x1b[?66;2$y\x1bP1$r2 q\x1b\\"
      "\x1bP1$r1m\x1b\\\x1bP2$u5/13/81\x1b\\",
      answered);
  TerminalAnswers none;
  const TerminfoModes xterm = {"\x1b[?1h\x1b=", "\x1b[?1l\x1b>", "\x1b[2 q"};
  const TerminfoModes rxvt = {"\x1b=", "\x1b>", ""};
  const std::string usualTabs =
      "\x1b[m\x1b"
      "7\x1b[3g\x1b[9G\x1bH\x1b[8C\x1bH\x1b[8C\x1bH\x1b"
      "8";
  struct Case {
    const char* name;
    const TerminalAnswers& answers;
    TerminfoModes terminfo;
    std::vector<int> programStops;
    bool shapeChanged;
    int columns;
    std::string restore;
  };
  const Case cases[] = {
      // The program's stops are cleared one by one and the terminal's set again; the stop behind
      // the last column (81) is no stop a move can reach and is left as it is. The keypad's
      // transmit mode goes off, and the cursor keys' mode it switched comes back as answered;
      // the keypad mode it switched off is as answered already.
      {"answered", answered, xterm, kListingStops, true, 80,
       "\x1b[m\x1b"
       "7\x1b[10G\x1b[g\x1b[30G\x1b[g\x1b[40G\x1b[g\x1b[50G\x1b[g\x1b[60G\x1b[g\x1b[62G\x1b[g"
       "\x1b[70G\x1b[g\x1b[5G\x1bH\x1b[13G\x1bH\x1b"
       "8\x1b[?1l\x1b>\x1b[2 q\x1b[?1h\x1b[?5h\x1b[?7l\x1b[?12l\x1b[?25h\x1b[1m"},
      // No stops of the program's set, no cursor style ever set: neither is given back, nor the
      // blink that only a style switches.
      {"answered, nothing of it changed",
       answered,
       xterm,
       {},
       false,
       80,
       "\x1b[m\x1b[?1l\x1b>\x1b[?1h\x1b[?5h\x1b[?7l\x1b[?25h\x1b[1m"},
      // A terminal that tells nothing: the usual settings, every eighth column. Reverse screen
      // and autowrap are as the start set them, the keypad was never switched: only the cursor
      // comes back.
      {"unanswered", none, {}, kListingStops, false, 30, usualTabs + "\x1b[?25h"},
      // The style by the entry's own-cursor sequence and blink once the program changed the
      // style; the cursor keys as rmkx left them.
      {"unanswered, style changed", none, xterm, kListingStops, true, 30,
       usualTabs + "\x1b[?1l\x1b>\x1b[2 q\x1b[?12l\x1b[?25h"},
      // A keypad sequence that says nothing of the cursor keys may have switched them.
      {"unanswered, keypad alone", none, rxvt, {}, false, 80, "\x1b[m\x1b>\x1b[?1l\x1b[?25h"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RestoreText(c.answers, c.terminfo, c.programStops, c.shapeChanged, c.columns),
              c.restore)
        << c.name;
  }
  EXPECT_EQ(SetProgramTabStops(answered, kListingStops, 80),
            "\x1b[5G\x1b[g\x1b[13G\x1b[g\x1b[10G\x1bH\x1b[30G\x1bH\x1b[40G\x1bH\x1b[50G\x1bH\x1b["
            "60G\x1bH\x1b[62G\x1bH\x1b[70G\x1bH");
  // On a terminal made wider, its stops beyond the program's columns stay: it cannot be given
  // them back once it is narrow again.
  EXPECT_EQ(SetProgramTabStops(answered, {}, 100), "\x1b[5G\x1b[g\x1b[13G\x1b[g");
  EXPECT_EQ(SetProgramTabStops(none, kListingStops, 30).substr(0, 4), "\x1b[3g");
}

// The style may change only where it can be given back; kitty's answers 0 and 1 trade places.
TEST(TerminalAnswers, TheCursorStyleChangesOnlyWhereItCanBeGivenBack) {
  TerminalAnswers none, answered;
  answered.cursorStyle = 1;
  EXPECT_FALSE(CursorStyleCanChange(none, {}));
  EXPECT_TRUE(CursorStyleCanChange(none, {"", "", "\x1b[2 q"}));
  EXPECT_TRUE(CursorStyleCanChange(answered, {}));
  EXPECT_EQ(CursorStyleToGiveBack(1, "xterm-kitty"), 0);
  EXPECT_EQ(CursorStyleToGiveBack(0, "xterm-kitty"), 1);
  EXPECT_EQ(CursorStyleToGiveBack(4, "xterm-kitty"), 4);
  EXPECT_EQ(CursorStyleToGiveBack(1, "xterm-256color"), 1);
  EXPECT_EQ(CursorStyleToGiveBack(-1, nullptr), -1);
}

TEST(TerminalAnswers, EightBitIntroducersAndBellEndedStringsAreAnswersToo) {
  // A terminal without UTF-8 may answer with CSI and DCS as single bytes and end a string with
  // ST (0x9C) or BEL; answers to other questions (the keyboard protocols') change nothing.
  TerminalAnswers answers;
  EXPECT_EQ(Scan("\x9b?25;2$y\x90"
                 "1$r3 q\x9c\x1bP1$r7m\x07\x1b[?1u\x1b[>4;0m\x9b"
                 "0n",
                 answers),
            "");
  EXPECT_EQ(ModeAnswerOf(answers, 25), kModeReset);
  EXPECT_EQ(answers.cursorStyle, 3);
  EXPECT_EQ(answers.rendition, "7");
  EXPECT_FALSE(answers.tabStopsAnswered);
  EXPECT_TRUE(answers.statusAnswered);
}

TEST(TerminalAnswers, ProgramTabStopsAreSetAndTheUsualOnesPutBack) {
  const std::vector<int> listingStops = {10, 30, 40, 50, 60, 62, 70};
  EXPECT_EQ(SetProgramTabStops(TerminalAnswers{}, listingStops, 80),
            "\x1b[3g\x1b[10G\x1bH\x1b[30G\x1bH\x1b[40G\x1bH\x1b[50G\x1bH\x1b[60G\x1bH\x1b[62G\x1bH"
            "\x1b[70G\x1bH");
  EXPECT_EQ(UsualTabStops(30), "\x1b[3g\x1b[9G\x1bH\x1b[8C\x1bH\x1b[8C\x1bH");
}
