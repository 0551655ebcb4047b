#include "platform/terminal/signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace {

volatile int gNoEnd = -1;

// Recurses until the stack runs out; the frame keeps each call from being folded away.
int Deeper(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth == gNoEnd) return 0;
  return Deeper(depth + 1) + frame[0];
}

}  // namespace

// A crash that is the stack running out still gives the terminal back: the handler has a stack of
// its own. Here the "terminal" is a pipe, and the crash runs in a child process.
TEST(Signals, StackOverflowStillWritesTheCrashRestore) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    if (!InstallSignalHandlers(pipeFds[1], nullptr)) _exit(2);
    SetCrashRestoreText("given back");
    _exit(Deeper(0) == 0 ? 3 : 4);
  }
  close(pipeFds[1]);
  std::string written;
  char buffer[256];
  for (ssize_t count; (count = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
    written.append(buffer, static_cast<std::size_t>(count));
  }
  close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  EXPECT_EQ(written, "\x18given back");
}
