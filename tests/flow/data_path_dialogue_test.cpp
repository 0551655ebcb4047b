/*
 * Runs the data path dialogue on a model screen and checks the path it returns, the bytes left in
 * default.pth and the rows, colours and cursor on the screen. A no returns the stored path and
 * leaves the file alone; a yes asks for a new path and saves it. The cases that expect an error
 * call the dialogue directly, because Run also demands that no key is left over.
 */
#include "flow/data_path_dialogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/screen_setup.h"
#include "support/screen_dump.h"
#include "support/screen_texts.h"
#include "support/test_support.h"

namespace {

const std::string kOldPath = "c:\\old\\";

// The dialogue on the screen as the title leaves it: white on red, the cursor at (8, 1), with
// "default.pth" holding `kOldPath`.
class DataPathDialogue : public FileTreeTest {
 protected:
  void SetUp() override {
    FileTreeTest::SetUp();
    screen = TextScreen{};
    WriteHostFile(tree.Path("default.pth"), kOldPath + "\r\n");
    SetColours(screen, kBrightWhite, kRed);
    ClearViewport(screen);
    MoveCursor(screen, 8, 1);
  }

  std::string Run(const std::string& keys) {
    Keyboard keyboard = Typed(keys);
    std::string path = RunDataPathDialogue(screen, keyboard);
    EXPECT_TRUE(keyboard.queue.empty()) << "keys left: " << keyboard.queue.size();
    return path;
  }

  std::string PathFile() const { return ReadHostFile(tree.Path("default.pth")); }

  TextScreen screen;
};

}  // namespace

TEST_F(DataPathDialogue, AnswersThatMeanYesAskForTheNewPathAndSaveIt) {
  for (const std::string answer : {"y", "Y", " y ", "\"y\"", "  \"Y\"  "}) {
    // The case before has saved d:\new\, so the file and the screen are set up afresh for each
    // answer.
    SetUp();
    EXPECT_EQ(Run(answer + "\rd:\\new\\\r"), "d:\\new\\") << answer;
    EXPECT_EQ(PathFile(), "d:\\new\\\r\n") << answer;
  }
}

TEST_F(DataPathDialogue, AnswersThatMeanNoKeepTheFileAsItWas) {
  // Blanks outside the quotes are dropped but blanks inside them count, so y is no longer a yes
  // once a blank is quoted with it.
  for (const std::string answer : {"yes", "n", "Y.", "", "yy", "\"y \"", "\" y\""}) {
    SetUp();
    EXPECT_EQ(Run(answer + "\r"), kOldPath) << answer;
    EXPECT_EQ(PathFile(), kOldPath + "\r\n") << answer;
    EXPECT_EQ(screen.row, 14) << answer;
  }
}

TEST_F(DataPathDialogue, ScreenOfAChange) {
  EXPECT_EQ(Run("y\rd:\\new\\\r"), "d:\\new\\");
  EXPECT_EQ(ScreenRows(screen), Grid({{9, kLabel + kOldPath},
                                      {11, kQuestion},
                                      {13, kAnswerPrompt + "y"},
                                      {16, kHeading},
                                      {18, kExamples},
                                      {20, kPathPrompt + "d:\\new\\"}}));
  EXPECT_EQ(AttributeRuns(screen), AttributeGrid(0x4F));
  EXPECT_EQ(screen.row, 21);
}

TEST_F(DataPathDialogue, AnAnswerWithACommaIsAskedForAgain) {
  // The comma makes two items where one is wanted, so nothing is taken from y,n and the n on the
  // next line decides.
  EXPECT_EQ(Run("y,n\rn\r"), kOldPath);
  EXPECT_EQ(ScreenRows(screen), Grid({{9, kLabel + kOldPath},
                                      {11, kQuestion},
                                      {13, kAnswerPrompt + "y,n"},
                                      {15, "Redo from start"},
                                      {16, kAnswerPrompt + "n"}}));
  EXPECT_EQ(PathFile(), kOldPath + "\r\n");
}

TEST_F(DataPathDialogue, TheNewPathIsSavedAsConverted) {
  struct Case {
    std::string typed;
    std::string saved;
  };
  const Case cases[] = {
      {"", "c:\\"},                      // Enter alone
      {"  e:\\data\\  ", "e:\\data\\"},  // blanks around it go
      {"\"e:\\a, b\\\"", "e:\\a, b\\"},  // quotes keep the comma and go themselves
      {"a:", "a:"},                      // a bare drive
      {"c:\\datfiles", "c:\\datfiles"},  // not tested for a final separator
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(Run("Y\r" + c.typed + "\r"), c.saved) << c.typed;
    EXPECT_EQ(PathFile(), c.saved + "\r\n") << c.typed;
  }
}

TEST_F(DataPathDialogue, APathOf31BytesMovesTheQuestionDownARow) {
  // Too long to follow the label on row 9, the path moves whole to row 10 and pushes the question
  // from row 11 to 12 and the answer prompt from row 13 to 14.
  const std::string path(31, 'p');
  WriteHostFile(tree.Path("default.pth"), path + "\r\n");
  EXPECT_EQ(Run("\r"), path);
  EXPECT_EQ(ScreenRows(screen),
            Grid({{9, kLabel}, {10, path}, {12, kQuestion}, {14, kAnswerPrompt}}));
}

TEST_F(DataPathDialogue, AMissingPathFileStopsBeforeAnythingIsShown) {
  std::filesystem::remove(tree.Path("default.pth"));
  Keyboard keyboard = Typed("y\r");
  EXPECT_EQ(RaisedError([&] { RunDataPathDialogue(screen, keyboard); }), 53);
  // The file is read before the label is written, so the screen is still blank.
  EXPECT_EQ(ScreenRows(screen), Grid({}));
}

TEST_F(DataPathDialogue, AReadOnlyPathFileStopsBeforeTheChangeIsShown) {
  ImmutableGuard readOnly(tree.Path("default.pth"));
  // Without the flag the file would stay writable and error 75 would not be raised.
  if (!readOnly.applied) GTEST_SKIP() << "the file system has no immutable flag";
  Keyboard keyboard = Typed("y\rd:\\new\\\r");
  EXPECT_EQ(RaisedError([&] { RunDataPathDialogue(screen, keyboard); }), 75);
  EXPECT_EQ(ScreenRows(screen),
            Grid({{9, kLabel + kOldPath}, {11, kQuestion}, {13, kAnswerPrompt + "y"}}));
  EXPECT_EQ(keyboard.queue.size(), 8u);  // the path was never asked for
  EXPECT_EQ(PathFile(), kOldPath + "\r\n");
}
