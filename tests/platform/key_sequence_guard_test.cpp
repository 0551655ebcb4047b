#include "platform/key_sequence_guard.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal_input.h"
#include "platform/terminal_state.h"

namespace {

// What the guard passes on for `pieces` arriving one after the other.
std::string Guarded(std::initializer_list<std::string> pieces, bool utf8 = true) {
  KeySequenceScan scan;
  scan.utf8 = utf8;
  std::string out;
  for (const std::string& piece : pieces) out += GuardKeySequences(scan, piece);
  return out;
}

struct GuardCase {
  std::string in;
  std::string out;
};

template <std::size_t N>
void ExpectGuarded(const GuardCase (&cases)[N], bool utf8) {
  for (const GuardCase& c : cases) {
    EXPECT_EQ(Guarded({c.in}, utf8), c.out) << "bytes after the first: " << c.in.substr(1);
  }
}

}  // namespace

TEST(KeySequenceGuard, KeysAndTerminalAnswersPassUnchanged) {
  const GuardCase cases[] = {
      {"abc \x7f", "abc \x7f"},
      {"\x1b", "\x1b"},                                    // a lone Escape goes on at once
      {"\x1b[A", "\x1b[A"},                                // Up
      {"\x1b[1;5C", "\x1b[1;5C"},                          // Ctrl-Right
      {"\x1b[2~", "\x1b[2~"},                              // Insert
      {"\x1b[15;2~", "\x1b[15;2~"},                        // Shift-F5
      {"\x1b[Z", "\x1b[Z"},                                // Shift-Tab
      {"\x1bOP", "\x1bOP"},                                // F1
      {"\x1b[27;5;97~", "\x1b[27;5;97~"},                  // Ctrl-a, as modifyOtherKeys sends it
      {"\x1b[97;5u", "\x1b[97;5u"},                        // Ctrl-a, as CSI u sends it
      {"\x1b[?1;2$y", "\x1b[?1;2$y"},                      // a mode report
      {"\x1b[12;40R", "\x1b[12;40R"},                      // a cursor position report
      {"\x1b[?62;1;2;6;7;8;9c", "\x1b[?62;1;2;6;7;8;9c"},  // device attributes
      {"\x1b\x1b[A", "\x1b\x1b[A"},                        // Alt-Up
      {"\x9b"
       "A",
       "\x9b"
       "A"},                                 // Up with the one-byte sequence start
      {"\xe2\x95\x9b A", "\xe2\x95\x9b A"},  // the box corner whose UTF-8 holds 0x9B
  };
  ExpectGuarded(cases, true);
}

// Each of these made the terminal library read or write outside its tables.
TEST(KeySequenceGuard, SequencesTheDecoderCannotTakeBecomeUnknownOnes) {
  const GuardCase cases[] = {
      {"\x1b[1 A", "\x1b[@"},  // an intermediate byte before a cursor-key final
      {"\x1b[.A", "\x1b[@"},
      {"\x9b*C", "\x9b@"},
      {"\x1b[;5u", "\x1b[@"},  // no character code in CSI u
      {"\x1b[u", "\x1b[@"},
      {"\x1b[27;5~", "\x1b[@"},  // no character code in CSI 27 ; m ; code ~
      {"\x1b[27;;;~", "\x1b[@"},
      {"\x1b[1;;5A", "\x1b[@"},                               // an empty number
      {"\x1b[1234567A", "\x1b[@"},                            // a number past the decoder's sums
      {"\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1A", "\x1b[@"},  // 17 numbers
      {"\x1b[?A", "\x1b[@"},  // a private marker where no answer has one: a key left unfilled
      {"\x1b[>1;2u", "\x1b[@"},
      {"\x1b[=1;0R", "\x1b[@"},
      {"\x1b[<0;1;1M", "\x1b[@"},   // a mouse report, never asked for
      {"\x1b[Mabc", "\x1b[@abc"},   // a mouse report that would take raw bytes
      {"\x1b[1\x1b[A", "\x1b[@A"},  // a sequence broken off by another
  };
  ExpectGuarded(cases, true);
}

TEST(KeySequenceGuard, StringsAreLeftOut) {
  const GuardCase cases[] = {
      {"\x9d"
       "0;title\x9cq",
       "q"},
      {"\x90$r1 q\x1b\\q", "q"},
      // The string ends at 0x9C even inside what would be a UTF-8 character, so the 0x9B after
      // it starts a sequence.
      {"\x90\xe8\x9c\x9b"
       "1 A",
       "\x9b@"},
  };
  ExpectGuarded(cases, true);
}

TEST(KeySequenceGuard, WithoutUtf8EveryByteIsAKey) {
  const GuardCase cases[] = {
      {"\xe2\x95\x9b A", "\xe2\x95\x9b@"},  // 0x9B starts a sequence of its own
      {"\xe9t\xe9", "\xe9t\xe9"},
  };
  ExpectGuarded(cases, false);
}

TEST(KeySequenceGuard, SequencesSplitOverReadsAreHeldUntilWhole) {
  EXPECT_EQ(Guarded({"\x1b[1", ";5", "A"}), "\x1b[1;5A");
  EXPECT_EQ(Guarded({"\x1b[1 ", "A"}), "\x1b[@");
  EXPECT_EQ(Guarded({"\xe2\x95", "\x9b", " A"}), "\xe2\x95\x9b A");

  std::string tooLong = "\x1b[" + std::string(100, '1');
  EXPECT_EQ(Guarded({tooLong, "1111A", "b"}), "\x1b[@b");  // given up on, discarded to its end
}

TEST(KeySequenceGuard, WhatWasHeldComesBackAsKeysWhenTheWaitEnds) {
  KeySequenceScan scan;
  scan.utf8 = true;
  EXPECT_EQ(GuardKeySequences(scan, "\x1b[1"), "\x1b");
  // The decoder took the Escape alone: the rest is typed text now.
  EXPECT_EQ(EndSequenceWait(scan), "[1");
  EXPECT_EQ(GuardKeySequences(scan, " A"), " A");

  EXPECT_EQ(GuardKeySequences(scan,
                              "\x9d"
                              "ab\x1b[1 A"),
            "");
  EXPECT_EQ(EndSequenceWait(scan), "ab\x1b[@");  // a string never ended reads as keys, guarded
}

namespace {

// The terminal's key input, fed by the test at times it chooses on the input clock.
struct TerminalInput {
  explicit TerminalInput(bool utf8 = true) {
    terminal.utf8 = utf8;
    EXPECT_TRUE(OpenKeyDecoder(terminal, "xterm"));
  }
  ~TerminalInput() { CloseKeyDecoder(terminal); }
  TerminalInput(const TerminalInput&) = delete;
  TerminalInput& operator=(const TerminalInput&) = delete;

  void Push(std::string_view bytes, std::int64_t atMs) {
    PushTerminalBytes(terminal, bytes, atMs, keys);
  }
  // Time passes as in the program's wait for keys when nothing more comes: each wait for the
  // rest of a key sequence runs to its end.
  void WaitsEnd(std::int64_t fromMs) {
    for (int wait; (wait = CheckKeyWait(terminal, fromMs, keys)) >= 0;) fromMs += wait;
  }

  int Check(std::int64_t atMs) { return CheckKeyWait(terminal, atMs, keys); }

  TerminalState terminal;
  std::deque<Key> keys;
};

}  // namespace

// Without the guard, the first of these crashed the run in the terminal library.
TEST(KeySequenceGuard, HostileSequencesReachTheDecoderHarmlessly) {
  TerminalInput input;
  for (const char* bytes : {"\x1b[1 A", "\x9b.A", "\x1b[;5u", "\x1b[27;;;~"}) input.Push(bytes, 0);
  EXPECT_TRUE(input.keys.empty());

  input.Push("\x1b[Ax", 0);  // the decoder is still in step
  ASSERT_EQ(input.keys.size(), 2u);
  EXPECT_EQ(input.keys[0].name, KeyName::Up);
  EXPECT_EQ(input.keys[1].code, 'x');
}

TEST(KeySequenceGuard, StringsInTheirTwoByteFormReachTheDecoderEmpty) {
  const GuardCase cases[] = {
      {"\x1bP1$r2 q\x1b\\q", "\x1bP\x1b\\q"},  // a terminal's answer to a status question
      {"\x1b]11;?\x9cq", "\x1b]\x1b\\q"},
      {"\x1b]0;\x1b[1 A\x1b\\q", "\x1b]\x1b\\q"},  // a sequence inside is part of the string
  };
  ExpectGuarded(cases, true);
  EXPECT_EQ(Guarded({"\x1bP", "1$r", "2 q\x1b", "\\"}), "\x1bP\x1b\\");
  std::string tooLong = "\x1b]" + std::string(600, 'x');
  EXPECT_EQ(Guarded({tooLong, "\x1b\\q"}), "\x1b]\x1b\\q");  // ended at once, discarded to its end
}

// Escape and 'P' or ']' alone is an Alt key; what comes after a string start whose wait ran
// out is typed text.
TEST(KeySequenceGuard, AStringStartAloneIsAnAltKey) {
  TerminalInput input;
  input.Push("\x1bP", 0);
  EXPECT_EQ(input.Check(10), kKeySequenceWaitMs - 10);
  EXPECT_TRUE(input.keys.empty());
  input.Push("ab", 20);  // held as the string's contents: the wait starts again
  EXPECT_EQ(input.Check(20), kKeySequenceWaitMs);
  input.WaitsEnd(20 + kKeySequenceWaitMs);
  ASSERT_EQ(input.keys.size(), 3u);
  EXPECT_EQ(input.keys[0].name, KeyName::AltKey);
  EXPECT_EQ(input.keys[1].code, 'a');
  EXPECT_EQ(input.keys[2].code, 'b');
}

// A terminal's bytes that once made the decoder take a control sequence the guard had held as
// whole, and read outside its tables: an operating system command begun (ESC ]), its wait over
// in the middle of a sequence with an intermediate byte (ESC [ SP ...), the sequence's last byte
// after that. The string's start is taken as an Alt key that the program does not know, its
// contents as typed keys; as long as the last byte comes before a second wait has run out, the
// sequence is dropped whole. After that, its Escape is a key and the rest typed text.
TEST(KeySequenceGuard, ASequenceAfterAStringWhoseWaitRanOutStaysGuarded) {
  const std::string bytes(
      "jD\x1b]z\x01\x01\x00\x1b"
      "Fz\x01\x1b[ \xf5\xf5\x1b"
      "F",
      19);
  const Key kAlt{KeyName::AltKey, 0}, kCtrl2{KeyName::Ctrl2, 0};
  auto typed = [](char c) { return Key{KeyName::Char, static_cast<std::uint8_t>(c)}; };
  // j D z ^A ^A, ^@ (Ctrl-2), ESC F (Alt-F), z ^A.
  const std::vector<Key> kTyped = {typed('j'), typed('D'), typed('z'), typed(1), typed(1),
                                   kCtrl2,     kAlt,       typed('z'), typed(1)};
  struct Case {
    std::int64_t pause;
    std::vector<Key> after;  // the keys after kTyped
  };
  const Case cases[] = {
      {0, {}},
      {30, {}},
      {kKeySequenceWaitMs, {}},
      {kKeySequenceWaitMs + 10, {}},
      {2 * kKeySequenceWaitMs + 20, {typed(27), typed('['), typed(' '), kAlt}},
      {300, {typed(27), typed('['), typed(' '), typed(27), typed('F')}},
  };
  for (bool utf8 : {false, true}) {
    for (const Case& c : cases) {
      TerminalInput input(utf8);
      input.Push(bytes.substr(0, 18), 0);
      for (std::int64_t at = 0; at < c.pause; at += 5) input.Check(at);  // the program's polls
      input.Push(bytes.substr(18), c.pause);
      input.WaitsEnd(c.pause);
      input.Push("x", c.pause + 1000);  // the decoder is still in step
      std::vector<Key> expected = kTyped;
      expected.insert(expected.end(), c.after.begin(), c.after.end());
      expected.push_back(typed('x'));
      ASSERT_EQ(input.keys.size(), expected.size()) << "pause " << c.pause << " utf8 " << utf8;
      for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(input.keys[i].name, expected[i].name) << "key " << i << ", pause " << c.pause;
        EXPECT_EQ(input.keys[i].code, expected[i].code) << "key " << i << ", pause " << c.pause;
      }
    }
  }
}
