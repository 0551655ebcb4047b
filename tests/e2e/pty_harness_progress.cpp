// The waits: the program's progress and its waits read from /proc, never a deadline.
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/pty_harness.h"
#include "e2e/pty_harness_parts.h"

namespace {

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

// The processor time the program has used, in clock ticks, and whether it is ready to run (and
// only waits for a processor); -1 once it has gone.
long long ProcessorTime(pid_t pid, bool& runnable) {
  std::string text = ProcessFileText(pid, "stat");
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

}  // namespace

std::string ProcessFileText(pid_t pid, const char* name) {
  std::string path = "/proc/" + std::to_string(pid) + "/" + name;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string text;
  char bytes[4096];
  ssize_t got;
  while ((got = read(fd, bytes, sizeof bytes)) > 0)
    text.append(bytes, static_cast<std::size_t>(got));
  close(fd);
  return got < 0 ? "" : text;
}

long long BytesRead(pid_t pid) {
  return IoCount(pid, "rchar:");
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
    std::string text = ProcessFileText(run.pid, "stat");
    std::size_t close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'T') {
      Pump(run, 20);
      return true;
    }
    if (Stalled(run, watch)) return false;
    Pump(run, 20);
  }
}
