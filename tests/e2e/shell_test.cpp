// A run as a shell sees it: a loop over runs stops when Ctrl-C stops one of them, as it stops for
// any other program.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "e2e/pty_harness.h"
#include "support/screen_texts.h"

namespace {

// The program that the shell of `run` has started, or -1.
pid_t ProgramOfShell(TerminalRun& run) {
  DIR* proc = opendir("/proc");
  pid_t found = -1;
  while (dirent* entry = readdir(proc)) {
    std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string text = ProcessFileText(std::stoi(pid), "stat");
    // pid (comm) state ppid ...
    std::size_t close = text.rfind(')');
    if (close == std::string::npos || text.find("(kavorin)") == std::string::npos) continue;
    if (std::stoi(text.substr(close + 4)) == run.pid) found = std::stoi(pid);
  }
  closedir(proc);
  return found;
}

// A run of `script` by an interactive shell, as at a prompt: each run is a job of its own.
RunOptions InteractiveShell(const std::string& script) {
  RunOptions options;
  options.directory = MakeTempDirectory();
  WriteFile(options.directory + "/default.pth", "c:\\\r\n");
  options.program = "/bin/bash";
  options.arguments = {"--norc", "--noprofile", "-i", "-c", script};
  return options;
}

// Until the shell's program `pid` has started; -1 when the shell stalls first.
pid_t WaitForProgramOfShell(TerminalRun& run) {
  ProgressWatch watch = WatchProgress(run);
  pid_t program = ProgramOfShell(run);
  while (program < 0 && !Stalled(run, watch)) {
    Pump(run, 10);
    program = ProgramOfShell(run);
  }
  return program;
}

// The state of process `pid` as /proc tells it ('R', 'S', 'T', 'Z' ...); 0 once it has gone.
char ProcessState(pid_t pid) {
  std::string text = ProcessFileText(pid, "stat");
  std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : 0;
}

// Until process `pid` is stopped, a zombie or gone; its state then, or 'R' when it stalls first.
char WaitForStopOrEnd(TerminalRun& run, pid_t pid) {
  TerminalRun process;
  process.pid = pid;
  ProgressWatch watch = WatchProgress(process);
  for (;;) {
    char state = ProcessState(pid);
    if (state == 'T' || state == 'Z' || state == 0) return state;
    if (Stalled(process, watch)) return 'R';
    Pump(run, 20);
  }
}

// Until the shell has written `text`; false when it stalls first.
bool WaitForShellText(TerminalRun& run, const std::string& text) {
  ProgressWatch watch = WatchProgress(run);
  while (run.output.find(text) == std::string::npos) {
    if (Stalled(run, watch)) return false;
    Pump(run, 20);
  }
  return true;
}

}  // namespace

// The shell's kill of a stopped job continues it with the signal: the run ends by it, in the
// background, leaving the terminal as the shell has it.
TEST(Shell, KillOfAStoppedJobEndsIt) {
  struct Case {
    const char* name;
    const char* start;  // how the shell starts the run: in the foreground, or in the background
    bool atPrompt;      // the run is stopped at its first prompt; else at its start
  };
  const Case cases[] = {
      {"stopped at a prompt", ";", true},
      {"started in the background", " &", false},
  };
  for (const Case& c : cases) {
    // The shell's own wait is asked only once the run has ended: one asked while its table still
    // holds the job as stopped would answer that.
    ProgramRun run(InteractiveShell(std::string("'") + KAVORIN_BINARY + "'" + c.start +
                                    " read line; kill %1; echo killed; read line; wait %1; "
                                    "echo \"status $?\""));
    pid_t program = WaitForProgramOfShell(*run);
    ASSERT_GT(program, 0) << c.name;
    run->watched = program;
    if (c.atPrompt) {
      ASSERT_TRUE(WaitForText(*run, 13, 1, kAnswerPrompt)) << c.name;
      kill(program, SIGTSTP);
    }
    ASSERT_EQ(WaitForStopOrEnd(*run, program), 'T') << c.name;
    std::size_t stopped = run->output.size();
    SendKeys(*run, "\r");  // the shell's read goes on to the kill
    ASSERT_TRUE(WaitForShellText(*run, "killed")) << c.name;
    EXPECT_NE(WaitForStopOrEnd(*run, program), 'T') << c.name << ": stopped again";
    SendKeys(*run, "\r");
    ASSERT_TRUE(WaitForExit(*run)) << c.name;
    EXPECT_NE(run->output.find("status 143"), std::string::npos)
        << c.name << ": " << testing::PrintToString(run->output.substr(stopped));
    // Nothing drawn after the stop; a run that never had the terminal asked it nothing.
    std::string after = run->output.substr(c.atPrompt ? stopped : 0);
    EXPECT_EQ(after.find("\x1b[2J"), std::string::npos) << c.name;
    EXPECT_EQ(after.find("\x1b[?5$p"), std::string::npos) << c.name;
  }
}

TEST(Shell, LoopOverRunsStopsOnCtrlCAtTheFirst) {
  struct Case {
    const char* name;
    std::string input;  // what the runs read their keys from
    std::string keys;   // typed at the first prompt
    bool keyWait;       // a break: "Hit any key" comes first
  };
  const Case cases[] = {
      // Keys from a pipe: Ctrl-C on the terminal is the interrupt, sent to the shell as well.
      {"interrupt", " < <(sleep 30)", "\x03", false},
      // Keys from the terminal: Ctrl-C is the break key, which only the program sees.
      {"break key", "", "\x03", true},
  };
  for (const Case& c : cases) {
    ProgramRun run(InteractiveShell(std::string("for i in 1 2; do '") + KAVORIN_BINARY + "'" +
                                    c.input + "; echo \"status $?\"; done; echo after"));
    // The prompt's text stands once the first run waits there.
    pid_t program = WaitForProgramOfShell(*run);
    ASSERT_GT(program, 0) << c.name;
    run->watched = program;
    ASSERT_TRUE(WaitForText(*run, 13, 1, kAnswerPrompt)) << c.name << ": " << RowText(*run, 13);
    SendKeys(*run, c.keys);
    if (c.keyWait) {
      ASSERT_TRUE(WaitForText(*run, 14, 1, kHitAnyKey)) << c.name;
      SendKeys(*run, "x");
    }
    ASSERT_TRUE(WaitForExit(*run)) << c.name
                                   << testing::PrintToString(run->output.substr(
                                          run->output.size() > 300 ? run->output.size() - 300 : 0));
    EXPECT_EQ(run->output.find("status"), std::string::npos) << c.name << ": the loop went on";
    EXPECT_EQ(run->output.find("after"), std::string::npos) << c.name;
    // One run only: its first question went out once.
    std::size_t first = run->output.find("\x1b[?5$p");
    ASSERT_NE(first, std::string::npos) << c.name;
    EXPECT_EQ(run->output.find("\x1b[?5$p", first + 1), std::string::npos) << c.name;
  }
}
