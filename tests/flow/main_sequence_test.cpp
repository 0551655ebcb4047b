/*
 * Runs the whole program, from the title through the path dialogue and the listing to the blanked
 * screen, and checks the status and what each way of ending leaves behind. Where the keys run out
 * decides how a run ends: with error 62 inside a typed line, normally at a wait for a single key.
 */
#include "flow/main_sequence.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "files/channels.h"
#include "support/screen_dump.h"
#include "support/screen_texts.h"
#include "support/test_support.h"

namespace {

// Whole runs on a model screen whose keys are all typed ahead; the key wait after an error is
// for a user at the console, which these runs are not.
class MainSequence : public FileTreeTest {
 protected:
  void SetUp() override {
    FileTreeTest::SetUp();
    MakeHostDirectory(tree.Path("Data"));
    // This path leads to the Data directory made above, which is where the listing creates its
    // master file.
    WriteHostFile(tree.Path("default.pth"), "c:\\data\\\r\n");
  }

  int Run(const std::string& keys) {
    keyboard = Typed(keys);
    return RunProgram(screen, keyboard, std::chrono::milliseconds(0), 0).status;
  }

  TextScreen screen;
  Keyboard keyboard;
};

}  // namespace

TEST_F(MainSequence, ACompleteRunEndsBlankInGreyOnBlackWithTheCursorAtRow6) {
  // n and Enter keep the stored path and x answers the closing prompt; the new directory file is
  // empty, so no page wait takes a key.
  EXPECT_EQ(Run("n\rx"), 0);
  EXPECT_EQ(ScreenRows(screen), Grid({}));
  EXPECT_EQ(AttributeRuns(screen), AttributeGrid(0x07));
  EXPECT_EQ(screen.row, 6);
  EXPECT_EQ(screen.column, 1);
  EXPECT_EQ(ReadHostFile(tree.Path("Data/master")), "");  // created empty by the listing
  for (int channel = 1; channel <= kLastChannelNumber; ++channel) {
    EXPECT_FALSE(IsChannelOpen(channel)) << channel;
  }
}

TEST_F(MainSequence, AMissingPathFileEndsTheRunBelowTheTitleInWhiteOnRed) {
  std::filesystem::remove(tree.Path("default.pth"));
  EXPECT_EQ(Run(""), 53);
  std::vector<std::string> rows = ScreenRows(screen);
  // The rows count from 0 here: rows[5] is screen row 6 and rows[8] is screen row 9.
  EXPECT_EQ(rows[5], FullRow(kTitle));
  EXPECT_EQ(rows[8].substr(0, 17), "File not found in");
  EXPECT_EQ(AttributeRuns(screen), AttributeGrid(0x4F));
}

TEST_F(MainSequence, KeysRunningOutAtTheQuestionEndTheRunWithInputPastEndOfFile) {
  EXPECT_EQ(Run("n"), 62);
  EXPECT_EQ(ReadHostFile(tree.Path("default.pth")), "c:\\data\\\r\n");
}

TEST_F(MainSequence, KeysRunningOutAtTheClosingPromptEndTheRunNormallyInWhiteOnRed) {
  EXPECT_EQ(Run("n\r"), 0);
  EXPECT_EQ(ScreenRows(screen)[24].substr(31, 13), "PRESS ANY KEY");
  EXPECT_EQ(AttributeRuns(screen), AttributeGrid(0x4F));
}
