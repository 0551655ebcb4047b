// The listing's columns as the terminal's tab stops: set while the listing is shown, the
// terminal's own given back when it ends, however the run ends, and only once.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include <vterm.h>

#include "e2e/listing_fixture.h"
#include "e2e/pty_harness.h"
#include "support/screen_texts.h"

namespace {

// Where Tabs take the cursor with the listing's stops set (its items' first glyphs), and with the
// terminal's usual ones (every eighth column); the last column ends both.
const std::vector<int> kListingTabs = {2, 10, 30, 41, 51, 63, 70, 80};
const std::vector<int> kUsualTabs = {9, 17, 25, 33, 41, 49, 57, 65, 73, 80};
const std::string kFooter = "  PRESS ANY KEY TO SCROLL";

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

RunOptions TwoPages() {
  return Listing("data\\", "data", Entries(20));
}

}  // namespace

TEST(TabStops, StandAtTheListingsColumnsOnlyWhileItIsShown) {
  ProgramRun run(TwoPages());
  ASSERT_TRUE(WaitForText(*run, 13, 1, kAnswerPrompt));
  EXPECT_EQ(TabColumns(*run), kUsualTabs) << "the dialogue";
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForText(*run, 23, 15, kFooter));
  EXPECT_EQ(TabColumns(*run), kListingTabs) << "the first page";
  SendKeys(*run, " ");
  ASSERT_TRUE(WaitForText(*run, 25, 32, "PRESS ANY KEY"));
  EXPECT_EQ(TabColumns(*run), kUsualTabs) << "the closing prompt";
  std::size_t closingPrompt = run->output.size();
  SendKeys(*run, "x");
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 0);
  EXPECT_EQ(TabColumns(*run), kUsualTabs) << "after the run";
  // Set once and given back once (all cleared, as the terminal told none): the end finds none of
  // the program's left to give back.
  EXPECT_EQ(CountOf(run->output, "\x1b[3g"), 2u);
  EXPECT_EQ(run->output.find("\x1bH", closingPrompt), std::string::npos);
  ExpectModesGivenBack(*run);
}

// A signal that ends the run at a page wait: through the common ending, or as a crash.
TEST(TabStops, ARunEndedDuringTheListingGivesTheTerminalsOwnBack) {
  for (int signal : {SIGTERM, SIGHUP, SIGSEGV}) {
    ProgramRun run(TwoPages());
    PassDialogue(*run);
    ASSERT_EQ(TabColumns(*run), kListingTabs) << signal;
    kill(run->pid, signal);
    ASSERT_TRUE(WaitForExit(*run)) << signal;
    EXPECT_EQ(run->status, 128 + signal);
    EXPECT_EQ(TabColumns(*run), kUsualTabs) << signal;
    ExpectModesGivenBack(*run);
  }
}

TEST(TabStops, AStopGivesTheTerminalsOwnBackAndContinueSetsTheListingsAgain) {
  ProgramRun run(TwoPages());
  PassDialogue(*run);
  kill(run->pid, SIGTSTP);
  ASSERT_TRUE(WaitForStop(*run));
  EXPECT_EQ(TabColumns(*run), kUsualTabs) << "stopped";
  // Another program clears the terminal meanwhile; continued, the run draws its page again.
  const std::string other = "\x1b[2J";
  vterm_input_write(run->vterm, other.data(), other.size());
  kill(run->pid, SIGCONT);
  ASSERT_TRUE(WaitForText(*run, 23, 15, kFooter));
  EXPECT_EQ(TabColumns(*run), kListingTabs) << "continued";
  SendKeys(*run, "\x1b");
  ASSERT_TRUE(WaitForText(*run, 25, 32, "PRESS ANY KEY"));
  EXPECT_EQ(TabColumns(*run), kUsualTabs) << "the closing prompt";
  SendKeys(*run, "x");
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 0);
  EXPECT_EQ(TabColumns(*run), kUsualTabs) << "after the run";
  ExpectModesGivenBack(*run);
}
