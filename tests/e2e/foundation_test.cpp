// The program's start, its error stop and every way a run gives the terminal back, seen on a
// terminal emulator.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>

#include "e2e/pty_harness.h"
#include "support/screen_texts.h"

namespace {

const std::regex kReport53(
    "File not found in module KAVORIN  at address [0-9A-F]{4}:[0-9A-F]{4} *");

// Terminal palette: PC white (15) is bright white, PC red (4) is the terminal's red (1).
constexpr int kWhite = 15;
constexpr int kRed = 1;

// The key wait drops keys typed before its pause is over; a test's key comes once the program
// waits for it.
void WaitForKeyWait(TerminalRun& run) {
  ASSERT_TRUE(WaitForText(run, 11, 1, kHitAnyKey)) << RowText(run, 9);
  ASSERT_TRUE(WaitForKeyRead(run));
}

RunOptions InEmptyDirectory() {
  RunOptions options;
  options.directory = MakeTempDirectory();
  return options;
}

}  // namespace

TEST(Foundation, MissingDataPathFileStopsWithReportAndKeyWait) {
  ProgramRun run(InEmptyDirectory());
  ASSERT_TRUE(WaitForText(*run, 11, 1, kHitAnyKey)) << RowText(*run, 9);
  std::vector<std::string> rows = ScreenRows(*run);
  for (int row : {1, 2, 3, 4, 5, 7, 8, 10}) EXPECT_EQ(rows[row - 1], Blank(80)) << row;
  EXPECT_EQ(rows[5], kTitle + Blank(20));
  EXPECT_TRUE(std::regex_match(rows[8], kReport53)) << rows[8];
  for (int row : {1, 6, 9, 25}) {
    for (int column : {1, 30, 80}) {
      ScreenCellView cell = CellAt(*run, row, column);
      EXPECT_EQ(cell.foreground, kWhite) << row << "," << column;
      EXPECT_EQ(cell.background, kRed) << row << "," << column;
    }
  }
  EXPECT_FALSE(run->cursorVisible);
  // The terminal's answers to the program's start-up questions never end the key wait: it has
  // read them all and still waits.
  ASSERT_TRUE(WaitForKeyRead(*run));
  EXPECT_EQ(UnreadTerminalInput(*run), 0);
  SendKeys(*run, "x");
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 53);
  EXPECT_EQ(run->signal, 0);  // an error stop is an exit with its number
  int row = 0, column = 0;
  CursorAt(*run, row, column);
  EXPECT_EQ(row, 12);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(RowText(*run, 6), kTitle + Blank(20));  // the screen stays
  ExpectModesGivenBack(*run);
  // The cursor's shape was never changed, so it is not reset either.
  EXPECT_EQ(run->output.find("\x1b[0 q"), std::string::npos);
}

TEST(Foundation, ControlKeysArriveAsKeys) {
  // Ctrl-C, Ctrl-Z, Ctrl-\, Ctrl-S and Ctrl-Q end the key wait like any key: no signal, no
  // flow control.
  for (const char* key : {"\x03", "\x1a", "\x1c", "\x13", "\x11"}) {
    ProgramRun run(InEmptyDirectory());
    WaitForKeyWait(*run);
    SendKeys(*run, key);
    ASSERT_TRUE(WaitForExit(*run)) << static_cast<int>(key[0]);
    EXPECT_EQ(run->status, 53) << static_cast<int>(key[0]);
    ExpectModesGivenBack(*run);
  }
}

TEST(Foundation, StopSignalsEndThroughTheCommonEnding) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    ProgramRun run(InEmptyDirectory());
    ASSERT_TRUE(WaitForText(*run, 11, 1, kHitAnyKey));
    kill(run->pid, signal);
    ASSERT_TRUE(WaitForExit(*run)) << signal;
    EXPECT_EQ(run->signal, signal) << "ended by the signal itself, after the ending";
    ExpectModesGivenBack(*run);
  }
}

TEST(Foundation, CrashSignalGivesTheTerminalBack) {
  for (int signal : {SIGSEGV, SIGABRT}) {
    ProgramRun run(InEmptyDirectory());
    ASSERT_TRUE(WaitForText(*run, 11, 1, kHitAnyKey));
    kill(run->pid, signal);
    ASSERT_TRUE(WaitForExit(*run));
    EXPECT_EQ(run->status, 128 + signal);  // killed by the signal itself
    ExpectModesGivenBack(*run);
  }
}

TEST(Foundation, RedirectedInputSkipsTheKeyWait) {
  RunOptions options = InEmptyDirectory();
  options.stdinFile = "/dev/null";
  ProgramRun run(options);
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 53);
  EXPECT_TRUE(std::regex_match(RowText(*run, 9), kReport53)) << RowText(*run, 9);
  EXPECT_EQ(RowText(*run, 11), Blank(80));
  ExpectModesGivenBack(*run);
  // No key is read from the terminal: its keypad and cursor keys stay in the modes they had.
  for (const char* keypad : {"\x1b[?1h", "\x1b[?1l", "\x1b=", "\x1b>", "\x1b[?66h", "\x1b[?66l"}) {
    EXPECT_EQ(run->output.find(keypad), std::string::npos) << testing::PrintToString(keypad);
  }
  // Nothing reads the terminal during such a run: its answers to the start-up questions are taken
  // in at the end, so that none is left for the shell.
  EXPECT_EQ(UnreadTerminalInput(*run), 0);
}

TEST(Foundation, RedirectedOutputHoldsTheReportAndNoEscape) {
  RunOptions options = InEmptyDirectory();
  options.stdoutFile = options.directory + "/out.txt";
  ProgramRun run(options);
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 53);
  std::string bytes = ReadFile(options.stdoutFile);
  EXPECT_TRUE(std::regex_match(
      bytes,
      std::regex("\r\n {24}LISTING OF COMPUTRAC/METASTOCK FILES\r\n\r\n\r\nFile not found in "
                 "module KAVORIN  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n")))
      << bytes;
  EXPECT_EQ(bytes.find('\x1b'), std::string::npos);
}

TEST(Foundation, LargerTerminalShowsTheScreenTopLeft) {
  RunOptions options = InEmptyDirectory();
  options.rows = 30;
  options.columns = 100;
  ProgramRun run(options);
  WaitForKeyWait(*run);
  EXPECT_EQ(RowText(*run, 6), kTitle + Blank(40));
  EXPECT_EQ(CellAt(*run, 6, 80).background, kRed);
  EXPECT_EQ(CellAt(*run, 6, 81).background, -1);
  EXPECT_EQ(CellAt(*run, 26, 1).background, -1);
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 53);
}

TEST(Foundation, SmallerTerminalShowsThePartAroundTheCursor) {
  RunOptions options = InEmptyDirectory();
  options.rows = 10;
  options.columns = 40;
  ProgramRun run(options);
  // The wait's row 11 is the terminal's last: rows 2 to 11 are shown.
  ASSERT_TRUE(WaitForText(*run, 10, 1, kHitAnyKey)) << RowText(*run, 10);
  EXPECT_EQ(RowText(*run, 5), kTitle.substr(0, 40));
  EXPECT_EQ(CellAt(*run, 10, 40).background, kRed);
  ASSERT_TRUE(WaitForKeyRead(*run));
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 53);
  ExpectModesGivenBack(*run);
}

TEST(Foundation, ResizeDrawsTheWholeGridAgain) {
  ProgramRun run(InEmptyDirectory());
  WaitForKeyWait(*run);
  ResizeTerminal(*run, 20, 50);
  ASSERT_TRUE(WaitForText(*run, 9, 1, "File not found in module KAVORIN  at address "));
  ResizeTerminal(*run, 25, 80);
  // What the smaller terminal cut off comes back once it is large enough again.
  ASSERT_TRUE(WaitForText(*run, 6, 1, kTitle + Blank(20)));
  EXPECT_TRUE(std::regex_match(RowText(*run, 9), kReport53)) << RowText(*run, 9);
  EXPECT_EQ(RowText(*run, 11), kHitAnyKey + Blank(49));
  EXPECT_EQ(CellAt(*run, 25, 80).background, kRed);
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 53);
}

TEST(Foundation, CtrlCStopsARunThatWaitsOnRedirectedInput) {
  // The keys come from a pipe that stays open: the keyboard is read by nobody, so Ctrl-C on it
  // is the user's way out, and it ends the run through the common ending.
  RunOptions options = InEmptyDirectory();
  WriteFile(options.directory + "/default.pth", "c:\\\r\n");
  options.stdinFile = options.directory + "/keys";
  ASSERT_EQ(mkfifo(options.stdinFile.c_str(), 0600), 0);
  ProgramRun run(options);
  int keys = open(options.stdinFile.c_str(), O_WRONLY);  // waits for the program to open it
  ASSERT_GE(keys, 0);
  ASSERT_EQ(write(keys, "\r", 1), 1);  // the answer; the closing prompt then waits on the pipe
  ASSERT_TRUE(WaitForText(*run, 25, 32, "PRESS ANY KEY"));
  SendKeys(*run, "\x1a\x1c\x03");  // Ctrl-Z and Ctrl-\ do nothing here, Ctrl-C stops
  ASSERT_TRUE(WaitForExit(*run));
  close(keys);
  EXPECT_EQ(run->signal, SIGINT);
  ExpectModesGivenBack(*run);
}
