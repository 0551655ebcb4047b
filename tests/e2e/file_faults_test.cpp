// The user's files under faults from outside the program: a read of a directory that fails, and
// a log that another program keeps locked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <unistd.h>
#include <csignal>

#include <chrono>
#include <cstdlib>
#include <string>

#include "e2e/listing_fixture.h"
#include "e2e/pty_harness.h"
#include "files/channels.h"
#include "support/lock_holder.h"
#include "support/screen_texts.h"

namespace {

const std::string kOldLine = "\"OLD ENTRY       \",\"9\"\r\n";

// A start directory whose log is spelt DTE.FLE, with a data path whose master is spelt MASTER.
RunOptions WithUpperCaseFiles(const std::vector<MasterEntry>& entries) {
  RunOptions options = Listing("data\\", "data", entries);
  std::string data = options.directory + "/data/";
  std::rename((data + "master").c_str(), (data + "MASTER").c_str());
  WriteFile(options.directory + "/DTE.FLE", kOldLine);
  return options;
}

bool Exists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

bool StraceWorks() {
  return std::system("strace -o /dev/null true 2>/dev/null") == 0;
}

// Runs the program in `options.directory` under strace, with the keys `keys` from a file and its
// output to the file "out" there: the `call` on `path` that is the `when`th fails with `error`.
// Gives the exit status.
int RunWithFault(const RunOptions& options, const std::string& keys, const std::string& path,
                 const std::string& call, const std::string& error, int when) {
  WriteFile(options.directory + "/keys", keys);
  // The leak check of a sanitizer build cannot run under a tracer.
  std::string command = "cd '" + options.directory +
                        "' && ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "
                        "strace -o /dev/null -P '" +
                        path + "' -e trace=" + call + " -e inject=" + call + ":error=" + error +
                        ":when=" + std::to_string(when) + " " + KAVORIN_BINARY + " <keys >out 2>&1";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// With the opens of the start directory held up by `gate`: lets the load of default.pth go on and
// keeps the path at the dialogue.
void KeepThePathWithOpensHeld(OpenGate& gate, TerminalRun& run) {
  ASSERT_TRUE(gate.HoldOpenOf(run, "/default.pth"));
  gate.LetHeld();
  ASSERT_TRUE(WaitForText(run, 13, 1, kAnswerPrompt)) << RowText(run, 13);
  SendKeys(run, "\r");
}

// Lets a log line's first try at a log that another program keeps locked go on, and holds the
// second, which comes after the pause between the two.
void HoldTheSecondTryOfTheLog(OpenGate& gate, TerminalRun& run) {
  ASSERT_TRUE(gate.HoldOpenOf(run, "/dte.fle"));  // the first try, which finds the lock held
  gate.LetHeld();
  ASSERT_TRUE(gate.HoldOpenOf(run, "/dte.fle"));  // the second, after a pause
}

}  // namespace

// A read of the start directory or of the data directory fails (the first read, or the later one
// that would tell its end) with an I/O error, or is broken off by a signal. An I/O error ends the
// run with 57 and no file is made beside the one of other case; an interrupted read is made
// again and the run lists and logs as it would have.
TEST(FileFaults, AReadOfADirectoryThatFailsIsTheDrivesError) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here (not installed, or not allowed)";
  std::vector<MasterEntry> entries = Entries(2);
  struct Case {
    const char* directory;  // inside the start directory
    const char* error;
    int read;
  };
  const Case cases[] = {
      {"", "EIO", 1},   {"", "EIO", 2},   {"data", "EIO", 1},   {"data", "EIO", 2},
      {"", "EINTR", 1}, {"", "EINTR", 2}, {"data", "EINTR", 1}, {"data", "EINTR", 2},
  };
  for (const Case& c : cases) {
    RunOptions options = WithUpperCaseFiles(entries);
    std::string where = c.directory[0] ? options.directory + "/" + c.directory : options.directory;
    int status = RunWithFault(options, "\rx", where, "getdents64", c.error, c.read);
    std::string label = std::string(c.directory) + " " + c.error + " " + std::to_string(c.read);
    bool failing = std::string(c.error) == "EIO";
    EXPECT_EQ(status, failing ? 57 : 0) << label;
    if (failing) {
      EXPECT_NE(ReadFile(options.directory + "/out").find("Device I/O error"), std::string::npos)
          << label;
    }
    EXPECT_FALSE(Exists(options.directory + "/dte.fle")) << label;
    EXPECT_FALSE(Exists(options.directory + "/data/master")) << label;
    EXPECT_EQ(ReadFile(options.directory + "/DTE.FLE"),
              failing ? kOldLine : kOldLine + LogLine(entries[0]) + LogLine(entries[1]))
        << label;
  }
}

// Each host call that the load and the save of the data path and a log line make on their files
// is broken off by a signal once: each is made again, and the run ends as it would have.
TEST(FileFaults, AnInterruptedCallOnTheDataPathFileOrTheLogIsMadeAgain) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here (not installed, or not allowed)";
  std::vector<MasterEntry> entries = Entries(2);
  const char* calls[] = {"openat", "newfstatat", "fcntl", "pread64", "pwrite64", "ftruncate"};
  for (const char* file : {"default.pth", "dte.fle"}) {
    for (const char* call : calls) {
      for (int when : {1, 2}) {
        RunOptions options = Listing("old\\", "data", entries);
        WriteFile(options.directory + "/dte.fle", kOldLine);
        std::string label = std::string(file) + " " + call + " " + std::to_string(when);
        EXPECT_EQ(RunWithFault(options, "y\rdata\\\rx", options.directory + "/" + file, call,
                               "EINTR", when),
                  0)
            << label << ": " << ReadFile(options.directory + "/out");
        EXPECT_EQ(ReadFile(options.directory + "/default.pth"), "data\\\r\n") << label;
        EXPECT_EQ(ReadFile(options.directory + "/dte.fle"),
                  kOldLine + LogLine(entries[0]) + LogLine(entries[1]))
            << label;
      }
    }
  }
}

// Another program keeps the log locked: the first entry's row stands while its line waits for the
// lock, then the run stops with 70 as a log line that fails does, after the whole wait, however
// many keys are typed meanwhile; or a Ctrl-C typed ahead, behind the answer, is taken by the wait
// and breaks the run off there at once. The log is as it was.
TEST(FileFaults, ALogLockedByAnotherProgramStopsAfterTheFirstRow) {
  struct Case {
    std::string typed;
    int reportRow;
    std::string report;
    int keyWaitRow;
    int status;
  };
  const Case cases[] = {
      {"\r", 8, "Permission denied in module KAVORIN  at ", 10, 70},
      {"\r" + std::string(200, 'a'), 8, "Permission denied in module KAVORIN  at ", 10, 70},
      {"\r\x03", 7, "*Break*", 8, 130},
  };
  std::vector<MasterEntry> entries = Entries(3);
  for (const Case& c : cases) {
    RunOptions options = Listing("data\\", "data", entries);
    std::string log = options.directory + "/dte.fle";
    WriteFile(log, kOldLine);
    LockHolder lock(log);
    ASSERT_TRUE(lock.locked);
    ProgramRun run(options);
    ASSERT_TRUE(WaitForText(*run, 13, 1, kAnswerPrompt)) << RowText(*run, 13);
    auto typed = std::chrono::steady_clock::now();
    SendKeys(*run, c.typed);
    ASSERT_TRUE(WaitForText(*run, c.keyWaitRow, 1, kHitAnyKey, 15000)) << c.status;
    if (c.status == 70) {
      EXPECT_GE(std::chrono::steady_clock::now() - typed, kLockWait) << c.typed.size();
    }
    EXPECT_EQ(RowText(*run, 6), EntryRow(0, entries[0]));
    EXPECT_EQ(RowText(*run, 7), c.reportRow == 7 ? Fit(c.report) : Blank(80));
    EXPECT_EQ(RowText(*run, c.reportRow).substr(0, c.report.size()), c.report);
    if (c.keyWaitRow > c.reportRow + 1) {
      EXPECT_EQ(RowText(*run, c.reportRow + 1), Blank(80));
    }
    ASSERT_TRUE(WaitForKeyRead(*run));  // past the key wait's pause
    SendKeys(*run, "\r");
    ASSERT_TRUE(WaitForExit(*run));
    EXPECT_EQ(run->status, c.status);
    EXPECT_EQ(ReadFile(log), kOldLine);
  }
}

// A stop signal that comes while the log line waits for the lock ends the run at once through the
// common ending: the second try of the line is held up until the signal is sent, so that it comes
// while the line waits, however slow the machine.
TEST(FileFaults, StopSignalsEndTheWaitForALockedLog) {
  std::vector<MasterEntry> entries = Entries(3);
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    RunOptions options = Listing("data\\", "data", entries);
    std::string log = options.directory + "/dte.fle";
    WriteFile(log, kOldLine);
    LockHolder lock(log);
    ASSERT_TRUE(lock.locked);
    OpenGate gate(options.directory);
    if (gate.group < 0) GTEST_SKIP() << "fanotify is not available here";
    ProgramRun run(options);
    ASSERT_NO_FATAL_FAILURE(KeepThePathWithOpensHeld(gate, *run));
    ASSERT_NO_FATAL_FAILURE(HoldTheSecondTryOfTheLog(gate, *run));
    kill(run->pid, signal);
    gate.LetAll();
    ASSERT_TRUE(WaitForExit(*run)) << signal;
    EXPECT_EQ(run->status, 128 + signal);
    EXPECT_EQ(RowText(*run, 6), EntryRow(0, entries[0]));
    EXPECT_EQ(RowText(*run, 8), Blank(80));  // no report
    EXPECT_EQ(ReadFile(log), kOldLine);
    ExpectModesGivenBack(*run);
  }
}

// While the first entry of a new page waits for a log that another program has just locked, the
// screen shows the new page whole: the rows of the page before are gone, not left standing below
// the entry until the lock is let go. The lock is taken at the page wait, on a handle opened
// before the opens are held up, so that the holder needs no open of its own.
TEST(FileFaults, ThePageThatWaitsForALockedLogStandsWhole) {
  std::vector<MasterEntry> entries = Entries(16);
  RunOptions options = Listing("data\\", "data", entries);
  std::string log = options.directory + "/dte.fle";
  WriteFile(log, kOldLine);
  int handle = open(log.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(handle, 0);
  OpenGate gate(options.directory);
  if (gate.group < 0) GTEST_SKIP() << "fanotify is not available here";
  ProgramRun run(options);
  ASSERT_NO_FATAL_FAILURE(KeepThePathWithOpensHeld(gate, *run));
  for (int entry = 0; entry < 15; ++entry) {
    ASSERT_TRUE(gate.HoldOpenOf(*run, "/dte.fle")) << entry;
    gate.LetHeld();
  }
  ASSERT_TRUE(WaitForText(*run, 23, 15, "  PRESS ANY KEY TO SCROLL")) << RowText(*run, 23);
  pid_t holder = fork();
  if (holder == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (lockf(handle, F_LOCK, 0) != 0) _exit(1);
    pause();
    _exit(0);
  }
  ASSERT_GT(holder, 0);
  struct flock probe = {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  do {  // until the holder has the lock
    probe.l_type = F_WRLCK;
    probe.l_pid = 0;
    ASSERT_EQ(fcntl(handle, F_OFD_GETLK, &probe), 0);
  } while (probe.l_type == F_UNLCK);
  SendKeys(*run, " ");
  // The screen was shown in the pause before the second try.
  ASSERT_NO_FATAL_FAILURE(HoldTheSecondTryOfTheLog(gate, *run));
  EXPECT_TRUE(RowComes(*run, 7, Blank(80))) << RowText(*run, 7);
  EXPECT_EQ(RowText(*run, 6), EntryRow(15, entries[15]));
  for (int row = 8; row <= 20; ++row) EXPECT_EQ(RowText(*run, row), Blank(80)) << row;
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(handle);
  kill(run->pid, SIGTERM);
  gate.LetAll();
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 128 + SIGTERM);
}
