// A run as a shell sees it: a loop over runs stops when Ctrl-C stops one of them, as it stops for
// any other program.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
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
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // pid (comm) state ppid ...
    std::size_t close = text.rfind(')');
    if (close == std::string::npos || text.find("(kavorin)") == std::string::npos) continue;
    if (std::stoi(text.substr(close + 4)) == run.pid) found = std::stoi(pid);
  }
  closedir(proc);
  return found;
}

}  // namespace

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
    RunOptions options;
    options.directory = MakeTempDirectory();
    WriteFile(options.directory + "/default.pth", "c:\\\r\n");
    options.program = "/bin/bash";
    // Interactive, as at a prompt: each run is a job of its own in the foreground.
    options.arguments = {"--norc", "--noprofile", "-i", "-c",
                         std::string("for i in 1 2; do '") + KAVORIN_BINARY + "'" + c.input +
                             "; echo \"status $?\"; done; echo after"};
    ProgramRun run(options);
    // The prompt's text stands once the first run waits there.
    pid_t program = -1;
    for (int tries = 0; program < 0 && tries < 500; ++tries) {
      Pump(*run, 10);
      program = ProgramOfShell(*run);
    }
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
