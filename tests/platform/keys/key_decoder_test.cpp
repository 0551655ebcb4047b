#include "platform/keys/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/terminal/keyboard_protocols.h"
#include "support/terminal_key_cases.h"

namespace {

const std::map<std::string, KeyName> kKeyNames = {
    {"Char", KeyName::Char},
    {"Up", KeyName::Up},
    {"Down", KeyName::Down},
    {"Left", KeyName::Left},
    {"Right", KeyName::Right},
    {"Home", KeyName::Home},
    {"End", KeyName::End},
    {"PageUp", KeyName::PageUp},
    {"PageDown", KeyName::PageDown},
    {"Insert", KeyName::Insert},
    {"Delete", KeyName::Delete},
    {"CtrlLeft", KeyName::CtrlLeft},
    {"CtrlRight", KeyName::CtrlRight},
    {"CtrlHome", KeyName::CtrlHome},
    {"CtrlEnd", KeyName::CtrlEnd},
    {"CtrlPageUp", KeyName::CtrlPageUp},
    {"CtrlPageDown", KeyName::CtrlPageDown},
    {"ShiftTab", KeyName::ShiftTab},
    {"FunctionKey", KeyName::FunctionKey},
    {"ModifiedFunctionKey", KeyName::ModifiedFunctionKey},
    {"AltKey", KeyName::AltKey},
    {"Ctrl2", KeyName::Ctrl2},
    {"CtrlPrintScreen", KeyName::CtrlPrintScreen},
    {"CtrlBreak", KeyName::CtrlBreak},
    {"Unknown", KeyName::Unknown},
};

KeyDecoder DecoderFor(const char* term, bool utf8 = true) {
  KeyDecoder decoder;
  decoder.sequences = TerminfoKeySequences(term);
  decoder.utf8 = utf8;
  return decoder;
}

// The keys (as "name" or the character's byte) and answers read from `pieces` arriving one
// after another, with the wait for the rest of a key ended only after the last.
std::vector<std::string> Decoded(KeyDecoder decoder, const std::vector<std::string>& pieces) {
  std::vector<TerminalInput> inputs;
  for (const std::string& piece : pieces) DecodeKeys(decoder, piece, inputs);
  EndEscapeWait(decoder, inputs);
  std::vector<std::string> out;
  for (const TerminalInput& input : inputs) {
    if (input.kind == InputKind::Answer) out.push_back("answer " + input.bytes);
    if (input.kind != InputKind::Key) continue;
    if (input.key.name == KeyName::Char) {
      out.push_back(std::to_string(input.key.code));
      continue;
    }
    for (const auto& [name, key] : kKeyNames) {
      if (key == input.key.name) out.push_back(name);
    }
  }
  return out;
}

std::string Expected(const TerminalKeyCase& c) {
  return std::string(c.programKey) == "Char" ? std::to_string(c.byte) : c.programKey;
}

std::string Byte(char c) {
  return std::to_string(static_cast<unsigned char>(c));
}

}  // namespace

// Each key is one key, whether its bytes come in one read or split in two, and the key typed
// right behind it is a key of its own.
TEST(KeyDecoder, EachTerminalsKeysAreReadAsTheirKeys) {
  for (const TerminalKeyCase& c : kTerminalKeyCases) {
    SCOPED_TRACE(std::string(c.term) + " " + c.key);
    KeyDecoder decoder = DecoderFor(c.term);
    ASSERT_FALSE(decoder.sequences.empty()) << "no terminfo entry";
    std::string bytes = c.bytes;
    EXPECT_EQ(Decoded(decoder, {bytes + "X"}), (std::vector<std::string>{Expected(c), "88"}));
    for (std::size_t split = 1; split < bytes.size(); ++split) {
      EXPECT_EQ(Decoded(decoder, {bytes.substr(0, split), bytes.substr(split)}),
                std::vector<std::string>{Expected(c)})
          << "split after " << split;
    }
  }
}

TEST(KeyDecoder, EscapeBeforeAKeyIsMergedOnlyIntoAKeyOfTheTables) {
  KeyDecoder decoder = DecoderFor("xterm");
  struct Case {
    std::string bytes;
    std::vector<std::string> keys;
  } cases[] = {
      {"\x1b ", {"27", "32"}},  // Alt-Space is no key: Escape, then Space
      {"\x1b\r", {"27", "13"}},
      {"\x1b\x1b", {"27", "27"}},
      {"\x1b\xc3\xa9", {"27", Byte('\x82')}},  // Escape, then é
      {"\x1bqrs", {"AltKey", "114", "115"}},   // Alt-Q is a key: the wait decides
      {"\x1b-", {"AltKey"}},
      {"\x1b[", {"27", "91"}},  // a sequence never begun
      {"\x1bO", {"AltKey"}},
      {"\x1b[1;", {"Unknown"}},  // begun and never ended: one unknown key
      {"\x1b[1;5\x1b[A", {"Unknown", "Up"}},
      {"\x1bP1$r", {"AltKey", "49", "36", "114"}},  // no string without its end
  };
  for (const Case& c : cases) EXPECT_EQ(Decoded(decoder, {c.bytes}), c.keys) << c.bytes;

  // With a keyboard protocol on, the terminal sends Alt keys as sequences of their own.
  decoder.unambiguous = true;
  EXPECT_EQ(Decoded(decoder, {"\x1bqrs"}), (std::vector<std::string>{"27", "113", "114", "115"}));
  EXPECT_EQ(Decoded(decoder, {"\x1b\x1b[A"}), (std::vector<std::string>{"27", "Up"}));
  EXPECT_EQ(Decoded(decoder, {"\x1b[113;3u"}), std::vector<std::string>{"AltKey"});
}

// Escapes in a row (a held Escape key, a paste): an Escape before two more can begin no key of
// the tables, so each is the Escape key as soon as the next two are there; nothing piles up
// waiting. One Escape makes Alt with the key behind it, never two.
TEST(KeyDecoder, EscapesInARowAreKeysAsTheyCome) {
  KeyDecoder decoder = DecoderFor("xterm");
  std::vector<TerminalInput> inputs;
  for (int i = 0; i < 5000; ++i) DecodeKeys(decoder, "\x1b", inputs);
  EXPECT_EQ(inputs.size(), 4998u);
  EXPECT_EQ(decoder.pending.size(), 2u);
  EXPECT_EQ(Decoded(DecoderFor("xterm"), {"\x1b\x1b\x1b[A"}),
            (std::vector<std::string>{"27", "Unknown"}));  // Escape, then Alt-Up
}

TEST(KeyDecoder, NoKeyIsLostToAReadsBoundary) {
  KeyDecoder decoder = DecoderFor("xterm");
  std::string typed, keys;
  std::vector<std::string> expected;
  for (int i = 0; i < 1000; ++i) {
    bool arrow = i % 97 == 96;
    typed += arrow ? "\x1b[A" : std::string(1, static_cast<char>('a' + i % 26));
    expected.push_back(arrow ? "Up" : std::to_string('a' + i % 26));
  }
  for (std::size_t piece : {typed.size(), std::size_t{512}, std::size_t{256}, std::size_t{7}}) {
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < typed.size(); at += piece)
      pieces.push_back(typed.substr(at, piece));
    EXPECT_EQ(Decoded(decoder, pieces), expected) << "pieces of " << piece;
  }
}

TEST(KeyDecoder, AnswersAreNoKeys) {
  KeyDecoder decoder = DecoderFor("xterm");
  const std::string answers[] = {
      "\x1b[?62;22c",
      "\x1b[>41;379;0c",
      "\x1b[0n",
      "\x1b[12;40R",
      "\x1b[?69;2$y",
      "\x1b[4;1$y",
      "\x1b[?1u",
      "\x1b[>4;2m",
      "\x1bP1$r2 q\x1b\\",
      "\x1bP2$u1/9/17\x1b\\",
      "\x1b]11;rgb:0000/0000/0000\x07",
  };
  for (const std::string& answer : answers) {
    EXPECT_EQ(Decoded(decoder, {"a" + answer + "b"}),
              (std::vector<std::string>{"97", "answer " + answer, "98"}));
  }
  // Mouse reports nobody asked for are no keys either.
  EXPECT_EQ(Decoded(decoder, {"\x1b[M !!x\x1b[<0;3;4Mx"}),
            (std::vector<std::string>{"120", "120"}));
}

TEST(KeyDecoder, OddBytesAreReadWithoutLosingStep) {
  KeyDecoder decoder = DecoderFor("xterm");
  // An overlong sequence is one unknown key; its rest is dropped up to its final byte.
  EXPECT_EQ(Decoded(decoder, {"\x1b[" + std::string(300, '1') + "Ax"}),
            (std::vector<std::string>{"Unknown", "120"}));
  // A byte that begins no UTF-8 character, one cut short, one beyond the PC set: unknown each.
  EXPECT_EQ(Decoded(decoder, {"\x80x\xc3x\xf0\x9f\x98\x80x"}),
            (std::vector<std::string>{"Unknown", "120", "Unknown", "120", "Unknown", "120"}));
  // A terminal without UTF-8 sends Latin-1 and may send the one-byte CSI.
  EXPECT_EQ(Decoded(DecoderFor("xterm", false), {"\xe9\x9b"
                                                 "A\x85"}),
            (std::vector<std::string>{Byte('\x82'), "Up", "Unknown"}));
  // The bytes that crashed the terminal library's decoder.
  const std::string crash(
      "\x24\x6a\x44\x1b\x5d\x7a\x01\x01\x00\x1b\x46\x7a\x01\x1b\x5b\x20"
      "\xf5\xf5\x1b\x46",
      20);
  EXPECT_EQ(
      Decoded(decoder, {crash}),
      (std::vector<std::string>{"36", "106", "68", "27", "93", "122", "1", "1", "Ctrl2", "AltKey",
                                "122", "1", "Unknown", "Unknown", "Unknown", "AltKey"}));
}

// Every form in which the kitty keyboard protocol sends the keys of the program's tables, each
// with the lock keys on as well (Caps Lock 64, Num Lock 128, added to the modifiers): the same
// key. `form` holds the modifier parameter as %d, `modifiers` is its value without locks.
TEST(KeyDecoder, TheKittyProtocolsFormsAreTheirKeysWhateverTheLocks) {
  struct Case {
    const char* form;
    int modifiers;
    const char* key;  // the program's key: a name or the character's byte
  } cases[] = {
      {"\x1b[1;%dA", 1, "Up"},
      {"\x1b[1;%dB", 1, "Down"},
      {"\x1b[1;%dD", 1, "Left"},
      {"\x1b[1;%dC", 1, "Right"},
      {"\x1b[1;%dD", 5, "CtrlLeft"},
      {"\x1b[1;%dC", 5, "CtrlRight"},
      {"\x1b[1;%dH", 1, "Home"},
      {"\x1b[1;%dF", 1, "End"},
      {"\x1b[7;%d~", 1, "Home"},
      {"\x1b[8;%d~", 1, "End"},
      {"\x1b[1;%dH", 5, "CtrlHome"},
      {"\x1b[1;%dF", 5, "CtrlEnd"},
      {"\x1b[2;%d~", 1, "Insert"},
      {"\x1b[3;%d~", 1, "Delete"},
      {"\x1b[5;%d~", 5, "CtrlPageUp"},
      {"\x1b[6;%d~", 5, "CtrlPageDown"},
      {"\x1b[1;%dP", 1, "FunctionKey"},
      {"\x1b[13;%d~", 1, "FunctionKey"},  // F3
      {"\x1b[24;%d~", 1, "FunctionKey"},
      {"\x1b[1;%dS", 2, "ModifiedFunctionKey"},
      {"\x1b[57376;%du", 1, "ModifiedFunctionKey"},  // F13
      {"\x1b[13;%du", 1, "13"},
      {"\x1b[13;%du", 5, "10"},  // Ctrl-Enter
      {"\x1b[27;%du", 1, "27"},
      {"\x1b[9;%du", 1, "9"},
      {"\x1b[9;%du", 2, "ShiftTab"},
      {"\x1b[127;%du", 1, "8"},
      {"\x1b[127;%du", 5, "127"},
      {"\x1b[98;%du", 5, "2"},   // Ctrl-B
      {"\x1b[99;%du", 5, "3"},   // Ctrl-C
      {"\x1b[93;%du", 5, "29"},  // Ctrl-]
      {"\x1b[50;%du", 5, "Ctrl2"},
      {"\x1b[120;%du", 3, "AltKey"},
      {"\x1b[97;%du", 1, "97"},
      {"\x1b[57361;%du", 5, "CtrlPrintScreen"},
      {"\x1b[57362;%du", 5, "CtrlBreak"},
      // The keypad's own codes: the keys they stand for, its digits the digits.
      {"\x1b[57417;%du", 1, "Left"},
      {"\x1b[57418;%du", 1, "Right"},
      {"\x1b[57419;%du", 1, "Up"},
      {"\x1b[57420;%du", 1, "Down"},
      {"\x1b[57417;%du", 5, "CtrlLeft"},
      {"\x1b[57421;%du", 5, "CtrlPageUp"},
      {"\x1b[57422;%du", 1, "PageDown"},
      {"\x1b[57423;%du", 1, "Home"},
      {"\x1b[57424;%du", 1, "End"},
      {"\x1b[57425;%du", 1, "Insert"},
      {"\x1b[57426;%du", 1, "Delete"},
      {"\x1b[57427;%du", 1, "Unknown"},  // the keypad's centre
      {"\x1b[57399;%du", 1, "48"},
      {"\x1b[57408;%du", 1, "57"},
      {"\x1b[57409;%du", 1, "46"},
      {"\x1b[57413;%du", 1, "43"},
      {"\x1b[57414;%du", 1, "13"},
      {"\x1b[57416;%du", 1, "44"},
      // Meta (32) and Super (8) are no modifiers of the PC keyboard.
      {"\x1b[1;%dD", 33, "Unknown"},
      {"\x1b[97;%du", 9, "Unknown"},
  };
  KeyDecoder decoder = DecoderFor("xterm-kitty");
  decoder.unambiguous = true;
  for (const Case& c : cases) {
    for (int locks : {0, 64, 128, 192}) {
      char bytes[32];
      std::snprintf(bytes, sizeof bytes, c.form, c.modifiers + locks);
      EXPECT_EQ(Decoded(decoder, {bytes}), std::vector<std::string>{c.key})
          << c.form << " with " << c.modifiers + locks;
    }
  }
  // A cursor position report in the shape of F3 stays an answer.
  EXPECT_EQ(Decoded(decoder, {"\x1b[1;65R"}), std::vector<std::string>{"answer \x1b[1;65R"});
}

TEST(KeyboardProtocols, AnAnswerSwitchesItsProtocolOnAndTellsHowToGiveItBack) {
  std::string giveBack;
  EXPECT_EQ(SwitchOnKeyboardProtocol("\x1b[?62;22c", giveBack), "");
  EXPECT_EQ(SwitchOnKeyboardProtocol("\x1b[>4;0m", giveBack), "\x1b[>4;2m");
  EXPECT_EQ(giveBack, "\x1b[>4;0m");
  EXPECT_EQ(SwitchOnKeyboardProtocol("\x1b[?0u", giveBack), "");  // one protocol is enough
  giveBack.clear();
  EXPECT_EQ(SwitchOnKeyboardProtocol("\x1b[?0u", giveBack), "\x1b[>1u");
  EXPECT_EQ(giveBack, "\x1b[<u");
}
