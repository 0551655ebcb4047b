// Figure 2b: whether the cost of a listed entry grows with the start directory. The listing of
// figure 2, keys from a file and output to /dev/null, of a long and a short directory file; the
// cost of an entry is the difference of the two times over the difference of the entries, so that
// what a run pays once (its start, the first read of the start directory) drops out. Measured once
// in a start directory that holds only the run's files, and once beside 50,000 other files while
// another process adds and removes a file there ten times a second; the floor program beside it
// in the same way. The goal: the same cost per entry in both. An argument names another build of
// the program to measure in its place.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

constexpr int kLongList = 20000;
constexpr int kShortList = 2000;
constexpr int kEntriesPerPage = 15;
constexpr int kRepetitions = 5;
constexpr int kOtherFiles = 50000;
constexpr unsigned kSettleSeconds = 4;  // the program trusts a directory's times this much older

std::string gProgram = KAVORIN_BINARY;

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

// The fixture of the long list, with the short one beside it in short/ and its keys in
// short.keys; default.pth is rewritten in place to choose (which leaves the directory as it is).
struct TwoLists {
  ListingFixture fixture;
  std::string shortMaster;
  std::string shortKeys;
};

TwoLists MakeTwoLists() {
  TwoLists lists{MakeListingFixture(kLongList), "", ""};
  std::string dir = lists.fixture.directory + "/short";
  mkdir(dir.c_str(), 0755);
  lists.shortMaster = dir + "/master";
  WriteFile(lists.shortMaster, MasterFile(kShortList, VariedEntries(kShortList)));
  lists.shortKeys = lists.fixture.directory + "/short.keys";
  WriteFile(lists.shortKeys, "\r" + std::string(kShortList / kEntriesPerPage, ' ') + "y");
  return lists;
}

// Seconds of one run of the program (or the floor) on the long or the short list; negative when
// the run failed.
double RunOnce(const TwoLists& lists, bool floor, bool longList) {
  const ListingFixture& fixture = lists.fixture;
  EmptyFile(fixture.log);
  ChildRun run;
  if (floor) {
    run =
        RunChild({LISTING_FLOOR_BINARY, longList ? fixture.master : lists.shortMaster, fixture.log},
                 fixture.directory, "", ChildOutput::DevNull);
  } else {
    WriteFile(fixture.directory + "/default.pth", longList ? "data\\\r\n" : "short\\\r\n");
    run = RunChild({gProgram}, fixture.directory, longList ? fixture.keys : lists.shortKeys,
                   ChildOutput::DevNull);
  }
  if (run.status != 0) {
    std::printf("2b. a run failed: %s on the %s list, status %d\n",
                floor ? "the floor" : "the program", longList ? "long" : "short", run.status);
    return -1;
  }
  return run.seconds;
}

// The median cost of an entry in microseconds; `failed` is set when a run failed.
double CostPerEntry(const TwoLists& lists, bool floor, bool& failed) {
  std::vector<double> costs;
  for (int repetition = 0; repetition < kRepetitions; ++repetition) {
    double longTime = RunOnce(lists, floor, true);
    double shortTime = RunOnce(lists, floor, false);
    if (longTime < 0 || shortTime < 0) {
      failed = true;
      return 0;
    }
    costs.push_back((longTime - shortTime) / (kLongList - kShortList) * 1e6);
  }
  return Median(costs);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) gProgram = AbsolutePath(argv[1]);
  TwoLists lists = MakeTwoLists();
  sleep(kSettleSeconds);
  bool failed = false;
  double alone = CostPerEntry(lists, false, failed);
  double floorAlone = CostPerEntry(lists, true, failed);
  for (int i = 0; i < kOtherFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/other%05d.dat", i);
    WriteFile(lists.fixture.directory + name, "");
  }
  pid_t changes = StartChanges(lists.fixture.directory);
  double beside = CostPerEntry(lists, false, failed);
  double floorBeside = CostPerEntry(lists, true, failed);
  kill(changes, SIGKILL);
  waitpid(changes, nullptr, 0);
  RemoveTree(lists.fixture.directory);
  if (failed) {
    std::printf("2b. listing beside a big directory: not measured, a run failed\n");
    return 1;
  }
  std::printf(
      "2b. cost of a listed entry (%d against %d entries): %.2f us alone (floor %.2f), %.2f beside "
      "%d files changing 10 times a second (floor %.2f): growth %.2f  (goal: 1, no growth)\n",
      kLongList, kShortList, alone, floorAlone, beside, kOtherFiles, floorBeside, beside / alone);
  return 0;
}
