// The edges of a run on a terminal: the state the start finds, keys typed before the start and
// behind the last key, stop and continue, signals from outside, and standard output that fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include <vterm.h>

#include "e2e/pty_harness.h"
#include "support/screen_texts.h"

namespace {

constexpr int kWhite = 15, kRed = 1;

RunOptions InDirectory(const std::string& dataPath = "") {
  RunOptions options;
  options.directory = MakeTempDirectory();
  if (!dataPath.empty()) WriteFile(options.directory + "/default.pth", dataPath);
  return options;
}

// A data directory `data` with `entries` entries, named by default.pth.
RunOptions WithListing(int entries) {
  RunOptions options = InDirectory("data\\\r\n");
  std::system(("mkdir -p '" + options.directory + "/data'").c_str());
  std::vector<MasterEntry> list;
  for (int i = 1; i <= entries; ++i) list.push_back({i, 5, "ENTRY " + std::to_string(i), "T"});
  WriteFile(options.directory + "/data/master", MasterFile(entries, list));
  return options;
}

// Pumps until some row of the screen holds `text` with the frame complete (the program waits for
// a key or has ended); false when the program stalls before (for `ms`, ProgressWatch).
bool WaitForTextAnywhere(TerminalRun& run, const std::string& text, int ms = 5000) {
  for (ProgressWatch watch = WatchProgress(run, ms);; Pump(run, 20)) {
    if (run.exited || WaitsForKey(run)) {
      for (const std::string& row : ScreenRows(run)) {
        if (row.find(text) != std::string::npos) return true;
      }
    }
    if (Stalled(run, watch)) return false;
  }
}

// True once the program waits for a terminal that takes no more output, within 5 s: in a write,
// or in the poll for one descriptor without a time limit that follows a write refused.
bool WaitsToWrite(pid_t pid) {
  for (int tries = 0; tries < 1000; ++tries) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string fds, count, timeout;
    if (file >> number >> fds >> count >> timeout) {
      bool one = std::strtoull(count.c_str(), nullptr, 0) == 1;
      unsigned long long limit = std::strtoull(timeout.c_str(), nullptr, 0);
      if (number == SYS_write) return true;
#ifdef SYS_poll
      if (number == SYS_poll && one && (limit & 0xFFFFFFFFu) == 0xFFFFFFFFu) return true;
#endif
      if (number == SYS_ppoll && one && limit == 0) return true;
    }
    usleep(5000);
  }
  return false;
}

void ExpectWhiteOnRed(TerminalRun& run) {
  for (int row : {1, 5, 11, 20, 25}) {
    for (int column : {1, 40, 80}) {
      ScreenCellView cell = CellAt(run, row, column);
      EXPECT_EQ(cell.foreground, kWhite) << row << "," << column;
      EXPECT_EQ(cell.background, kRed) << row << "," << column;
    }
  }
}

}  // namespace

TEST(TerminalEnds, StartResetsWhatAnEarlierProgramLeft) {
  struct Case {
    const char* name;
    std::string state;
  };
  const Case cases[] = {
      {"scroll region", "\x1b[5;10r"},  {"origin mode in a scroll region", "\x1b[5;10r\x1b[?6h"},
      {"line drawing in G0", "\x1b(0"}, {"line drawing in G1, shifted out", "\x1b)0\x0e"},
      {"insert mode", "\x1b[4h"},       {"reverse screen", "\x1b[?5h"},
      {"autowrap off", "\x1b[?7l"},
  };
  for (const Case& c : cases) {
    RunOptions options = InDirectory("c:\\\r\n");
    options.terminalStateBefore = c.state;
    ProgramRun run(options);
    ASSERT_TRUE(WaitForText(*run, 13, 1, kAnswerPrompt)) << c.name << ": " << RowText(*run, 13);
    EXPECT_EQ(RowText(*run, 6), Fit(kTitle)) << c.name;
    EXPECT_EQ(RowText(*run, 9), Fit("                      Current Default Path is --> c:\\"))
        << c.name;
    ExpectWhiteOnRed(*run);
    EXPECT_FALSE(run->reverseScreen) << c.name;
    // Overwriting, as the program's own screen does: abc, Left, Left, x gives axc.
    SendKeys(*run, "abc\x1b[D\x1b[Dx");
    EXPECT_TRUE(WaitForText(*run, 13, 1, kAnswerPrompt + "axc "))
        << c.name << ": " << RowText(*run, 13);
  }
}

TEST(TerminalEnds, WholeRunWritesOnlyTheProgramsOwnQuestionsAndModes) {
  // The terminal's output goes through a library whose start asks questions of its own and
  // switches the margin mode on; none of that may reach the terminal, at the start or the end.
  // (The keypad's transmit mode is the program's own: the terminfo entry's keys need it.)
  ProgramRun run(InDirectory());
  ASSERT_TRUE(WaitForTextAnywhere(*run, kHitAnyKey));
  SendKeys(*run, "x");
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->output.rfind("\x1b[?1$p", 0), 0u) << "the first bytes are the program's question";
  for (const char* foreign : {"\x1b[?69", "\x1b[38", "\x1b[G\x1b[K", "\x1b[?1049"}) {
    EXPECT_EQ(run->output.find(foreign), std::string::npos) << testing::PrintToString(foreign);
  }
  ExpectModesGivenBack(*run);
}

TEST(TerminalEnds, KeysTypedBeforeTheStartMeanWhatWasTyped) {
  // y, Enter, a new path and Enter typed in one go with the program's name: the terminal took
  // them in through the shell's line settings, where each Enter became a LF.
  struct Case {
    const char* name;
    bool before;     // typed before the program starts, else while it starts
    bool canonical;  // the line mode they came in through
  };
  const Case cases[] = {
      {"before, line mode", true, true},
      {"before, byte by byte", true, false},
      {"while it starts", false, true},
  };
  for (const Case& c : cases) {
    RunOptions options = InDirectory("c:\\\r\n");
    std::system(("mkdir '" + options.directory + "/data'").c_str());
    const std::string keys = "y\rdata\\\r";
    if (c.before) options.typedBefore = keys;
    options.canonical = c.canonical;
    ProgramRun run(options);
    if (!c.before) SendKeys(*run, keys);
    ASSERT_TRUE(WaitForText(*run, 25, 32, "PRESS ANY KEY")) << c.name << ": " << RowText(*run, 13);
    EXPECT_EQ(ReadFile(options.directory + "/default.pth"), "data\\\r\n") << c.name;
    SendKeys(*run, "x");
    ASSERT_TRUE(WaitForExit(*run));
    ExpectModesGivenBack(*run);
  }
}

TEST(TerminalEnds, KeysReadAtTheStartThatTheRunDoesNotTakeAreGivenBack) {
  // Enter keeps the path, x ends the empty listing; "echo hi" and its Enter are the shell's. The
  // start has read them all with the terminal's answers (or while it waited for none).
  for (bool silent : {false, true}) {
    RunOptions options = WithListing(0);
    options.typedBefore = "\rxecho hi\r";
    options.silentTerminal = silent;
    ProgramRun run(options);
    ASSERT_TRUE(WaitForExit(*run)) << silent;
    EXPECT_EQ(run->status, 0);
    ExpectModesGivenBack(*run);
    // As the shell's line settings take in an Enter: as a LF.
    EXPECT_EQ(UnreadTerminalBytes(*run), "echo hi\n") << silent;
  }
}

TEST(TerminalEnds, SignalWhileTheStartWaitsForTheTerminalEndsTheRunBeforeItsFirstStep) {
  // The terminal answers nothing, and its output is full: the start's questions wait to go out,
  // and the signal comes before the start waits for answers that will not come.
  RunOptions options = InDirectory("c:\\\r\n");
  options.silentTerminal = true;
  options.outputFull = true;
  ProgramRun run(options);
  ASSERT_TRUE(WaitsToWrite(run->pid));
  kill(run->pid, SIGTERM);
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->signal, SIGTERM);
  EXPECT_EQ(run->output.find("LISTING OF"), std::string::npos) << "no title: the run never began";
  ExpectModesGivenBack(*run);
}

TEST(TerminalEnds, KeysTypedBehindTheLastKeyStayForTheNextProgram) {
  struct Case {
    const char* name;
    RunOptions options;
    bool listing;  // answer the prompt first, then the closing prompt is the last wait
    std::string lastWait;
  };
  Case cases[] = {
      {"closing prompt", WithListing(0), true, "PRESS ANY KEY"},
      {"key wait of an error stop", InDirectory(), false, kHitAnyKey},
  };
  for (Case& c : cases) {
    ProgramRun run(c.options);
    if (c.listing) {
      ASSERT_TRUE(WaitForText(*run, 13, 1, kAnswerPrompt)) << c.name;
      SendKeys(*run, "\r");
    }
    ASSERT_TRUE(WaitForTextAnywhere(*run, c.lastWait)) << c.name;
    SendKeys(*run, "xecho hi");  // one burst: the first key ends the run
    ASSERT_TRUE(WaitForExit(*run)) << c.name;
    EXPECT_EQ(UnreadTerminalInput(*run), 7) << c.name;  // "echo hi" waits for the shell
    ExpectModesGivenBack(*run);
  }
}

TEST(TerminalEnds, RedirectedInputIsReadNoFurtherThanTheKeysTaken) {
  // The keys: Enter keeps the path, x ends the empty listing's closing prompt; the rest is for
  // the program that reads next. Without a terminal (setsid), the run reads only its input.
  std::string dir = WithListing(0).directory;
  WriteFile(dir + "/keys", "\rxMORE\n");
  const char* commands[] = {
      "{ \"$0\" > /dev/null; cat; } < keys > out",      // a file: positioned back
      "cat keys | { \"$0\" > /dev/null; cat; } > out",  // a pipe: read no further
  };
  for (const char* command : commands) {
    std::string line = "cd '" + dir + "' && setsid -w sh -c '" +
                       std::regex_replace(command, std::regex("'"), "'\\''") + "' " +
                       KAVORIN_BINARY;
    ASSERT_EQ(std::system(line.c_str()), 0) << command;
    EXPECT_EQ(ReadFile(dir + "/out"), "MORE\n") << command;
  }
}

TEST(TerminalEnds, EverySignalThatWouldEndTheProcessGoesThroughTheEnding) {
  for (int signal :
       {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR, SIGRTMIN + 2}) {
    RunOptions options = InDirectory();
    options.coresAllowed = true;
    ProgramRun run(options);
    ASSERT_TRUE(WaitForText(*run, 11, 1, kHitAnyKey));
    kill(run->pid, signal);
    ASSERT_TRUE(WaitForExit(*run)) << signal;
    EXPECT_EQ(run->signal, signal);
    EXPECT_FALSE(run->coreDumped) << signal;  // SIGQUIT and SIGXCPU too: the ending has no core
    ExpectModesGivenBack(*run);
    EXPECT_EQ(UnreadTerminalInput(*run), 0) << signal;
  }
}

TEST(TerminalEnds, FileSizeLimitFailsTheWriteAsDiskFull) {
  // The log cannot grow past its 100 bytes: the run stops with 61 instead of being killed.
  RunOptions options = WithListing(3);
  const std::string log(100, 'L');
  WriteFile(options.directory + "/dte.fle", log);
  options.fileSizeLimit = 100;
  ProgramRun run(options);
  ASSERT_TRUE(WaitForText(*run, 13, 1, kAnswerPrompt));
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForTextAnywhere(*run, "Disk full in module KAVORIN"));
  ASSERT_TRUE(WaitForTextAnywhere(*run, kHitAnyKey));
  SendKeys(*run, "x");
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 61);
  EXPECT_EQ(ReadFile(options.directory + "/dte.fle").substr(0, 100), log);
  ExpectModesGivenBack(*run);
}

TEST(TerminalEnds, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  for (int signal : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    ProgramRun run(InDirectory("c:\\\r\n"));
    ASSERT_TRUE(WaitForText(*run, 13, 1, kAnswerPrompt));
    SendKeys(*run, "y\r");
    ASSERT_TRUE(WaitForText(*run, 20, 1, kPathPrompt));
    kill(run->pid, signal);
    ASSERT_TRUE(WaitForStop(*run)) << signal;
    ExpectModesGivenBack(*run);
    EXPECT_EQ(UnreadTerminalInput(*run), 0) << signal;
    // Another program uses the terminal meanwhile.
    const std::string other = "\x1b[m\x1b[2J\x1b[Hshell";
    vterm_input_write(run->vterm, other.data(), other.size());
    kill(run->pid, SIGCONT);
    ASSERT_TRUE(WaitForText(*run, 6, 1, kTitle)) << signal;
    EXPECT_EQ(RowText(*run, 20), Fit(kPathPrompt)) << signal;
    EXPECT_EQ(RowText(*run, 1), Fit("")) << signal;
    ExpectWhiteOnRed(*run);
    SendKeys(*run, "abc");
    EXPECT_TRUE(WaitForText(*run, 20, 1, kPathPrompt + "abc")) << signal;
    SendKeys(*run, "\x03");
    ASSERT_TRUE(WaitForText(*run, 21, 1, kHitAnyKey));
    SendKeys(*run, "x");
    ASSERT_TRUE(WaitForExit(*run));
    EXPECT_EQ(run->status, 130);
    ExpectModesGivenBack(*run);
  }
}

// A keyboard protocol switched on is given back with the rest at a stop and switched on again
// when the run continues: then an Escape typed before a key is the Escape key again.
TEST(TerminalEnds, StopGivesTheKeyboardProtocolBackAndContinueSwitchesItOnAgain) {
  ProgramRun run(InDirectory("c:\\\r\n"));
  ASSERT_TRUE(WaitForText(*run, 13, 1, kAnswerPrompt));
  SendKeys(*run, "\x1b[?0u");  // the terminal's answer to the kitty protocol's question
  SendKeys(*run, "y\r");
  ASSERT_TRUE(WaitForText(*run, 20, 1, kPathPrompt));
  std::size_t on = run->output.find("\x1b[>1u");
  ASSERT_NE(on, std::string::npos);
  kill(run->pid, SIGTSTP);
  ASSERT_TRUE(WaitForStop(*run));
  std::size_t off = run->output.find("\x1b[<u", on);
  ASSERT_NE(off, std::string::npos);
  kill(run->pid, SIGCONT);
  ASSERT_TRUE(WaitForText(*run, 6, 1, kTitle));
  EXPECT_NE(run->output.find("\x1b[>1u", off), std::string::npos);
  SendKeys(*run, "\x1bqrs");  // Escape and q typed fast: with the protocol on, two keys
  EXPECT_TRUE(WaitForText(*run, 20, 1, Fit(kPathPrompt + "qrs"))) << RowText(*run, 20);
  SendKeys(*run, "\x1b[99;5u");  // Ctrl-C, as the protocol sends it
  ASSERT_TRUE(WaitForText(*run, 21, 1, kHitAnyKey));
  SendKeys(*run, "x");
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 130);
  EXPECT_GT(run->output.rfind("\x1b[<u"), run->output.rfind("\x1b[>1u"));
}

TEST(TerminalEnds, FullStandardOutputStopsWithTheReportOnStandardError) {
  RunOptions options = WithListing(3);
  options.stdoutFile = "/dev/full";
  ProgramRun run(options);
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 61);
  // Standard error is the terminal here. The cursor is left behind the report, where the shell
  // goes on: not above it, where the shell's prompt would write over it.
  ASSERT_TRUE(WaitForTextAnywhere(*run, "Disk full in module KAVORIN  at address ", 0));
  std::vector<std::string> rows = ScreenRows(*run);
  int reportRow = 0;
  while (rows[reportRow].find("Disk full in module") == std::string::npos) ++reportRow;
  int row = 0, column = 0;
  CursorAt(*run, row, column);
  EXPECT_GT(row, reportRow + 1) << "report on row " << reportRow + 1;
  EXPECT_EQ(column, 1);
  EXPECT_EQ(ReadFile(options.directory + "/default.pth"), "data\\\r\n");
  ExpectModesGivenBack(*run);
}

TEST(TerminalEnds, ClosedPipeOnStandardOutputEndsQuietlyAsSigpipe) {
  // As `kavorin | head -c 5`: the reader takes 5 bytes and goes; the next write finds no reader.
  RunOptions options = WithListing(20);
  std::string fifo = options.directory + "/out";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  options.stdoutFile = fifo;
  ProgramRun run(options);
  int reader = open(fifo.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  char head[5];
  std::size_t got = 0;
  while (got < sizeof head) {
    ssize_t count = read(reader, head + got, sizeof head - got);
    ASSERT_GT(count, 0);
    got += static_cast<std::size_t>(count);
  }
  close(reader);
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->signal, SIGPIPE);
  for (const std::string& row : ScreenRows(*run))
    EXPECT_EQ(row.find("in module"), std::string::npos);
  // What was logged is whole.
  std::string log = ReadFile(options.directory + "/dte.fle");
  EXPECT_TRUE(log.empty() || log.substr(log.size() - 2) == "\r\n") << log;
  EXPECT_EQ(ReadFile(options.directory + "/default.pth"), "data\\\r\n");
  ExpectModesGivenBack(*run);
}

// A crash gives back all that the terminal told, however long: here a tab stop in every column
// of a terminal 200 wide, reported while the listing, with its own stops set, waits for a key.
TEST(TerminalEnds, CrashGivesBackEveryTabStopTheTerminalTold) {
  RunOptions options = WithListing(20);
  options.columns = 200;
  ProgramRun run(options);
  ASSERT_TRUE(WaitForText(*run, 13, 1, kAnswerPrompt));
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForTextAnywhere(*run, "PRESS ANY KEY TO SCROLL"));
  std::string report = "\x1bP2$u1";
  for (int column = 2; column <= 200; ++column) report += "/" + std::to_string(column);
  SendKeys(*run, report + "\x1b\\");
  ASSERT_TRUE(WaitForKeyRead(*run));
  kill(run->pid, SIGSEGV);
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 128 + SIGSEGV);
  std::string restore = run->output.substr(run->output.rfind("\x18"));
  for (int column : {1, 100, 200}) {
    EXPECT_NE(restore.find("\x1b[" + std::to_string(column) + "G\x1bH"), std::string::npos)
        << column;
  }
  ExpectModesGivenBack(*run);
}
