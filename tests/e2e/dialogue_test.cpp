// The data path dialogue on a terminal emulator, and what it leaves in default.pth.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>

#include "e2e/pty_harness.h"
#include "support/screen_texts.h"

namespace {

constexpr int kUnderline = 2, kBlock = 1;  // the emulator's cursor shapes

// Makes a fresh start directory holding just default.pth. Tests keep the options when they need to
// read the files back after the run.
RunOptions WithDataPathFile(const std::string& contents) {
  RunOptions options;
  options.directory = MakeTempDirectory();
  WriteFile(options.directory + "/default.pth", contents);
  return options;
}

// Puts a master with entries numbered from 1 in a directory below the start directory, which is
// where the program finds the data path.
void MakeDataDirectory(const RunOptions& options, const std::string& name, int entries) {
  std::string dir = options.directory + "/" + name;
  std::system(("mkdir -p '" + dir + "'").c_str());
  std::vector<MasterEntry> list;
  for (int i = 1; i <= entries; ++i) list.push_back({i, 5, "ENTRY " + std::to_string(i), "T"});
  WriteFile(dir + "/master", MasterFile(entries, list));
}

}  // namespace

// With a short path the label and the path share row 9 and the prompt stands on row 13. Waiting
// for the prompt first makes sure the rows above it are already drawn.
TEST(Dialogue, ShortPathAndNoAnswerKeepTheFile) {
  RunOptions options = WithDataPathFile("data\\\r\n");
  MakeDataDirectory(options, "data", 1);
  ProgramRun run(options);
  ASSERT_TRUE(WaitForText(*run, 13, 1, kAnswerPrompt));
  EXPECT_EQ(RowText(*run, 8), Fit(""));
  EXPECT_EQ(RowText(*run, 9), Fit(kLabel + "data\\"));
  EXPECT_EQ(RowText(*run, 10), Fit(""));
  EXPECT_EQ(RowText(*run, 11), Fit(kQuestion));
  EXPECT_EQ(RowText(*run, 12), Fit(""));
  EXPECT_TRUE(run->cursorVisible);
  EXPECT_EQ(run->cursorShape, kUnderline);
  int row = 0, column = 0;
  CursorAt(*run, row, column);
  EXPECT_EQ(row, 13);
  EXPECT_EQ(column, 58);
  SendKeys(*run, "n\r");
  ASSERT_TRUE(WaitForText(*run, 25, 32, "PRESS ANY KEY"));
  // The cursor is visible while an answer is typed and hidden during the wait for a key.
  EXPECT_FALSE(run->cursorVisible);
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 0);
  EXPECT_EQ(ReadFile(options.directory + "/default.pth"), "data\\\r\n");
}

// The path does not fit behind the label, so it moves whole to row 10, and the question and the
// prompt stand one row lower than with a short path.
TEST(Dialogue, PathOf31BytesStandsOnItsOwnRow) {
  const std::string path = "c:\\abcdefgh\\ijklmnop\\qrstuvwx\\y";  // 31 bytes
  ProgramRun run(WithDataPathFile(path + "\r\n"));
  ASSERT_TRUE(WaitForText(*run, 14, 1, kAnswerPrompt));
  EXPECT_EQ(RowText(*run, 9), Fit(kLabel));
  EXPECT_EQ(RowText(*run, 10), Fit(path));
  EXPECT_EQ(RowText(*run, 12), Fit(kQuestion));
  SendKeys(*run, "\x03");  // Ctrl-C at the prompt breaks the run off
  ASSERT_TRUE(WaitForText(*run, 14, 1, kAnswerPrompt + "*Break*"));
  EXPECT_EQ(RowText(*run, 15), Fit(kHitAnyKey));
  ASSERT_TRUE(WaitForKeyRead(*run));  // past the key wait's pause
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->signal, SIGINT);  // after the ending, as Ctrl-C ends other programs
}

TEST(Dialogue, EnterAloneAtThePathPromptSavesTheRoot) {
  RunOptions options = WithDataPathFile("old\\path\\\r\n");
  ProgramRun run(options);
  ASSERT_TRUE(WaitForText(*run, 13, 1, kAnswerPrompt));
  // The answer counts with blanks around it and as a capital; the row keeps it as typed.
  SendKeys(*run, " Y \r");
  ASSERT_TRUE(WaitForText(*run, 20, 1, kPathPrompt));
  EXPECT_EQ(RowText(*run, 13), Fit(kAnswerPrompt + " Y "));
  EXPECT_EQ(RowText(*run, 14), Fit(""));
  EXPECT_EQ(RowText(*run, 16), Fit(kHeading));
  EXPECT_EQ(RowText(*run, 18), Fit(kExamples));
  EXPECT_EQ(RowText(*run, 19), Fit(""));
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForText(*run, 25, 32, "PRESS ANY KEY"));
  // An empty path is saved as "c:\". That root is the start directory, so the master is made
  // there, beside default.pth. Both files can be read now, while the run still waits for a key.
  EXPECT_EQ(ReadFile(options.directory + "/default.pth"), "c:\\\r\n");
  EXPECT_EQ(ReadFile(options.directory + "/master"), "");  // created empty, and it stays
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 0);
}

// "y,n" is not taken as a yes: the message appears on row 15 and the same prompt again on row 16,
// with the first answer left standing.
TEST(Dialogue, RefusedAnswerIsAskedAgain) {
  RunOptions options = WithDataPathFile("data\\\r\n");
  ProgramRun run(options);
  ASSERT_TRUE(WaitForText(*run, 13, 1, kAnswerPrompt));
  SendKeys(*run, "y,n\r");
  ASSERT_TRUE(WaitForText(*run, 16, 1, kAnswerPrompt));
  EXPECT_EQ(RowText(*run, 13), Fit(kAnswerPrompt + "y,n"));
  EXPECT_EQ(RowText(*run, 14), Fit(""));
  EXPECT_EQ(RowText(*run, 15), Fit("Redo from start"));
  SendKeys(*run, "\x03");
  ASSERT_TRUE(WaitForKeyRead(*run));  // the key wait, past its pause
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForExit(*run));
  // The break came before a valid answer, so the old path is still in the file.
  EXPECT_EQ(ReadFile(options.directory + "/default.pth"), "data\\\r\n");
}

TEST(Dialogue, BreakAtThePathPromptLeavesTheFileAsItWas) {
  RunOptions options = WithDataPathFile("keep\\me\\\r\n");
  ProgramRun run(options);
  ASSERT_TRUE(WaitForText(*run, 13, 1, kAnswerPrompt));
  SendKeys(*run, "y\r");
  ASSERT_TRUE(WaitForText(*run, 20, 1, kPathPrompt));
  SendKeys(*run, "abc");
  // Waits for the echo, so that the three letters stand in the field before the editing keys
  // arrive.
  ASSERT_TRUE(WaitForText(*run, 20, 1, kPathPrompt + "abc"));
  SendKeys(*run, "\x1b[2~");  // Insert: the cursor becomes a block
  ASSERT_TRUE(WaitForKeyRead(*run));
  EXPECT_EQ(run->cursorShape, kBlock);
  SendKeys(*run, "\x1b[D\x03");  // Left, then Ctrl-C: "*Break*" still follows the whole text
  ASSERT_TRUE(WaitForText(*run, 20, 1, kPathPrompt + "abc*Break*"));
  EXPECT_EQ(RowText(*run, 21), Fit(kHitAnyKey));
  ASSERT_TRUE(WaitForKeyRead(*run));  // past the key wait's pause
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForExit(*run));
  // 128 plus 2, the number of SIGINT.
  EXPECT_EQ(run->status, 130);
  // The path is not saved until it has been entered, so a break while it is typed leaves the old
  // one.
  EXPECT_EQ(ReadFile(options.directory + "/default.pth"), "keep\\me\\\r\n");
  EXPECT_TRUE(run->cursorVisible);
  // The style the terminal told at the start comes back (libvterm: a blinking block).
  std::size_t restored = run->output.rfind(" q");
  ASSERT_NE(restored, std::string::npos);
  // The last sequence that sets a cursor style has the form ESC [ 1 blank q. The search found its
  // blank, so the ESC lies three bytes before it and the whole is five bytes long.
  EXPECT_EQ(run->output.substr(restored - 3, 5), "\x1b[1 q");
}

TEST(Dialogue, WholeRunWithANewPath) {
  RunOptions options = WithDataPathFile("old\\\r\n");
  // Sixteen entries are one more than a page of 15 holds, so the run has to show a second page.
  // The path "c:\stocks\" typed below leads to this directory.
  MakeDataDirectory(options, "stocks", 16);
  ProgramRun run(options);
  ASSERT_TRUE(WaitForText(*run, 13, 1, kAnswerPrompt));
  SendKeys(*run, "y\r");
  ASSERT_TRUE(WaitForText(*run, 20, 1, kPathPrompt));
  SendKeys(*run, "c:\\stocks\\\r");
  // Rows are counted from 0, so 14 on row 20 means that the first page is full; the blank sent
  // next brings the page with the last entry.
  ASSERT_TRUE(WaitForText(*run, 20, 1, " 14 "));
  EXPECT_EQ(RowText(*run, 1).substr(0, 62),
            "                       List of Computrac Data on -->c:\\stocks\\");
  SendKeys(*run, " ");
  ASSERT_TRUE(WaitForText(*run, 25, 32, "PRESS ANY KEY"));
  SendKeys(*run, "q");
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 0);
  EXPECT_EQ(ReadFile(options.directory + "/default.pth"), "c:\\stocks\\\r\n");
  std::string log = ReadFile(options.directory + "/dte.fle");
  // A line holds a 16-character name, two pairs of quotes, a comma, the number and "\r\n": 24
  // bytes with a one-digit number, 25 with two digits, 391 in all. There was no log before the
  // run, so nothing else is in it.
  EXPECT_EQ(log.size(), 9u * 24 + 7u * 25);  // file numbers 1 to 9, then 10 to 16
  EXPECT_EQ(log.substr(0, 24), "\"ENTRY 1         \",\"1\"\r\n");
}
