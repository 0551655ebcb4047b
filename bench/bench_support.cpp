/*
 * Builds listing fixtures on disk and runs programs in a forked child, measuring wall time,
 * processor time, peak memory and output size. In a run the child sets up its directory and
 * streams and then executes, while the parent drains the output to its end before reaping. Set-up
 * failures in the child surface as exit statuses 120, 121, 122 and 127. Entries and keys depend on
 * the count alone, so equal counts give equal input. The caller removes the fixture's directory
 * with RemoveTree.
 */
#include "bench_support.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace {

constexpr int kEntriesPerPage = 15;

const char* const kNameWords[] = {"ACME",    "GLOBAL", "NORTH STAR", "UNITED", "PACIFIC",
                                  "MIDLAND", "ZENITH", "OMEGA",      "IRON",   "BLUE RIVER"};
const char* const kNameKinds[] = {"CORP", "INDS", "GOLD", "OIL", "TECH", "BANK", "", "MINES"};

// Runs after the directory change, so a relative `stdinFile` resolves inside `directory`. _exit
// leaves the stdio buffers copied from the parent unflushed.
void SetUpChild(const std::string& directory, const std::string& stdinFile) {
  if (chdir(directory.c_str()) != 0) _exit(120);
  int in = open(stdinFile.empty() ? "/dev/null" : stdinFile.c_str(), O_RDONLY);
  if (in < 0 || dup2(in, STDIN_FILENO) < 0) _exit(121);
  setenv("TERM", "xterm", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
}

// `argv` must not be empty, and its first string is a path, as execv does not search PATH.
[[noreturn]] void Exec(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

// Reads what the child writes until it closes its side. On a pseudo-terminal it also answers the
// status report question (ESC [ 5n) with "ready" (ESC [ 0n), as every terminal does: the program
// asks it after its state questions to know that the answers are complete, and waits for it half a
// second, a wait that a user's terminal never causes.
std::size_t Drain(int master, bool answerStatus) {
  static constexpr char kQuestion[] = "\033[5n";
  constexpr std::size_t kQuestionSize = sizeof kQuestion - 1;
  std::size_t total = 0;
  char bytes[65536 + kQuestionSize];
  std::size_t kept = 0;  // the end of the last read, where a question may have been cut off
  for (;;) {
    ssize_t got = read(master, bytes + kept, sizeof bytes - kept);
    if (got > 0) {
      total += static_cast<std::size_t>(got);
      if (!answerStatus) continue;
      std::string_view seen(bytes, kept + static_cast<std::size_t>(got));
      for (std::size_t at = seen.find(kQuestion); at != std::string_view::npos;
           at = seen.find(kQuestion, at + 1)) {
        [[maybe_unused]] ssize_t written = write(master, "\033[0n", 4);
      }
      // Keeps at most 3 bytes, one short of the question: a question split as ESC [ 5 and n is
      // found on the next read, and one already answered cannot match again.
      kept = std::min(seen.size(), kQuestionSize - 1);
      std::memmove(bytes, seen.data() + seen.size() - kept, kept);
    } else if (got == 0 || errno != EINTR) {
      return total;  // EIO once the child's side is closed
    }
  }
}

}  // namespace

std::vector<MasterEntry> VariedEntries(int count) {
  std::vector<MasterEntry> entries;
  for (int i = 1; i <= count; ++i) {
    MasterEntry entry;
    std::string word = kNameWords[i % 10];
    std::string kind = kNameKinds[(i / 10) % 8];
    entry.name = (word + " " + kind + " " + std::to_string(i % 97)).substr(0, 16);
    // Entry 12 becomes "NORTH STAR INDS " (cut at 16) with ticker "N12"; entry 7 becomes "OMEGA
    // CORP 7" with "OMEG7".
    entry.ticker = (word.substr(0, 1 + i % 4) + std::to_string(i)).substr(0, 11);
    entry.fileNumber = 1 + i % 255;
    entry.fieldCount = 5 + i % 3;
    entry.startDate = static_cast<float>(800101 + (i * 7919) % 190000);
    // The product passes the int range from entry 20505 on, hence the LL. Results stay within
    // 1000101 to 1011230, which a float holds exactly.
    entry.endDate = static_cast<float>(1000101 + (i * 104729LL) % 11130);
    entries.push_back(entry);
  }
  return entries;
}

ListingFixture MakeListingFixture(int count) {
  ListingFixture fixture;
  fixture.directory = MakeTempDirectory();
  fixture.entries = VariedEntries(count);
  WriteFile(fixture.directory + "/default.pth", "data\\\r\n");
  std::string data = fixture.directory + "/data";
  mkdir(data.c_str(), 0755);
  fixture.master = data + "/master";
  WriteFile(fixture.master, MasterFile(count, fixture.entries));
  fixture.log = fixture.directory + "/dte.fle";
  fixture.keys = fixture.directory + "/keys";
  // Enter for the question, a blank at every page wait, a y for the closing prompt.
  std::string keys = "\r";
  // One blank per full page: 300 entries give 20, 32767 give 2184.
  keys.append(static_cast<std::size_t>(count / kEntriesPerPage), ' ');
  keys += 'y';
  WriteFile(fixture.keys, keys);
  return fixture;
}

// When the pipe or the fork fails, the result keeps its defaults, with status -1.
ChildRun RunChild(const std::vector<std::string>& argv, const std::string& directory,
                  const std::string& stdinFile, ChildOutput output) {
  ChildRun run;
  int master = -1;
  int pipeEnds[2] = {-1, -1};
  // Close-on-exec drops the child's spare pipe ends at execv; the copy dup2 makes on standard
  // output stays open.
  if (output == ChildOutput::Pipe && pipe2(pipeEnds, O_CLOEXEC) != 0) return run;
  struct winsize size = {25, 80, 0, 0};
  double start = NowSeconds();
  pid_t pid = output == ChildOutput::Pty ? forkpty(&master, nullptr, nullptr, &size) : fork();
  if (pid == 0) {
    if (output != ChildOutput::Pty) {
      setsid();  // no controlling terminal: the program finds no console at all
      int out = output == ChildOutput::Pipe ? pipeEnds[1] : open("/dev/null", O_WRONLY);
      if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(122);
    }
    SetUpChild(directory, stdinFile);
    Exec(argv);
  }
  if (output == ChildOutput::Pipe) {
    // While the parent held this write end, the drain would never see the end of the output.
    close(pipeEnds[1]);
    master = pipeEnds[0];  // drained the same way
  }
  if (pid < 0) {
    if (master >= 0) close(master);
    return run;
  }
  // Draining must precede the wait: a child blocked on a full pipe would never exit.
  if (master >= 0) run.outputBytes = Drain(master, output == ChildOutput::Pty);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  run.seconds = NowSeconds() - start;
  if (master >= 0) close(master);
  run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.maxRssKiB = usage.ru_maxrss;
  // A child killed by signal 9 gives 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

double NowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Sorts its own copy; {3, 1, 2, 10} gives 2.5, and an empty list 0.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void EmptyFile(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) close(fd);
}

// Falls back to `path` unchanged when it cannot be resolved.
std::string AbsolutePath(const char* path) {
  char* absolute = realpath(path, nullptr);
  std::string result = absolute != nullptr ? absolute : path;
  free(absolute);
  return result;
}

// The error_code overload reports a failed removal without throwing, and the result is dropped.
void RemoveTree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}
