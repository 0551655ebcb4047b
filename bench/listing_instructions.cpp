// The program's own work per entry of a listing, as callgrind counts instructions: a later run
// of a short and of a long directory file, keys from a file, into a pipe and to a terminal; the
// difference of the two runs over the difference of their entries leaves out the start and the
// end. The floor program (listing_floor.cpp --show) is counted the same way beside it.
//
// Usage: listing_instructions [PROGRAM [FOLDER]]. PROGRAM: another build of the program to count
// in place of this one; FOLDER: where to keep the long runs' callgrind files (callgrind.pipe,
// callgrind.terminal), to read with callgrind_annotate --inclusive=yes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

constexpr int kShort = 300;
constexpr int kLong = 3000;
constexpr const char* kValgrind = "/usr/bin/valgrind";

// The instructions of a later run of `fixture` (dte.fle found empty), or a negative count when
// the run failed. The callgrind file goes to `keep` when that is not empty.
double Instructions(bool floor, bool terminal, const ListingFixture& fixture,
                    const std::string& program, const std::string& keep) {
  std::string out = keep.empty() ? fixture.directory + "/callgrind.out" : keep;
  std::vector<std::string> argv = {kValgrind, "-q", "--tool=callgrind",
                                   "--callgrind-out-file=" + out};
  if (floor) {
    argv.insert(argv.end(), {LISTING_FLOOR_BINARY, fixture.master, fixture.log, "--show"});
  } else {
    argv.push_back(program);
  }
  EmptyFile(fixture.log);
  ChildRun run = RunChild(argv, fixture.directory, floor ? "" : fixture.keys,
                          terminal ? ChildOutput::Pty : ChildOutput::Pipe);
  std::ifstream file(out);
  std::string line;
  double instructions = -1;
  while (std::getline(file, line)) {
    if (line.rfind("summary: ", 0) == 0) instructions = std::atof(line.c_str() + 9);
  }
  if (keep.empty()) unlink(out.c_str());
  return run.status == 0 ? instructions : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (access(kValgrind, X_OK) != 0) {
    std::printf("2. listing instructions: not counted, no valgrind\n");
    return 0;
  }
  std::string program = argc > 1 ? AbsolutePath(argv[1]) : KAVORIN_BINARY;
  std::string keep = argc > 2 ? AbsolutePath(argv[2]) : "";
  ListingFixture shortList = MakeListingFixture(kShort);
  ListingFixture longList = MakeListingFixture(kLong);
  int status = 0;
  std::printf("2. listing, instructions per entry (callgrind, %d against %d entries):", kLong,
              kShort);
  for (bool terminal : {false, true}) {
    double counts[2] = {};
    for (bool floor : {false, true}) {
      std::string file = keep.empty() || floor
                             ? ""
                             : keep + (terminal ? "/callgrind.terminal" : "/callgrind.pipe");
      double few = Instructions(floor, terminal, shortList, program, "");
      double many = Instructions(floor, terminal, longList, program, file);
      if (few < 0 || many < 0) status = 1;
      counts[floor] = (many - few) / (kLong - kShort);
    }
    std::printf("%s %s kavorin %.0f, floor %.0f", terminal ? ";" : "",
                terminal ? "to a terminal" : "into a pipe", counts[0], counts[1]);
  }
  std::printf("%s\n", status ? " (a run failed)" : "");
  RemoveTree(shortList.directory);
  RemoveTree(longList.directory);
  return status;
}
