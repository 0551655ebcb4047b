// The real program under hostile limits: a terminal that changes size under a page, too little
// memory and too few file descriptors. Every run ends by its own rules, never hangs or crashes,
// keeps the user's files, and gives the terminal back.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/hostile_fixture.h"
#include "support/screen_texts.h"

TEST(Hostile, TerminalShrunkToTwentyByFiveUnderAPageAndBack) {
  std::vector<MasterEntry> entries;
  for (int i = 1; i <= 16; ++i) entries.push_back({i, 7, "STOCK " + std::to_string(i), "TK"});
  RunOptions options = Prepare({kOldDataPath, Kind::File, MasterFile(16, entries)});
  ProgramRun run(options);
  ASSERT_TRUE(WaitForText(*run, 13, 1, kAnswerPrompt));
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForText(*run, 20, 1, " 14      STOCK 15"));
  ResizeTerminal(*run, 5, 20);
  // The part around the cursor, which waits at (21, 1): rows 17 to 21, drawn afresh.
  ASSERT_TRUE(WaitForText(*run, 1, 1, " 11      STOCK 12   ")) << RowText(*run, 1);
  EXPECT_EQ(RowText(*run, 4), " 14      STOCK 15   ");
  EXPECT_EQ(RowText(*run, 5), Blank(20));
  // The next page is drawn while the terminal is small, then shown whole once it is large again.
  SendKeys(*run, "x");
  ASSERT_TRUE(WaitForKeyRead(*run));  // at the closing prompt, not ended
  ResizeTerminal(*run, 25, 80);
  ASSERT_TRUE(WaitForText(*run, 25, 32, "PRESS ANY KEY"));
  EXPECT_EQ(RowText(*run, 3), kHeader);
  EXPECT_EQ(RowText(*run, 6).substr(0, 36), Fit(" 15      STOCK 16", 29) + "F16.dat");
  for (int row = 7; row <= 21; ++row) EXPECT_EQ(RowText(*run, row), Blank(80)) << row;
  EXPECT_EQ(RowText(*run, 22), std::string(80, '='));
  EXPECT_EQ(RowText(*run, 23).substr(14, 20), "  PRESS ANY KEY TO S");
  EndAtTheClosingPrompt(*run);
  ExpectRestoredScreen(*run);
  std::string log = kOldLog;
  for (const MasterEntry& e : entries) log += LogLine(NameOf(e), e.fileNumber);
  EXPECT_EQ(ReadFile(options.directory + "/dte.fle"), log);
}

namespace {

// The sanitizers reserve far more address space than any limit below leaves.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimitsWork = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSpaceLimitsWork = false;
#else
constexpr bool kAddressSpaceLimitsWork = true;
#endif
#else
constexpr bool kAddressSpaceLimitsWork = true;
#endif

}  // namespace

// Short of memory from the start up: whatever the limit, the run ends by its own rules (a line on
// standard error and status 7, or the report of 7, or a whole run), never by an abort, and gives
// the terminal back. The limits go down until the program refuses to start; with less memory
// still, only the loader runs, which cannot start the program at all.
TEST(Hostile, AStartShortOfMemoryNeverAborts) {
  if (!kAddressSpaceLimitsWork) GTEST_SKIP() << "address space limits do not suit the sanitizers";
  bool refusedToStart = false;
  for (std::size_t kib = 7200; kib >= 2000; kib -= 40) {
    SCOPED_TRACE(kib);
    RunOptions options = Prepare({});
    options.addressSpaceLimit = kib * 1024;
    ProgramRun run(options);
    ASSERT_TRUE(PressEnterUntilExit(*run)) << "still running";
    std::filesystem::remove_all(options.directory);
    if (run->status == 127) break;
    EXPECT_TRUE(run->status == 0 || run->status == 7) << run->status;
    if (run->status == 7) {
      bool atStart = RowStarting(*run, "kavorin: not enough memory to start") != 0;
      refusedToStart = refusedToStart || atStart;
      EXPECT_TRUE(atStart ||
                  RowStarting(*run, "Out of memory in module KAVORIN  at address ") != 0);
    }
    ExpectModesGivenBack(*run);
    if (refusedToStart) break;
  }
  EXPECT_TRUE(refusedToStart);  // the limits went low enough to meet the start's own check
}

// Memory that runs out during the run ends it through the common ending: the report of 7 and the
// key wait, the files as they were.
TEST(Hostile, MemoryRunningOutInTheRunIsReported) {
  if (!kAddressSpaceLimitsWork) GTEST_SKIP() << "address space limits do not suit the sanitizers";
  Files files;
  files.dataPath = std::string(16 << 20, 'a');  // a path that does not fit in the memory left
  RunOptions options = Prepare(files);
  options.addressSpaceLimit = 24 << 20;
  ProgramRun run(options);
  ASSERT_TRUE(PressEnterUntilExit(*run)) << "still running";
  EXPECT_EQ(run->status, 7);
  EXPECT_NE(RowStarting(*run, "Out of memory in module KAVORIN  at address "), 0);
  EXPECT_EQ(ReadFile(options.directory + "/dte.fle"), kOldLog);
  ExpectModesGivenBack(*run);
  std::filesystem::remove_all(options.directory);
}

// Without a descriptor for its signal handling the run does not start at all.
TEST(Hostile, AStartWithoutDescriptorsForItsSignalsEndsAtOnce) {
  RunOptions options = Prepare({});
  options.fileLimit = 5;
  ProgramRun run(options);
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 67);
  EXPECT_NE(RowStarting(*run, "kavorin: no file descriptor left for the signal handling"), 0);
  ExpectModesGivenBack(*run);
  std::filesystem::remove_all(options.directory);
}
