// Figure 2: the time per entry of a listing of the largest directory file, 32767 entries, with
// the keys from a file, against the floor program that does only the file work each entry
// needs. A repetition runs the floor, the program with its output to /dev/null and the program
// with its output to a pseudo-terminal right after each other, in a rotating order; the figure is
// the median over the repetitions of the program's time over the floor's time in the same
// repetition, so that a slow spell of the machine falls on both sides of a ratio.
//
// Every run starts with an empty dte.fle that is already there, in a start directory that has
// not changed for some seconds, as a user's has: the program reads a directory afresh for every
// lookup while the directory's times are younger than a few seconds (kLookupSettledAge). With
// --fresh-log each run starts without dte.fle instead and so creates it, changing the directory.
// Another argument names another build of the program to measure in its place.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

constexpr int kEntries = 32767;
constexpr int kRepetitions = 9;
constexpr double kGoal = 1.3;
constexpr unsigned kSettleSeconds = 4;  // more than kLookupSettledAge

enum Side { kFloor, kToNull, kToPty, kSides };

struct Options {
  std::string program = KAVORIN_BINARY;
  bool freshLog = false;
};

std::size_t ExpectedLogSize(const std::vector<MasterEntry>& entries) {
  std::size_t size = 0;
  for (const MasterEntry& entry : entries) size += 23 + std::to_string(entry.fileNumber).size();
  return size;
}

ChildRun RunSide(Side side, const ListingFixture& fixture, const Options& options) {
  if (options.freshLog) {
    unlink(fixture.log.c_str());
  } else {
    EmptyFile(fixture.log);
  }
  if (side == kFloor) {
    return RunChild({LISTING_FLOOR_BINARY, fixture.master, fixture.log}, fixture.directory, "",
                    ChildOutput::DevNull);
  }
  return RunChild({options.program}, fixture.directory, fixture.keys,
                  side == kToNull ? ChildOutput::DevNull : ChildOutput::Pty);
}

Options ReadOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fresh-log") == 0) {
      options.freshLog = true;
    } else {
      options.program = AbsolutePath(argv[i]);
    }
  }
  return options;
}

int MeasureListing(const ListingFixture& fixture, const Options& options) {
  EmptyFile(fixture.log);
  if (!options.freshLog) sleep(kSettleSeconds);
  std::size_t logSize = ExpectedLogSize(fixture.entries);
  std::vector<double> perEntry[kSides];
  std::vector<double> ratioToNull, ratioToPty;
  for (int repetition = 0; repetition < kRepetitions; ++repetition) {
    double seconds[kSides] = {};
    for (int step = 0; step < kSides; ++step) {
      auto side = static_cast<Side>((repetition + step) % kSides);
      ChildRun run = RunSide(side, fixture, options);
      if (run.status != 0 || ReadFile(fixture.log).size() != logSize) {
        std::printf("2. listing: not measured, a run failed (side %d, status %d)\n", side,
                    run.status);
        return 1;
      }
      seconds[side] = run.seconds;
      perEntry[side].push_back(run.seconds / kEntries * 1e6);
    }
    ratioToNull.push_back(seconds[kToNull] / seconds[kFloor]);
    ratioToPty.push_back(seconds[kToPty] / seconds[kFloor]);
  }
  std::printf(
      "2. listing of %d entries%s, keys from a file: %.2f us/entry to /dev/null, %.2f to a pty, "
      "floor %.2f: ratio %.2f (to a pty %.2f)  (goal: at most %.1f)\n",
      kEntries, options.freshLog ? " creating dte.fle" : "", Median(perEntry[kToNull]),
      Median(perEntry[kToPty]), Median(perEntry[kFloor]), Median(ratioToNull), Median(ratioToPty),
      kGoal);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = ReadOptions(argc, argv);
  ListingFixture fixture = MakeListingFixture(kEntries);
  int status = MeasureListing(fixture, options);
  RemoveTree(fixture.directory);
  return status;
}
