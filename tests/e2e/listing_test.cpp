// The listing and its pager on a terminal emulator, and the log it leaves.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>

#include "e2e/listing_fixture.h"
#include "e2e/pty_harness.h"
#include "support/screen_texts.h"

namespace {

// Palette indexes, compared with what CellAt reports: the listing shows 15 on 1, and the cleared
// screen after the closing prompt 7 on 0.
constexpr int kWhite = 15, kRed = 1, kGrey = 7, kBlack = 0;

const std::string kRule(80, '=');
// The text starts in column 15, where PassDialogue looks for it, and the blanks fill the row: 14 +
// 51 + 15 = 80. It is compared with whole rows, so a longer text needs fewer blanks.
const std::string kFooter = std::string(14, ' ') +
                            "  PRESS ANY KEY TO SCROLL MORE FILES ON ESC TO QUIT" +
                            std::string(15, ' ');

void ExpectCursor(TerminalRun& run, int row, int column) {
  int r = 0, c = 0;
  CursorAt(run, r, c);
  EXPECT_EQ(r, row);
  EXPECT_EQ(c, column);
}

}  // namespace

// Sixteen entries are one page of 15 and one more, the smallest listing with both a page wait and
// a second page. The screen is read in three states: the full page, the second page with the
// closing prompt, and the cleared terminal after the exit.
TEST(Listing, FullPageWaitsThenSecondPageAndClosingPrompt) {
  std::vector<MasterEntry> entries = Entries(16);
  RunOptions options = Listing("data\\", "data", entries);
  ProgramRun run(options);
  PassDialogue(*run);
  // PassDialogue waits for the footer only, which can stand before the entries do. Row 20 takes
  // the last entry of the page, so the snapshot is taken once that row is there.
  ASSERT_TRUE(WaitForText(*run, 20, 1, EntryRow(14, entries[14])));
  std::vector<std::string> rows = ScreenRows(*run);
  EXPECT_EQ(rows[0],
            Blank(4) + "                   List of Computrac Data on -->data\\" + Blank(23));
  EXPECT_EQ(rows[1], Blank(80));
  EXPECT_EQ(rows[2], kHeader);
  EXPECT_EQ(rows[3], kRule);
  EXPECT_EQ(rows[4], Blank(80));
  // ScreenRows counts from 0 and RowText from 1: rows[5 + i] is screen row 6 + i, so the page
  // fills rows 6 to 20. The number shown starts at 0 too, so the fifteenth entry reads 14.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(rows[5 + i], EntryRow(i, entries[i])) << i;
  EXPECT_EQ(rows[20], Blank(80));
  EXPECT_EQ(rows[21], kRule);
  EXPECT_EQ(rows[22], kFooter);
  EXPECT_EQ(rows[23], Blank(80));
  EXPECT_EQ(rows[24], Blank(80));
  ExpectCursor(*run, 21, 1);
  EXPECT_EQ(CellAt(*run, 6, 10).foreground, kWhite);
  EXPECT_EQ(CellAt(*run, 6, 10).background, kRed);

  // The second page starts on row 6 again, and the other rows of the first must be gone, while the
  // number shown runs on with 15.
  SendKeys(*run, "x");
  ASSERT_TRUE(WaitForText(*run, 25, 32, "PRESS ANY KEY"));
  EXPECT_EQ(RowText(*run, 6), EntryRow(15, entries[15]));
  for (int row = 7; row <= 21; ++row) EXPECT_EQ(RowText(*run, row), Blank(80)) << row;
  // The text of a row says nothing of its colours, so the emptied cells are checked separately, at
  // both edges and in the middle.
  for (int column : {1, 40, 80}) EXPECT_EQ(CellAt(*run, 12, column).background, kRed) << column;
  EXPECT_EQ(RowText(*run, 25), Blank(31) + "PRESS ANY KEY" + Blank(36));

  SendKeys(*run, "\x1b");
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 0);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(*run, row), Blank(80)) << row;
  EXPECT_EQ(CellAt(*run, 1, 1).foreground, kGrey);
  EXPECT_EQ(CellAt(*run, 25, 80).background, kBlack);
  ExpectCursor(*run, 6, 1);
  std::string log;
  for (const MasterEntry& e : entries) log += LogLine(e);
  EXPECT_EQ(ReadFile(options.directory + "/dte.fle"), log);
}

// The title takes 23 blanks and 29 characters, which leaves 28 columns of the 80 for a path of 30.
// The header and the rule move down one row for it, but the entries still begin on row 6, as the
// blank row under the rule goes.
TEST(Listing, LongDataPathStandsAloneOnRowTwo) {
  const std::string path = "c:\\aaaaaaaa\\bbbbbbbb\\cccccccc\\";  // 30 characters
  std::vector<MasterEntry> entries = Entries(2);
  ProgramRun run(Listing(path, "aaaaaaaa/bbbbbbbb/cccccccc", entries));
  PassDialogue(*run);
  ASSERT_TRUE(WaitForText(*run, 25, 32, "PRESS ANY KEY"));
  EXPECT_EQ(RowText(*run, 1),
            Blank(4) + "                   List of Computrac Data on -->" + Blank(28));
  EXPECT_EQ(RowText(*run, 2), Fit(path, 80));
  EXPECT_EQ(RowText(*run, 3), Blank(80));
  EXPECT_EQ(RowText(*run, 4), kHeader);
  EXPECT_EQ(RowText(*run, 5), kRule);
  EXPECT_EQ(RowText(*run, 6), EntryRow(0, entries[0]));
  EXPECT_EQ(RowText(*run, 7), EntryRow(1, entries[1]));
}

// Escape at the page wait skips the 5 entries left but not the closing prompt, which comes up
// under the page still shown.
TEST(Listing, EscapeAtPageWaitKeepsThePage) {
  std::vector<MasterEntry> entries = Entries(20);
  RunOptions options = Listing("data\\", "data", entries);
  ProgramRun run(options);
  PassDialogue(*run);
  ASSERT_TRUE(WaitForText(*run, 20, 1, EntryRow(14, entries[14])));
  SendKeys(*run, "\x1b");
  ASSERT_TRUE(WaitForText(*run, 25, 32, "PRESS ANY KEY"));
  EXPECT_EQ(RowText(*run, 6), EntryRow(0, entries[0]));
  EXPECT_EQ(RowText(*run, 20), EntryRow(14, entries[14]));
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 0);
  std::string log;
  // Only entries that reached the screen are logged: 15 lines of the 20.
  for (int i = 0; i < 15; ++i) log += LogLine(entries[i]);
  EXPECT_EQ(ReadFile(options.directory + "/dte.fle"), log);
}

TEST(Listing, RedirectedKeysRunAWholeListing) {
  std::vector<MasterEntry> entries = Entries(16);
  RunOptions options = Listing("data\\", "data", entries);
  options.stdinFile = options.directory + "/keys";
  WriteFile(options.stdinFile, "\rxy");  // the answer, the page wait, the closing prompt
  ProgramRun run(options);
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 0);
  EXPECT_EQ(CellAt(*run, 12, 40).background, kBlack);
  std::string log;
  for (const MasterEntry& e : entries) log += LogLine(e);
  EXPECT_EQ(ReadFile(options.directory + "/dte.fle"), log);
}

// The one key answers the dialogue, so the page wait meets the end of the input. That ends the run
// with status 0 but without the clearing that follows an answered closing prompt.
TEST(Listing, RedirectedKeysRunningOutAtPageWaitEndTheRun) {
  std::vector<MasterEntry> entries = Entries(16);
  RunOptions options = Listing("data\\", "data", entries);
  options.stdinFile = options.directory + "/keys";
  WriteFile(options.stdinFile, "\r");
  ProgramRun run(options);
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 0);
  EXPECT_EQ(RowText(*run, 20), EntryRow(14, entries[14]));
  EXPECT_EQ(CellAt(*run, 12, 40).background, kRed);  // the screen stays white on red
}

// The row is written before its log line, so the first entry stands on the screen although its
// line fails, and the second never appears.
TEST(Listing, ReadOnlyLogStopsAfterTheFirstRow) {
  std::vector<MasterEntry> entries = Entries(3);
  RunOptions options = Listing("data\\", "data", entries);
  std::string log = options.directory + "/dte.fle";
  WriteFile(log, "\"OLD ENTRY       \",\"9\"\r\n");
  // The immutable flag refuses writes even to root, whom file permissions would not stop. Setting
  // it takes a privilege and a file system that knows it, hence the skip. It has to come off again
  // after the run, or the file cannot be deleted.
  if (std::system(("chattr +i '" + log + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "chattr +i is not available here";
  }
  ProgramRun run(options);
  PassDialogue(*run);
  ASSERT_TRUE(WaitForText(*run, 10, 1, kHitAnyKey));
  EXPECT_EQ(RowText(*run, 6), EntryRow(0, entries[0]));
  EXPECT_EQ(RowText(*run, 7), Blank(80));
  EXPECT_EQ(RowText(*run, 8).substr(0, 45), "Path/File access error in module KAVORIN  at ");
  EXPECT_EQ(RowText(*run, 9), Blank(80));
  ASSERT_TRUE(WaitForKeyRead(*run));  // past the key wait's pause
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForExit(*run));
  std::system(("chattr -i '" + log + "'").c_str());
  EXPECT_EQ(run->status, 75);
  EXPECT_EQ(ReadFile(log), "\"OLD ENTRY       \",\"9\"\r\n");
}

TEST(Listing, LargestMasterListsThroughAllItsPages) {
  std::vector<MasterEntry> entries = Entries(32767);
  RunOptions options = Listing("data\\", "data", entries);
  options.stdinFile = options.directory + "/keys";
  // 2184 full pages hold 32760 entries and the last page 7, so after the answer there are 2184
  // page waits and the closing prompt. That takes 2185 keys, and the 2186 here cover them.
  WriteFile(options.stdinFile, "\r" + std::string(2185, 'x') + "y");
  ProgramRun run(options);
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 0);
  std::string log = ReadFile(options.directory + "/dte.fle");
  // Lines differ in length with the digits of the file number, which is the index modulo 256, so
  // the expected size is summed line by line.
  EXPECT_EQ(log.size(), [&] {
    std::size_t size = 0;
    for (const MasterEntry& e : entries) size += LogLine(e).size();
    return size;
  }());
  // The last entry's file number is 32767 % 256 = 255, and its line has 1 + 16 + 3 + 3 + 1 + 2 =
  // 26 bytes with the line end.
  EXPECT_EQ(log.substr(log.size() - 26), LogLine(entries.back()));
}

// Two runs started at once in one directory append to one log: each waits for the other's line,
// so the log ends with every line of both, whole.
TEST(Listing, TwoRunsAtOnceKeepEveryLineOfBoth) {
  std::vector<MasterEntry> entries = Entries(2000);
  RunOptions first = Listing("data\\", "data", entries);
  // The copy shares the directory, and with it the data and the log; only the files for keys and
  // output get names of their own.
  RunOptions second = first;
  for (RunOptions* options : {&first, &second}) {
    std::string name = options == &first ? "/first" : "/second";
    options->stdinFile = options->directory + name + ".keys";
    options->stdoutFile = options->directory + name + ".out";
    WriteFile(options->stdinFile, "\r" + std::string(134, 'x') + "y");
  }
  ProgramRun a(first);
  ProgramRun b(second);
  ASSERT_TRUE(WaitForExit(*a));
  ASSERT_TRUE(WaitForExit(*b));
  EXPECT_EQ(a->status, 0);
  EXPECT_EQ(b->status, 0);
  std::string log = ReadFile(first.directory + "/dte.fle");
  // Counts how often each line occurs, line end included as in LogLine. Two lines run into each
  // other would show up as a key that no entry has.
  std::map<std::string, int> seen;
  for (std::size_t at = 0; at < log.size();) {
    std::size_t end = log.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a torn line at " << at;
    ++seen[log.substr(at, end + 2 - at)];
    at = end + 2;
  }
  // This comes before the loop below, since seen[...] adds a missing line with count 0, which
  // would change the size. Names are unique, so 2000 entries give 2000 different lines.
  EXPECT_EQ(seen.size(), entries.size());
  for (const MasterEntry& e : entries) EXPECT_EQ(seen[LogLine(e)], 2) << e.name;
}

TEST(Listing, TerminalThatDoesNotEraseInColourGetsItsBlanksWritten) {
  // GNU screen's entry has no bce: erased cells would turn black there, so blanks are written.
  std::vector<MasterEntry> entries = Entries(16);
  RunOptions options = Listing("data\\", "data", entries);
  options.term = "screen";
  ProgramRun run(options);
  PassDialogue(*run);
  ASSERT_TRUE(WaitForText(*run, 20, 1, EntryRow(14, entries[14])));
  SendKeys(*run, "x");
  ASSERT_TRUE(WaitForText(*run, 25, 32, "PRESS ANY KEY"));
  EXPECT_EQ(RowText(*run, 6), EntryRow(15, entries[15]));
  for (int row = 7; row <= 21; ++row) EXPECT_EQ(RowText(*run, row), Blank(80)) << row;
  // Searched in the raw output, because on the emulator's screen an erased cell and a written
  // blank have the same text.
  EXPECT_FALSE(std::regex_search(run->output, std::regex("\x1b\\[[0-9]+X")));  // no erase
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 0);
}

TEST(Listing, TerminalOfTwentyFourRowsShowsTheRowThatWaits) {
  std::vector<MasterEntry> entries = Entries(16);
  RunOptions options = Listing("data\\", "data", entries);
  options.rows = 24;
  ProgramRun run(options);
  ASSERT_TRUE(WaitForText(*run, 13, 1, kAnswerPrompt));
  SendKeys(*run, "\r");
  // The page wait is on row 21: rows 1 to 24 are shown.
  ASSERT_TRUE(WaitForText(*run, 20, 1, EntryRow(14, entries[14])));
  EXPECT_EQ(RowText(*run, 3), kHeader);
  EXPECT_EQ(RowText(*run, 23), kFooter);
  ExpectCursor(*run, 21, 1);
  // The closing prompt on row 25: rows 2 to 25 are shown.
  SendKeys(*run, "x");
  // The terminal is one row short of 25, so what belongs on row r now shows on r - 1: the prompt
  // on 24, the header on 2, the entry on 5.
  ASSERT_TRUE(WaitForText(*run, 24, 32, "PRESS ANY KEY")) << RowText(*run, 24);
  EXPECT_EQ(RowText(*run, 2), kHeader);
  EXPECT_EQ(RowText(*run, 5), EntryRow(15, entries[15]));
  EXPECT_EQ(RowText(*run, 22), kFooter);
  EXPECT_EQ(CellAt(*run, 24, 80).background, kRed);
  // Large enough again, the terminal shows the whole screen.
  ResizeTerminal(*run, 25, 80);
  ASSERT_TRUE(WaitForText(*run, 25, 32, "PRESS ANY KEY"));
  EXPECT_EQ(RowText(*run, 1).substr(0, 30), Blank(23) + "List of");
  EXPECT_EQ(RowText(*run, 3), kHeader);
  EXPECT_EQ(RowText(*run, 6), EntryRow(15, entries[15]));
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 0);
}

TEST(Listing, NarrowTerminalShowsTheColumnsAroundTheCursor) {
  // At the closing prompt the cursor stands behind "PRESS ANY KEY", in column 45.
  std::vector<MasterEntry> entries = Entries(1);
  RunOptions options = Listing("data\\", "data", entries);
  options.columns = 40;
  ProgramRun run(options);
  // The answer prompt's cursor stands in column 58: columns 19 to 58 are shown.
  ASSERT_TRUE(WaitForText(*run, 13, 11, "Press <Y> or <ENTER> for no? ")) << RowText(*run, 13);
  SendKeys(*run, "\r");
  // The cursor in column 45 brings columns 6 to 45 into view: the prompt's column 32 shows as 27,
  // the header loses its first 5 characters, and the cursor stands at the right edge, 40.
  ASSERT_TRUE(WaitForText(*run, 25, 27, "PRESS ANY KEY")) << RowText(*run, 25);
  EXPECT_EQ(RowText(*run, 3), kHeader.substr(5, 40));
  ExpectCursor(*run, 25, 40);
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 0);
}

TEST(Listing, RowIsOnTheScreenWhileItsLogLineWaitsForTheDisk) {
  std::vector<MasterEntry> entries = Entries(2);
  RunOptions options = Listing("data\\", "data", entries);
  WriteFile(options.directory + "/dte.fle", "");  // one open a line: none to create the file
  // The gate comes after the test's own writes and goes before its reads of the log: it would hold
  // the test's opens in this directory too, and the test is the one that lets them go.
  OpenGate gate(options.directory);
  if (gate.group < 0) GTEST_SKIP() << "fanotify is not available here";
  ProgramRun run(options);
  ASSERT_TRUE(gate.HoldOpenOf(*run, "/default.pth"));
  gate.LetHeld();
  ASSERT_TRUE(WaitForText(*run, 13, 1, "                            Press <Y> "));
  SendKeys(*run, "\r");
  ASSERT_TRUE(gate.HoldOpenOf(*run, "/dte.fle"));
  // The log's open of the first entry is held: the listing screen and that entry's row stand.
  EXPECT_TRUE(RowComes(*run, 6, EntryRow(0, entries[0]))) << RowText(*run, 6);
  EXPECT_EQ(RowText(*run, 3), kHeader);
  // The second row must not come before the first log line is out: the order is row, line, next
  // row.
  EXPECT_EQ(RowText(*run, 7), Blank(80));
  gate.LetHeld();
  ASSERT_TRUE(gate.HoldOpenOf(*run, "/dte.fle"));
  EXPECT_TRUE(RowComes(*run, 7, EntryRow(1, entries[1]))) << RowText(*run, 7);
  // From here on nothing answers the gate, so it is closed, or a further open would block the
  // program for good.
  gate.LetAll();
  ASSERT_TRUE(WaitForText(*run, 25, 32, "PRESS ANY KEY"));
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 0);
  EXPECT_EQ(ReadFile(options.directory + "/dte.fle"), LogLine(entries[0]) + LogLine(entries[1]));
}

TEST(Listing, OutputToAPipeGoesOutLineByLine) {
  std::vector<MasterEntry> entries = Entries(2);
  RunOptions options = Listing("data\\", "data", entries);
  options.stdoutPipe = true;
  WriteFile(options.directory + "/dte.fle", "");  // one open a line: none to create the file
  OpenGate gate(options.directory);
  if (gate.group < 0) GTEST_SKIP() << "fanotify is not available here";
  ProgramRun run(options);
  std::string piped;
  // Appends what the pipe holds at the moment, until read gives 0 or -1. The descriptor must not
  // block, or the loop would hang on an empty pipe while the program waits at the gate.
  auto readPipe = [&] {
    char bytes[4096];
    for (ssize_t got; (got = read(run->stdoutRead, bytes, sizeof bytes)) > 0;) {
      piped.append(bytes, static_cast<std::size_t>(got));
    }
  };
  ASSERT_TRUE(gate.HoldOpenOf(*run, "/default.pth"));
  gate.LetHeld();
  SendKeys(*run, "\r");  // the answer, typed on the terminal
  ASSERT_TRUE(gate.HoldOpenOf(*run, "/dte.fle"));
  // While the first log line waits, the reader has every line up to the first entry's, which
  // ends with the ticker; nothing of the second.
  const std::string firstRow = EntryRow(0, entries[0]) + "\r\n";
  for (ProgressWatch watch = WatchProgress(*run);
       piped.find(firstRow) == std::string::npos && !Stalled(*run, watch);) {
    readPipe();
    Pump(*run, 20);
  }
  EXPECT_NE(piped.find("List of Computrac Data on -->data\\\r\n"), std::string::npos) << piped;
  // Guards the subtraction below: sizes are unsigned, and a shorter text would wrap around to a
  // huge position.
  ASSERT_GE(piped.size(), firstRow.size());
  EXPECT_EQ(piped.substr(piped.size() - firstRow.size()), firstRow) << piped;
  gate.LetAll();
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForExit(*run));
  // Fetches what was written between the last drain and the exit.
  readPipe();
  EXPECT_NE(piped.find("STOCK 2"), std::string::npos);
  EXPECT_NE(piped.find("PRESS ANY KEY"), std::string::npos);
}

TEST(Listing, ALogOfOtherCaseMadeBetweenTwoEntriesTakesTheNextLine) {
  std::vector<MasterEntry> entries = Entries(3);
  RunOptions options = Listing("data\\", "data", entries);
  WriteFile(options.directory + "/dte.fle", "");
  // Made beside the start directory, and moved in without an open that the gate would hold.
  WriteFile(options.directory + "/data/DTE.FLE", "");
  OpenGate gate(options.directory);
  if (gate.group < 0) GTEST_SKIP() << "fanotify is not available here";
  ProgramRun run(options);
  ASSERT_TRUE(gate.HoldOpenOf(*run, "/default.pth"));
  gate.LetHeld();
  SendKeys(*run, "\r");
  ASSERT_TRUE(gate.HoldOpenOf(*run, "/dte.fle"));
  // Another program puts DTE.FLE beside dte.fle while the first line is being written; the
  // lookup of the next line's file sees it, and of the two spellings takes DTE.FLE.
  ASSERT_EQ(std::rename((options.directory + "/data/DTE.FLE").c_str(),
                        (options.directory + "/DTE.FLE").c_str()),
            0);
  // Only after the rename: let go earlier, the program could look up the second line's file before
  // DTE.FLE is there.
  gate.LetAll();
  ASSERT_TRUE(WaitForText(*run, 25, 32, "PRESS ANY KEY"));
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 0);
  // The first line's file was already being opened under its old name, so that line stays in
  // dte.fle. The other two go to DTE.FLE, which shows that the name is looked up anew for a line
  // and not kept from the first.
  EXPECT_EQ(ReadFile(options.directory + "/dte.fle"), LogLine(entries[0]));
  EXPECT_EQ(ReadFile(options.directory + "/DTE.FLE"), LogLine(entries[1]) + LogLine(entries[2]));
}
