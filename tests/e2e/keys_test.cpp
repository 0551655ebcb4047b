// Keys as terminals send them, all the bytes of a burst arriving in one read: at the path
// prompt, at the page wait and at the key wait of a stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "e2e/pty_harness.h"
#include "support/screen_texts.h"
#include "support/terminal_key_cases.h"

namespace {

const std::string kLeft = "\x1b[D";

// A run at the path prompt, on a terminal of type `term`.
RunOptions AtPathPrompt(const std::string& term, TerminalRun*& run, ProgramRun*& owner) {
  RunOptions options;
  options.directory = MakeTempDirectory();
  options.term = term;
  WriteFile(options.directory + "/default.pth", "old\\\r\n");
  owner = new ProgramRun(options);
  run = owner->run;
  EXPECT_TRUE(WaitForText(*run, 13, 1, kAnswerPrompt)) << RowText(*run, 13);
  SendKeys(*run, "y\r");
  EXPECT_TRUE(WaitForText(*run, 20, 1, kPathPrompt)) << RowText(*run, 20);
  return options;
}

// Pumps until the file at `path` holds `bytes`, or the program stalls.
bool WaitForFile(TerminalRun& run, const std::string& path, const std::string& bytes) {
  for (ProgressWatch watch = WatchProgress(run); !Stalled(run, watch); Pump(run, 20)) {
    if (ReadFile(path) == bytes) return true;
  }
  return ReadFile(path) == bytes;
}

// The row of the path prompt and default.pth after `typed` and Enter.
void ExpectEntry(const std::string& term, const std::string& typed, const std::string& entry) {
  TerminalRun* run = nullptr;
  ProgramRun* owner = nullptr;
  RunOptions options = AtPathPrompt(term, run, owner);
  SendKeys(*run, typed);
  EXPECT_TRUE(WaitForText(*run, 20, 1, Fit(kPathPrompt + entry))) << RowText(*run, 20);
  SendKeys(*run, "\r");
  EXPECT_TRUE(WaitForFile(*run, options.directory + "/default.pth", entry + "\r\n"))
      << ReadFile(options.directory + "/default.pth");
  delete owner;
}

std::vector<TerminalKeyCase> CasesOf(const std::string& term) {
  std::vector<TerminalKeyCase> cases;
  for (const TerminalKeyCase& c : kTerminalKeyCases) {
    if (term == c.term) cases.push_back(c);
  }
  return cases;
}

// The listing of `entries` entries, waiting at its first page.
std::string ListingRun(const std::string& term, int entries, ProgramRun*& owner) {
  RunOptions options;
  options.directory = MakeTempDirectory();
  options.term = term;
  WriteFile(options.directory + "/default.pth", "c:\\\r\n");
  std::vector<MasterEntry> list;
  for (int i = 1; i <= entries; ++i) list.push_back({i % 256, 7, "E" + std::to_string(i), "T"});
  WriteFile(options.directory + "/master", MasterFile(entries, list));
  owner = new ProgramRun(options);
  EXPECT_TRUE(WaitForText(*owner->run, 13, 1, kAnswerPrompt));
  SendKeys(*owner->run, "\r");
  return options.directory;
}

// Whether page `page` (1-based) of the listing stands at its wait.
bool WaitForPage(TerminalRun& run, int page) {
  std::string first = " " + std::to_string(15 * (page - 1)) + " ";
  if (!WaitForText(run, 6, 1, first)) return false;
  Pump(run, 30);  // and it stays: the key did not end a second wait
  return RowText(run, 6).compare(0, first.size(), first) == 0;
}

}  // namespace

void PrintTo(const TerminalKeyCase& c, std::ostream* out) {
  *out << c.term << " " << c.key;
}

namespace {

class TerminalKeys : public testing::TestWithParam<TerminalKeyCase> {};

}  // namespace

// "abc def", Left twice, the key and "X", sent in one burst.
TEST_P(TerminalKeys, AtThePathPrompt) {
  const TerminalKeyCase& c = GetParam();
  ExpectEntry(c.term, "abc def" + kLeft + kLeft + c.bytes + "X", c.entry);
}

INSTANTIATE_TEST_SUITE_P(Table, TerminalKeys, testing::ValuesIn(kTerminalKeyCases),
                         [](const testing::TestParamInfo<TerminalKeyCase>& info) {
                           std::string name = std::to_string(info.index) + "_" + info.param.term +
                                              "_" + info.param.key;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// Each key sent together with an "x" behind it: a key the program knows ends one wait, one it
// does not know none, and the "x" one more.
TEST(TerminalKeysAtPageWait, EachKeyEndsOneWaitOrNone) {
  for (const char* term :
       {"xterm", "rxvt-unicode", "linux", "konsole", "screen", "tmux-256color"}) {
    SCOPED_TRACE(term);
    std::vector<TerminalKeyCase> cases = CasesOf(term);
    ProgramRun* owner = nullptr;
    ListingRun(term, static_cast<int>(15 * (2 * cases.size() + 2)), owner);
    TerminalRun& run = *owner->run;
    int page = 1;
    ASSERT_TRUE(WaitForPage(run, page));
    for (const TerminalKeyCase& c : cases) {
      if (c.byte == 27) continue;  // Escape ends the listing
      SendKeys(run, std::string(c.bytes) + "x");
      page += (c.byte >= 0 ? 1 : 0) + 1;
      ASSERT_TRUE(WaitForPage(run, page)) << c.key << ": " << RowText(run, 6);
    }
    delete owner;
  }
}

// Escape followed at once by a key that makes no key with it: two keys, in the one read.
TEST(EscapeBeforeAKey, EscapeAndSpaceAtAPageWaitEndTheListing) {
  ProgramRun* owner = nullptr;
  std::string directory = ListingRun("xterm", 40, owner);
  TerminalRun& run = *owner->run;
  ASSERT_TRUE(WaitForPage(run, 1));
  SendKeys(run, "\x1b ");  // Escape ends the listing, Space the closing prompt
  ASSERT_TRUE(WaitForExit(run));
  EXPECT_EQ(run.status, 0);
  std::string log = ReadFile(directory + "/dte.fle");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 15);  // the first page only
  delete owner;
}

// Without a keyboard protocol the terminal sends Alt-Q as Escape and "q", and the two in one read
// are Alt-Q (refused); a terminal that answers the kitty protocol's question gets it switched on,
// sends Alt keys as sequences of their own, and Escape and "q" are two keys.
TEST(EscapeBeforeAKey, EscapeAndQrsAtThePathPrompt) {
  ExpectEntry("xterm", "abc\x1bqrs", "abcrs");

  TerminalRun* run = nullptr;
  ProgramRun* owner = nullptr;
  RunOptions options = AtPathPrompt("xterm", run, owner);
  EXPECT_NE(run->output.find("\x1b[?u"), std::string::npos);  // the question went out
  SendKeys(*run, "abc\x1b[?0u");                              // typed, then the terminal's answer
  for (ProgressWatch watch = WatchProgress(*run);
       run->output.find("\x1b[>1u") == std::string::npos && !Stalled(*run, watch);) {
    Pump(*run, 20);
  }
  ASSERT_NE(run->output.find("\x1b[>1u"), std::string::npos);
  SendKeys(*run, "\x1bqrs");
  EXPECT_TRUE(WaitForText(*run, 20, 1, Fit(kPathPrompt + "qrs"))) << RowText(*run, 20);
  SendKeys(*run, "\r");
  EXPECT_TRUE(WaitForFile(*run, options.directory + "/default.pth", "qrs\r\n"));
  ASSERT_TRUE(WaitForText(*run, 25, 32, "PRESS ANY KEY"));
  SendKeys(*run, "\x1b[13u");  // Enter, as the protocol sends it
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_NE(run->output.rfind("\x1b[<u"), std::string::npos);  // and given back at the end
  EXPECT_GT(run->output.rfind("\x1b[<u"), run->output.find("\x1b[>1u"));
  delete owner;
}

// Type-ahead longer than any buffer: 1,000 bytes in one write at a page wait, Up arrows among
// them across bytes 256 and 512. Each key ends one wait; an arrow cut in two would end the
// listing with its Escape.
TEST(TypeAhead, AThousandBytesEndAWaitEach) {
  std::string typed(1000, 'x');
  typed.replace(254, 3, "\x1b[A");
  typed.replace(510, 3, "\x1b[A");
  ProgramRun* owner = nullptr;
  ListingRun("xterm", 15 * 1000, owner);
  TerminalRun& run = *owner->run;
  ASSERT_TRUE(WaitForPage(run, 1));
  SendKeys(run, typed);
  EXPECT_TRUE(WaitForPage(run, 1 + 996)) << RowText(run, 6);
  delete owner;
}

// Any key ends the key wait of an error stop, also one the program does not know otherwise.
TEST(KeyWait, KeysTheProgramDoesNotKnowEndIt) {
  for (const char* key : {"\x1b[1;5A", "\x1b[1;5B", "\x1b[1;3A", "\x1b[2;5~", "\x1b[3;5~",
                          "\xe2\x82\xac" /* the euro sign, outside the PC set */}) {
    RunOptions options;
    options.directory = MakeTempDirectory();  // no default.pth: "File not found"
    ProgramRun run(options);
    ASSERT_TRUE(WaitForText(*run, 11, 1, kHitAnyKey)) << RowText(*run, 9);
    Pump(*run, 200);  // past the wait's discard of what was typed before it
    SendKeys(*run, key);
    EXPECT_TRUE(WaitForExit(*run)) << key + 1;
    EXPECT_EQ(run->status, 53);  // the run's own stop, not a signal
  }
}

// With the keys from redirected input, the terminal's Ctrl-C must stay the control character that
// stops the run: no keyboard protocol is asked for.
TEST(EscapeBeforeAKey, NoKeyboardProtocolIsAskedForWithKeysFromAFile) {
  RunOptions options;
  options.directory = MakeTempDirectory();
  options.stdinFile = "/dev/null";
  ProgramRun run(options);
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->output.find("\x1b[?u"), std::string::npos);
}
