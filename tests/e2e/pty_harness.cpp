// The program in a pseudo-terminal: its start and its end, the keys typed, what it wrote taken
// into the emulator, and the terminal's size, modes and unread input.
#include "e2e/pty_harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "e2e/pty_harness_parts.h"

namespace {

void OnTerminalAnswer(const char* bytes, size_t length, void* user) {
  // The emulator answers the program's queries as a real terminal would.
  auto* run = static_cast<TerminalRun*>(user);
  if (run->silent) return;
  [[maybe_unused]] ssize_t written = write(run->master, bytes, length);
}

int OnMoveRect(VTermRect, VTermRect, void* user) {
  static_cast<TerminalRun*>(user)->scrolls++;
  return 0;  // let the screen repaint the moved cells itself
}

int OnTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* run = static_cast<TerminalRun*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) run->cursorVisible = value->boolean;
  if (prop == VTERM_PROP_CURSORSHAPE) run->cursorShape = value->number;
  if (prop == VTERM_PROP_ALTSCREEN) run->altScreen = value->boolean;
  if (prop == VTERM_PROP_REVERSE) run->reverseScreen = value->boolean;
  return 1;
}

VTermScreenCallbacks gCallbacks = {};

}  // namespace

long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void ReapIfDone(TerminalRun& run, int options) {
  if (run.exited) return;
  int status = 0;
  if (waitpid(run.pid, &status, options) == run.pid) {
    run.exited = true;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.coreDumped = WIFSIGNALED(status) && WCOREDUMP(status);
  }
}

// Takes in what the program has written, without waiting; true when there was something.
bool TakeOutput(TerminalRun& run) {
  bool any = false;
  for (;;) {
    struct pollfd fd = {run.master, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0) return any;
    char bytes[4096];
    ssize_t count = read(run.master, bytes, sizeof bytes);
    if (count <= 0) return any;
    run.output.append(bytes, static_cast<size_t>(count));
    vterm_input_write(run.vterm, bytes, static_cast<size_t>(count));
    any = true;
  }
}

TerminalRun* StartRun(const RunOptions& options) {
  auto* run = new TerminalRun;
  struct winsize size = {static_cast<unsigned short>(options.rows),
                         static_cast<unsigned short>(options.columns), 0, 0};
  // The modes are read before the program starts: once it runs, it may already have changed them.
  int slave = -1;
  if (openpty(&run->master, &slave, nullptr, nullptr, &size) != 0) {
    perror("openpty");
    std::abort();
  }
  if (!options.canonical) {
    struct termios modes;
    tcgetattr(slave, &modes);
    modes.c_lflag &= ~ICANON;
    tcsetattr(slave, TCSANOW, &modes);
  }
  tcgetattr(run->master, &run->modesBefore);
  run->silent = options.silentTerminal;
  if (!options.typedBefore.empty()) {
    [[maybe_unused]] ssize_t written =
        write(run->master, options.typedBefore.data(), options.typedBefore.size());
    // The terminal takes them in on its own time: the program must find them taken in already.
    int waiting = 0;
    for (int tries = 0; tries < 5000 && waiting < static_cast<int>(options.typedBefore.size());
         ++tries) {
      usleep(1000);
      ioctl(slave, FIONREAD, &waiting);
    }
  }
  if (options.outputFull) {
    // Through a description of its own: the program's descriptors must stay blocking.
    int fill = open(ptsname(run->master), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    const std::string filler(4096, '.');
    // Without output processing, as the program writes, so that all the terminal can hold is
    // taken (with it, a write stops short at what the reading side has room for).
    struct termios processed {};
    bool modesRead = fill >= 0 && tcgetattr(fill, &processed) == 0;
    struct termios plain = processed;
    plain.c_oflag &= ~OPOST;
    if (modesRead) tcsetattr(fill, TCSANOW, &plain);
    // The terminal moves what it holds on to its reading side on its own time, which then takes
    // some more: full is when that side holds all it can (4095 bytes) and a write takes nothing.
    for (int tries = 0; fill >= 0 && tries < 5000; ++tries) {
      bool took = false;
      while (write(fill, filler.data(), filler.size()) > 0) took = true;
      int held = 0;
      ioctl(run->master, FIONREAD, &held);
      if (!took && held >= 4095) break;
      usleep(1000);
    }
    if (modesRead) tcsetattr(fill, TCSANOW, &processed);
    close(fill);
  }
  int output[2] = {-1, -1};
  if (options.stdoutPipe && pipe2(output, O_CLOEXEC) != 0) {
    perror("pipe2");
    std::abort();
  }
  pid_t pid = fork();
  if (pid < 0) {
    perror("fork");
    std::abort();
  }
  if (pid == 0) {
    close(run->master);
    if (login_tty(slave) != 0) _exit(119);
    if (chdir(options.directory.c_str()) != 0) _exit(120);
    if (!options.stdinFile.empty()) {
      int fd = open(options.stdinFile.c_str(), O_RDONLY);
      if (fd < 0 || dup2(fd, 0) < 0) _exit(121);
    }
    if (options.stdoutPipe && dup2(output[1], 1) < 0) _exit(122);
    if (!options.stdoutFile.empty()) {
      int fd = open(options.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, 1) < 0) _exit(122);
    }
    if (options.fileSizeLimit >= 0) {
      struct rlimit limit = {static_cast<rlim_t>(options.fileSizeLimit),
                             static_cast<rlim_t>(options.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.coresAllowed) {
      struct rlimit limit {};
      getrlimit(RLIMIT_CORE, &limit);
      limit.rlim_cur = limit.rlim_max;
      setrlimit(RLIMIT_CORE, &limit);
    }
    setenv("TERM", options.term.c_str(), 1);
    setenv("LC_ALL", options.locale.c_str(), 1);
    if (options.addressSpaceLimit > 0) {
      rlimit limit{options.addressSpaceLimit, options.addressSpaceLimit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(123);
    }
    if (options.fileLimit > 0) {
      rlimit limit{static_cast<rlim_t>(options.fileLimit), static_cast<rlim_t>(options.fileLimit)};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(123);
    }
    const char* program = options.program.empty() ? KAVORIN_BINARY : options.program.c_str();
    std::vector<char*> argv = {const_cast<char*>(options.program.empty() ? "kavorin" : program)};
    for (const std::string& argument : options.arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  close(slave);
  if (options.stdoutPipe) {
    close(output[1]);
    run->stdoutRead = output[0];
    fcntl(output[0], F_SETFL, O_NONBLOCK);
  }
  run->pid = pid;
  run->watched = pid;
  run->vterm = vterm_new(options.rows, options.columns);
  vterm_set_utf8(run->vterm, 1);
  vterm_output_set_callback(run->vterm, OnTerminalAnswer, run);
  run->screen = vterm_obtain_screen(run->vterm);
  gCallbacks.moverect = OnMoveRect;
  gCallbacks.settermprop = OnTermProp;
  vterm_screen_set_callbacks(run->screen, &gCallbacks, run);
  vterm_screen_reset(run->screen, 1);
  if (!options.terminalStateBefore.empty()) {
    vterm_input_write(run->vterm, options.terminalStateBefore.data(),
                      options.terminalStateBefore.size());
  }
  return run;
}

void StopRun(TerminalRun* run) {
  if (!run->exited && run->pid > 0) {
    // The whole process group, not yet reaped and so still the run's own: a shell's children too.
    kill(-run->pid, SIGKILL);
    kill(run->pid, SIGKILL);
    ReapIfDone(*run, 0);
  }
  close(run->master);
  if (run->stdoutRead >= 0) close(run->stdoutRead);
  vterm_free(run->vterm);
  delete run;
}

void Pump(TerminalRun& run, int ms) {
  long long end = NowMs() + ms;
  for (;;) {
    struct pollfd fd = {run.master, POLLIN, 0};
    int left = static_cast<int>(std::max(0LL, end - NowMs()));
    if (poll(&fd, 1, left) <= 0) break;
    char bytes[4096];
    ssize_t count = read(run.master, bytes, sizeof bytes);
    if (count <= 0) break;  // the program has closed its side
    run.output.append(bytes, static_cast<size_t>(count));
    vterm_input_write(run.vterm, bytes, static_cast<size_t>(count));
    if (NowMs() >= end) break;
  }
  ReapIfDone(run, WNOHANG);
}

void SendKeys(TerminalRun& run, const std::string& bytes) {
  run.readBefore = BytesRead(run.watched);
  run.keysInFlight = true;
  [[maybe_unused]] ssize_t written = write(run.master, bytes.data(), bytes.size());
}

void ResizeTerminal(TerminalRun& run, int rows, int columns) {
  struct winsize size = {static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0,
                         0};
  ioctl(run.master, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the program
  vterm_set_size(run.vterm, rows, columns);
}

int UnreadTerminalInput(TerminalRun& run) {
  int fd = open(ptsname(run.master), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  int count = -1;
  ioctl(fd, FIONREAD, &count);
  close(fd);
  return count;
}

std::string UnreadTerminalBytes(TerminalRun& run) {
  int fd = open(ptsname(run.master), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return "";
  // Out of the line mode, a line not yet ended is readable too.
  struct termios modes, raw;
  tcgetattr(fd, &modes);
  raw = modes;
  raw.c_lflag &= ~ICANON;
  tcsetattr(fd, TCSANOW, &raw);
  std::string bytes;
  char chunk[256];
  for (ssize_t count; (count = read(fd, chunk, sizeof chunk)) > 0;) {
    bytes.append(chunk, static_cast<std::size_t>(count));
  }
  tcsetattr(fd, TCSANOW, &modes);
  close(fd);
  return bytes;
}

struct termios CurrentModes(TerminalRun& run) {
  struct termios modes;
  tcgetattr(run.master, &modes);
  return modes;
}

void ExpectModesGivenBack(TerminalRun& run) {
  struct termios now = CurrentModes(run);
  EXPECT_EQ(now.c_lflag, run.modesBefore.c_lflag);
  EXPECT_EQ(now.c_iflag, run.modesBefore.c_iflag);
  EXPECT_EQ(now.c_oflag, run.modesBefore.c_oflag);
  EXPECT_EQ(now.c_cflag, run.modesBefore.c_cflag);
  for (std::size_t i = 0; i < NCCS; ++i) EXPECT_EQ(now.c_cc[i], run.modesBefore.c_cc[i]) << i;
  EXPECT_TRUE(run.cursorVisible);
  EXPECT_FALSE(run.altScreen);
}
