#include "e2e/pty_harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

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

// A count of the program's from /proc/<pid>/io: "rchar:" the bytes it has read so far from any
// descriptor, "wchar:" those it has written; -1 once it has gone.
long long IoCount(pid_t pid, const std::string& name) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string field;
  long long value = 0;
  while (io >> field >> value) {
    if (field == name) return value;
  }
  return -1;
}

long long BytesRead(pid_t pid) {
  return IoCount(pid, "rchar:");
}

// The processor time the program has used, in clock ticks, and whether it is ready to run (and
// only waits for a processor); -1 once it has gone.
long long ProcessorTime(pid_t pid, bool& runnable) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::size_t close = text.rfind(')');
  runnable = false;
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string state, skip;
  fields >> state;
  for (int field = 4; field <= 13; ++field) fields >> skip;  // ppid to cmajflt
  long long user = 0, system = 0;
  if (!(fields >> user >> system)) return -1;
  runnable = state == "R";
  return user + system;
}

// True when the program is blocked in a poll without a time limit: the only wait that is not a
// pause or the short wait for the rest of a key sequence.
bool BlockedWithoutLimit(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  std::string line;
  if (!std::getline(file, line)) return false;
  std::istringstream fields(line);
  long number = -1;
  std::string arg[3];
  if (!(fields >> number >> arg[0] >> arg[1] >> arg[2])) return false;  // "running"
  unsigned long long third = std::strtoull(arg[2].c_str(), nullptr, 0);
#ifdef SYS_poll
  if (number == SYS_poll) return (third & 0xFFFFFFFFu) == 0xFFFFFFFFu;  // timeout -1
#endif
  if (number == SYS_ppoll) return third == 0;  // no timeout given
  return false;
}

int PaletteIndex(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return -1;
  }
  return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -2;
}

}  // namespace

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

bool WaitsForKey(TerminalRun& run) {
  TakeOutput(run);
  // The read count before and after shows that the program did not take up bytes in between, so
  // the wait seen is not one that a key has already ended.
  long long before = BytesRead(run.watched);
  bool blocked = BlockedWithoutLimit(run.watched);
  long long after = BytesRead(run.watched);
  // Keys just written may not have reached the program's side of the terminal yet, and then it
  // still waits as it did before they were sent: the wait counts once it has read since.
  if (run.keysInFlight && before != run.readBefore) run.keysInFlight = false;
  if (!blocked || before != after || run.keysInFlight) return false;
  return !TakeOutput(run);  // what it wrote before it blocked is all in now
}

ProgressWatch WatchProgress(TerminalRun& run, int ms) {
  ProgressWatch watch;
  watch.ms = ms;
  Stalled(run, watch);
  return watch;
}

bool Stalled(TerminalRun& run, ProgressWatch& watch) {
  bool runnable = false;
  long long read = IoCount(run.pid, "rchar:");
  long long written = IoCount(run.pid, "wchar:");
  long long processor = ProcessorTime(run.pid, runnable);
  long long now = NowMs();
  if (runnable || read != watch.read || written != watch.written || processor != watch.processor ||
      watch.since < 0) {
    watch.read = read;
    watch.written = written;
    watch.processor = processor;
    watch.since = now;
    return false;
  }
  return now - watch.since >= watch.ms;
}

bool WaitForKeyRead(TerminalRun& run, int ms) {
  ProgressWatch watch = WatchProgress(run, ms);
  for (;;) {
    ReapIfDone(run, WNOHANG);
    if (run.exited) return false;
    if (WaitsForKey(run)) return true;
    if (Stalled(run, watch)) return false;
    Pump(run, 5);
  }
}

namespace {

bool TextStands(TerminalRun& run, int row, int column, const std::string& text) {
  std::string line = RowText(run, row);
  // Cells are single-width here, so the column is the index among UTF-8 characters.
  std::size_t at = 0;
  for (int c = 1; c < column && at < line.size(); ++c) {
    do ++at;
    while (at < line.size() && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80);
  }
  return line.compare(at, text.size(), text) == 0;
}

}  // namespace

bool WaitForText(TerminalRun& run, int row, int column, const std::string& text, int ms) {
  ProgressWatch watch = WatchProgress(run, ms);
  for (;;) {
    if (TextStands(run, row, column, text)) {
      ReapIfDone(run, WNOHANG);
      if (run.exited) {
        TakeOutput(run);
        return TextStands(run, row, column, text);
      }
      // The rest of the frame may still move the text: it must stand there once it is complete.
      if (WaitsForKey(run) && TextStands(run, row, column, text)) return true;
    }
    if (Stalled(run, watch)) return false;
    Pump(run, 5);
  }
}

bool WaitForExit(TerminalRun& run, int ms) {
  ProgressWatch watch = WatchProgress(run, ms);
  while (!run.exited && !Stalled(run, watch)) Pump(run, 20);
  Pump(run, 20);
  return run.exited;
}

bool WaitForStop(TerminalRun& run, int ms) {
  ProgressWatch watch = WatchProgress(run, ms);
  for (;;) {
    std::ifstream stat("/proc/" + std::to_string(run.pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::size_t close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'T') {
      Pump(run, 20);
      return true;
    }
    if (Stalled(run, watch)) return false;
    Pump(run, 20);
  }
}

ScreenCellView CellAt(TerminalRun& run, int row, int column) {
  VTermScreenCell cell;
  VTermPos pos = {row - 1, column - 1};
  vterm_screen_get_cell(run.screen, pos, &cell);
  ScreenCellView view;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    char utf8[8];
    uint32_t c = cell.chars[i];
    int n = 0;
    if (c < 0x80) {
      utf8[n++] = static_cast<char>(c);
    } else if (c < 0x800) {
      utf8[n++] = static_cast<char>(0xC0 | (c >> 6));
      utf8[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8[n++] = static_cast<char>(0xE0 | (c >> 12));
      utf8[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8[n++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    view.text.append(utf8, n);
  }
  if (view.text.empty()) view.text = " ";
  view.foreground = PaletteIndex(cell.fg, true);
  view.background = PaletteIndex(cell.bg, false);
  view.blink = cell.attrs.blink;
  return view;
}

void ResizeTerminal(TerminalRun& run, int rows, int columns) {
  struct winsize size = {static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0,
                         0};
  ioctl(run.master, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the program
  vterm_set_size(run.vterm, rows, columns);
}

std::string RowText(TerminalRun& run, int row) {
  int rows = 0, columns = 0;
  vterm_get_size(run.vterm, &rows, &columns);
  std::string text;
  for (int column = 1; column <= columns; ++column) text += CellAt(run, row, column).text;
  return text;
}

std::vector<std::string> ScreenRows(TerminalRun& run) {
  int rows = 0, columns = 0;
  vterm_get_size(run.vterm, &rows, &columns);
  std::vector<std::string> all;
  for (int row = 1; row <= rows; ++row) all.push_back(RowText(run, row));
  return all;
}

void CursorAt(TerminalRun& run, int& row, int& column) {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(run.vterm), &pos);
  row = pos.row + 1;
  column = pos.col + 1;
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

namespace {

// The 4 MBF bytes of a value: the IEEE exponent moves up by two into the last byte and the sign
// into the third.
void PutMbf(std::string& out, std::size_t at, float value) {
  if (value == 0) return;
  unsigned char ieee[4];
  std::memcpy(ieee, &value, 4);
  int exponent = ((ieee[3] & 0x7F) << 1) | (ieee[2] >> 7);
  out[at] = static_cast<char>(ieee[0]);
  out[at + 1] = static_cast<char>(ieee[1]);
  out[at + 2] = static_cast<char>((ieee[3] & 0x80) | (ieee[2] & 0x7F));
  out[at + 3] = static_cast<char>(exponent + 2);
}

std::string Padded(const std::string& text) {
  std::string field = text.substr(0, 16);
  field.resize(16, ' ');
  return field;
}

}  // namespace

std::string MasterFile(int count, const std::vector<MasterEntry>& entries) {
  std::string file(53, '\0');
  file[0] = static_cast<char>(count & 0xFF);
  file[1] = static_cast<char>((count >> 8) & 0xFF);
  for (const MasterEntry& entry : entries) {
    std::string record(53, '\0');
    record[0] = static_cast<char>(entry.fileNumber);
    record[4] = static_cast<char>(entry.fieldCount);
    record.replace(7, 16, Padded(entry.name));
    PutMbf(record, 25, entry.startDate);
    PutMbf(record, 29, entry.endDate);
    record.replace(36, 16, Padded(entry.ticker));
    file += record;
  }
  return file;
}

namespace {

// The directories the tests made, removed when the test program ends.
struct TempDirectories {
  std::vector<std::string> paths;
  ~TempDirectories() {
    for (const std::string& path : paths) {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  }
};

TempDirectories gTempDirectories;

}  // namespace

std::string MakeTempDirectory() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base ? base : "/tmp") + "/kavorin-e2e-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  std::string path = mkdtemp(buffer.data());
  gTempDirectories.paths.push_back(path);
  return path;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
