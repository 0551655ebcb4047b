#include "platform/key_sequence_guard.h"

#include <gtest/gtest.h>
#include <tickit.h>

#include <cstddef>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>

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

void DiscardOutput(TickitTerm*, const char*, std::size_t, void*) {}

// The terminal's key input on a terminal without descriptors.
struct TerminalInput {
  TerminalInput() {
    struct TickitTermBuilder builder;
    std::memset(&builder, 0, sizeof builder);
    builder.termtype = "xterm";
    builder.open = TickitTermBuilder::TICKIT_NO_OPEN;
    builder.output_func = DiscardOutput;
    term = tickit_term_build(&builder);
    tickit_term_set_utf8(term, true);
    tickit_term_bind_event(term, TICKIT_TERM_ON_KEY, TickitBindFlags(0), OnTerminalKey, nullptr);
    TerminalState& terminal = TheTerminal();
    saved = terminal.term;
    terminal.term = term;
    terminal.keyScan = KeySequenceScan{};
    terminal.keyScan.utf8 = true;
  }
  ~TerminalInput() {
    TheTerminal().term = saved;
    TheTerminal().keyScan = KeySequenceScan{};
    tickit_term_unref(term);
  }
  TerminalInput(const TerminalInput&) = delete;
  TerminalInput& operator=(const TerminalInput&) = delete;

  TickitTerm* term = nullptr;
  TickitTerm* saved = nullptr;
  std::deque<Key> keys;
};

}  // namespace

// Without the guard, the first of these crashed the run in the terminal library.
TEST(KeySequenceGuard, HostileSequencesReachTheDecoderHarmlessly) {
  TerminalInput input;
  for (const char* bytes : {"\x1b[1 A", "\x9b.A", "\x1b[;5u", "\x1b[27;;;~"}) {
    PushTerminalBytes(TheTerminal(), bytes, input.keys);
  }
  EXPECT_TRUE(input.keys.empty());

  PushTerminalBytes(TheTerminal(), "\x1b[Ax", input.keys);  // the decoder is still in step
  ASSERT_EQ(input.keys.size(), 2u);
  EXPECT_EQ(input.keys[0].name, KeyName::Up);
  EXPECT_EQ(input.keys[1].code, 'x');
}
