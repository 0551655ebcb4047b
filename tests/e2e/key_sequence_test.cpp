// Terminal bytes that end in the middle of a key sequence, sent to the real program with pauses
// around the wait that tells a lone Escape from the start of a sequence. Whatever the timing, the
// program goes on reading keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/pty_harness.h"
#include "platform/terminal/terminal_input.h"

namespace {

const std::string kAnswerPrompt = "                            Press <Y> or <ENTER> for no? ";

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
  }
  return bytes;
}

// Once made the key decoder read outside its tables, in pieces of 18 bytes with the second after
// the Escape wait: an operating system command begun (ESC ]), and its wait over in the middle of
// a control sequence with an intermediate byte (ESC [ SP ... F).
const std::string kStringThenSequence = FromHex("6a441b5d7a0101001b467a011b5b20f5f51b46");
// The bytes in which the fault was first found.
const std::string kFirstFound =
    FromHex("3b350b1b5b31446f773b431b5b441b5d7a01fa011b5b20f5f5f5f5481b5b46");

struct Timing {
  std::size_t piece;  // bytes a write
  int pauseMs;        // between two writes
};

RunOptions DialogueWithOneEntry(const std::string& locale) {
  RunOptions options;
  options.directory = MakeTempDirectory();
  options.locale = locale;
  WriteFile(options.directory + "/default.pth", "data\\\r\n");
  std::system(("mkdir -p '" + options.directory + "/data'").c_str());
  WriteFile(options.directory + "/data/master", MasterFile(1, {{1, 5, "ONLY ENTRY", "T"}}));
  return options;
}

void SendInPieces(TerminalRun& run, const std::string& bytes, Timing timing) {
  for (std::size_t at = 0; at < bytes.size(); at += timing.piece) {
    if (at > 0) Pump(run, timing.pauseMs);
    SendKeys(run, bytes.substr(at, timing.piece));
  }
}

// At the dialogue's question: the bytes; once every wait has run out, Escape to erase what they
// typed and Enter for no; the listing follows, and a key ends the run.
void ExpectTheRunGoesOn(const std::string& bytes, Timing timing, const std::string& locale) {
  SCOPED_TRACE(locale + ", pieces of " + std::to_string(timing.piece) + ", pauses of " +
               std::to_string(timing.pauseMs) + " ms");
  ProgramRun run(DialogueWithOneEntry(locale));
  ASSERT_TRUE(WaitForText(*run, 13, 1, kAnswerPrompt));
  SendInPieces(*run, bytes, timing);
  ASSERT_TRUE(WaitForKeyRead(*run)) << "status " << run->status;  // every wait has run out
  SendKeys(*run, "\x1b");
  ASSERT_TRUE(WaitForKeyRead(*run));
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForText(*run, 25, 32, "PRESS ANY KEY")) << RowText(*run, 13);
  EXPECT_EQ(RowText(*run, 6).substr(0, 19), " 0       ONLY ENTRY");
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 0);
}

// All at once; the second piece within the wait, after the first wait, after the second; byte
// by byte, each after the wait.
const Timing kTimings[] = {
    {kStringThenSequence.size(), 0},   {18, kKeySequenceWaitMs / 2}, {18, kKeySequenceWaitMs + 10},
    {18, 2 * kKeySequenceWaitMs + 20}, {1, kKeySequenceWaitMs + 10},
};

}  // namespace

TEST(KeySequence, StringCutOffBeforeASequenceLeavesTheDecoderInStepSingleBytes) {
  for (Timing timing : kTimings) ExpectTheRunGoesOn(kStringThenSequence, timing, "C");
}

TEST(KeySequence, StringCutOffBeforeASequenceLeavesTheDecoderInStepUtf8) {
  for (Timing timing : kTimings) ExpectTheRunGoesOn(kStringThenSequence, timing, "C.UTF-8");
}

TEST(KeySequence, BytesTheFaultWasFirstFoundInLeaveTheDecoderInStep) {
  for (const char* locale : {"C", "C.UTF-8"}) {
    for (int pause : {0, kKeySequenceWaitMs + 10}) {
      SCOPED_TRACE(pause);
      ProgramRun run(DialogueWithOneEntry(locale));
      ASSERT_TRUE(WaitForText(*run, 13, 1, kAnswerPrompt));
      SendInPieces(*run, kFirstFound, {24, pause});
      ASSERT_TRUE(WaitForKeyRead(*run)) << "status " << run->status;
      SendKeys(*run, "\x03");  // Ctrl-C at the prompt: the break stop, as always
      ASSERT_TRUE(WaitForText(*run, 14, 1, "Hit any key to return to system")) << RowText(*run, 14);
    }
  }
}
