// Figure 3: the start, from before the fork to the exit, of the program where there is no
// default.pth and the keys come from /dev/null: it draws the title with the error report under
// it and ends. Beside it the programs a user starts in a terminal for a first screen: `less -FX`
// on a short file, `dialog --infobox`, `tput clear`, and the clearing floor (clear_floor.c, one
// write). All run in one 80x25 tmux pane, whose server reads and draws their output and answers
// their questions, by start_runner.c, which takes the programs in turns; each figure is the
// median over the repetitions of a program's time over `tput clear`'s in the same repetition.
// Then the same without a terminal (standard output /dev/null), and the instructions each run
// takes from its exec to its exit as callgrind counts them (loader included), which do not
// depend on the machine's load. An argument names another build of the program to measure.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

constexpr int kRepetitions = 201;  // the pane's times move a lot from run to run
constexpr double kGoal = 1.5;  // at most this many times `tput clear`, and under less and dialog

struct Peer {
  std::string label;
  std::vector<std::string> argv;
};

// The absolute path of `name` on PATH, or "" when there is none.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    std::string candidate = folder + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// The program first, `tput clear` second: the figures are taken against that one.
std::vector<Peer> Peers(const std::string& program, const std::string& directory, bool pane) {
  std::vector<Peer> peers = {{"kavorin", {program}}};
  std::string tput = FindProgram("tput");
  if (!tput.empty()) peers.push_back({"tput clear", {tput, "clear"}});
  std::string less = FindProgram("less");
  if (pane && !less.empty()) peers.push_back({"less -FX", {less, "-FX", directory + "/short"}});
  std::string dialog = FindProgram("dialog");
  if (pane && !dialog.empty()) {
    peers.push_back(
        {"dialog --infobox", {dialog, "--infobox", "Reading the data path", "5", "40"}});
  }
  peers.push_back({"clear floor", {CLEAR_FLOOR_BINARY}});
  return peers;
}

std::vector<std::string> RunnerArguments(const std::string& out, const std::vector<Peer>& peers) {
  std::vector<std::string> argv = {START_RUNNER_BINARY, out, std::to_string(kRepetitions)};
  for (const Peer& peer : peers) {
    argv.push_back("--");
    argv.insert(argv.end(), peer.argv.begin(), peer.argv.end());
  }
  return argv;
}

std::string Quoted(const std::vector<std::string>& argv) {
  std::string command;
  for (const std::string& arg : argv) {
    if (!command.empty()) command += ' ';
    command.append(1, '\'').append(arg).append(1, '\'');
  }
  return command;
}

// The runner's lines, one vector of seconds a repetition; empty when it did not finish.
std::vector<std::vector<double>> ReadTimes(const std::string& out, std::size_t peers) {
  std::vector<std::vector<double>> times;
  std::ifstream file(out);
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::vector<double> repetition;
    double seconds = 0;
    while (fields >> seconds) repetition.push_back(seconds);
    if (repetition.size() != peers) return {};
    for (double s : repetition) {
      if (s < 0) return {};
    }
    times.push_back(repetition);
  }
  return times;
}

// Runs the repetitions in a detached tmux pane of its own server; waits for the runner's file.
bool RunInPane(const std::string& directory, const std::string& out,
               const std::vector<Peer>& peers) {
  std::string tmux = FindProgram("tmux");
  if (tmux.empty()) return false;
  std::string socket = "kavorin-bench-" + std::to_string(getpid());
  std::vector<std::string> start = {
      tmux, "-L", socket, "-f", "/dev/null", "new-session", "-d",
      "-x", "80", "-y",   "25", "-c",        directory,     Quoted(RunnerArguments(out, peers))};
  bool started = RunChild(start, directory, "", ChildOutput::DevNull).status == 0;
  struct stat status;
  for (int waited = 0; started && stat(out.c_str(), &status) != 0 && waited < 3000; ++waited) {
    usleep(50000);
  }
  // The server ends with the runner's pane; this is for a runner that hung.
  RunChild({"/bin/sh", "-c", Quoted({tmux, "-L", socket, "kill-server"}) + " 2>/dev/null"},
           directory, "", ChildOutput::DevNull);
  return stat(out.c_str(), &status) == 0;
}

void PrintTimes(const char* where, const std::vector<Peer>& peers,
                const std::vector<std::vector<double>>& times, bool withGoal) {
  std::printf("3. start to the title screen, %s (median of %zu paired runs, times tput clear):",
              where, times.size());
  for (std::size_t peer = 0; peer < peers.size(); ++peer) {
    std::vector<double> seconds, ratios;
    for (const auto& repetition : times) {
      seconds.push_back(repetition[peer]);
      ratios.push_back(repetition[peer] / repetition[1]);
    }
    std::printf("%s %s %.2f ms = %.2f", peer ? ";" : "", peers[peer].label.c_str(),
                Median(seconds) * 1e3, Median(ratios));
  }
  if (withGoal) std::printf("  (goal: at most %.1f, and under less and dialog)", kGoal);
  std::printf("\n");
}

// The instructions of one run as callgrind counts them, in millions; negative when not counted.
double CountedInstructions(const std::string& valgrind, const Peer& peer,
                           const std::string& directory) {
  std::string out = directory + "/callgrind.out";
  std::vector<std::string> argv = {valgrind, "-q", "--tool=callgrind",
                                   "--callgrind-out-file=" + out};
  argv.insert(argv.end(), peer.argv.begin(), peer.argv.end());
  RunChild(argv, directory, "", ChildOutput::DevNull);
  std::ifstream file(out);
  std::string line;
  double instructions = -1;
  while (std::getline(file, line)) {
    if (line.rfind("summary: ", 0) == 0) instructions = std::atof(line.c_str() + 9) / 1e6;
  }
  unlink(out.c_str());
  return instructions;
}

void PrintInstructions(const std::vector<Peer>& peers, const std::string& directory) {
  std::string valgrind = FindProgram("valgrind");
  if (valgrind.empty()) return;
  std::printf("3. instructions from exec to exit, without a terminal (callgrind, millions):");
  double program = 0;
  for (std::size_t peer = 0; peer < peers.size(); ++peer) {
    double instructions = CountedInstructions(valgrind, peers[peer], directory);
    if (peer == 0) program = instructions;
    std::printf("%s %s %.3f", peer ? ";" : "", peers[peer].label.c_str(), instructions);
    if (peer > 0 && instructions > 0) std::printf(" (%.2f)", program / instructions);
  }
  std::printf("\n");
}

int MeasureStart(const std::string& program, const std::string& directory) {
  WriteFile(directory + "/short", "Data path: C:\\DATA\\\nEntries: 20\n");
  std::vector<Peer> inPane = Peers(program, directory, true);
  std::string out = directory + "/pane.times";
  auto paneTimes = RunInPane(directory, out, inPane) ? ReadTimes(out, inPane.size())
                                                     : std::vector<std::vector<double>>{};
  if (inPane.size() < 2 || paneTimes.empty()) {
    std::printf("3. start in a tmux pane: not measured (tmux or tput missing, or a run failed)\n");
  } else {
    PrintTimes("in an 80x25 tmux pane", inPane, paneTimes, true);
  }
  std::vector<Peer> redirected = Peers(program, directory, false);
  out = directory + "/redirected.times";
  RunChild(RunnerArguments(out, redirected), directory, "", ChildOutput::DevNull);
  auto times = ReadTimes(out, redirected.size());
  if (redirected.size() >= 2 && !times.empty()) {
    PrintTimes("without a terminal", redirected, times, false);
  }
  PrintInstructions(redirected, directory);
  return paneTimes.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = argc > 1 ? AbsolutePath(argv[1]) : KAVORIN_BINARY;
  std::string directory = MakeTempDirectory();  // no default.pth here
  int status = MeasureStart(program, directory);
  RemoveTree(directory);
  return status;
}
