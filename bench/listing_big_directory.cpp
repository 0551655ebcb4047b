// Figure 2b: whether the cost of a listed entry grows with the start directory. The listing of
// figure 2, shorter (kEntries), keys from a file and output to /dev/null, once in a start
// directory that holds only the run's files and once beside 50,000 other files while another
// process adds and removes a file there ten times a second; each against the floor program in the
// same directory, as the median of paired runs. The goal: the same time per entry in both.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

constexpr int kEntries = 1500;
constexpr int kRepetitions = 3;
constexpr int kOtherFiles = 50000;
constexpr unsigned kSettleSeconds = 4;  // the program trusts a directory's times this much older

// Adds and removes one file in `directory`, ten changes a second, until killed.
pid_t StartChanges(const std::string& directory) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  std::string path = directory + "/change.tmp";
  for (;;) {
    WriteFile(path, "x");
    usleep(100000);
    unlink(path.c_str());
    usleep(100000);
  }
}

struct Sides {
  double program = 0;
  double floor = 0;
};

bool MeasureSides(const ListingFixture& fixture, Sides& median) {
  std::vector<double> program, floor, ratio;
  for (int repetition = 0; repetition < kRepetitions; ++repetition) {
    EmptyFile(fixture.log);
    ChildRun ours =
        RunChild({KAVORIN_BINARY}, fixture.directory, fixture.keys, ChildOutput::DevNull);
    EmptyFile(fixture.log);
    ChildRun least = RunChild({LISTING_FLOOR_BINARY, fixture.master, fixture.log},
                              fixture.directory, "", ChildOutput::DevNull);
    if (ours.status != 0 || least.status != 0) return false;
    program.push_back(ours.seconds / kEntries * 1e6);
    floor.push_back(least.seconds / kEntries * 1e6);
    ratio.push_back(ours.seconds / least.seconds);
  }
  median = {Median(program), Median(floor)};
  return true;
}

}  // namespace

int main() {
  ListingFixture fixture = MakeListingFixture(kEntries);
  sleep(kSettleSeconds);
  Sides alone, beside;
  bool measured = MeasureSides(fixture, alone);
  for (int i = 0; measured && i < kOtherFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/other%05d.dat", i);
    WriteFile(fixture.directory + name, "");
  }
  pid_t changes = StartChanges(fixture.directory);
  measured = measured && MeasureSides(fixture, beside);
  kill(changes, SIGKILL);
  waitpid(changes, nullptr, 0);
  RemoveTree(fixture.directory);
  if (!measured) {
    std::printf("2b. listing beside a big directory: not measured, a run failed\n");
    return 1;
  }
  std::printf(
      "2b. listing of %d entries: %.2f us/entry alone (floor %.2f), %.2f beside %d files changing "
      "10 times a second (floor %.2f): growth %.2f  (goal: 1, no growth)\n",
      kEntries, alone.program, alone.floor, beside.program, kOtherFiles, beside.floor,
      beside.program / alone.program);
  return 0;
}
