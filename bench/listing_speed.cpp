// Figure 2: the time per entry of a listing of the largest directory file, 32767 entries, with
// the keys from a file, against the floor program that does only the file work each entry needs
// and shows each entry's line with one write (listing_floor.cpp --show). Measured where a user
// sees a listing: into a pipe (drained by the benchmark) and on a pseudo-terminal; and as the
// first run, which finds no dte.fle and creates it, and as a later run, which finds one. A
// repetition runs the eight combinations right after each other in a rotating order; each figure
// is the median over the repetitions of the program's time over the floor's in the same one, so
// that a slow spell of the machine falls on both sides of a ratio. Then the system calls per
// entry of a later run of each, as strace counts them. An argument names another build of the
// program to measure in its place.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

constexpr int kEntries = 32767;
constexpr int kRepetitions = 15;  // a run's time moves by a third from one to the next here
constexpr double kGoal = 1.2;

enum Where { kPipe, kTerminal };
enum Run { kFirst, kLater };
constexpr int kPlaces = 2, kRuns = 2;
const char* const kWhere[kPlaces] = {"into a pipe", "to a terminal"};
const char* const kRun[kRuns] = {"first run", "later run"};

std::size_t ExpectedLogSize(const std::vector<MasterEntry>& entries) {
  std::size_t size = 0;
  for (const MasterEntry& entry : entries) size += 23 + std::to_string(entry.fileNumber).size();
  return size;
}

std::vector<std::string> Command(bool floor, const ListingFixture& fixture,
                                 const std::string& program) {
  if (floor) return {LISTING_FLOOR_BINARY, fixture.master, fixture.log, "--show"};
  return {program};
}

ChildRun RunSide(bool floor, Where where, Run run, const ListingFixture& fixture,
                 const std::string& program, const std::vector<std::string>& prefix = {}) {
  if (run == kFirst) {
    unlink(fixture.log.c_str());
  } else {
    EmptyFile(fixture.log);
  }
  std::vector<std::string> argv = prefix;
  for (const std::string& arg : Command(floor, fixture, program)) argv.push_back(arg);
  return RunChild(argv, fixture.directory, floor ? "" : fixture.keys,
                  where == kPipe ? ChildOutput::Pipe : ChildOutput::Pty);
}

int MeasureTimes(const ListingFixture& fixture, const std::string& program) {
  std::size_t logSize = ExpectedLogSize(fixture.entries);
  constexpr int kSides = 2 * kPlaces * kRuns;  // floor or program, where, which run
  std::vector<double> perEntry[kSides], ratios[kPlaces * kRuns], cpuRatios[kPlaces * kRuns];
  for (int repetition = 0; repetition < kRepetitions; ++repetition) {
    double seconds[kSides] = {}, cpuSeconds[kSides] = {};
    for (int step = 0; step < kSides; ++step) {
      int side = (repetition * 3 + step) % kSides;
      bool floor = side % 2 == 0;
      auto where = static_cast<Where>(side / 2 % kPlaces);
      auto run = static_cast<Run>(side / 2 / kPlaces);
      ChildRun result = RunSide(floor, where, run, fixture, program);
      if (result.status != 0 || ReadFile(fixture.log).size() != logSize) {
        std::printf("2. listing: not measured, a run failed (%s, %s %s, status %d)\n",
                    floor ? "floor" : "kavorin", kWhere[where], kRun[run], result.status);
        return 1;
      }
      seconds[side] = result.seconds;
      cpuSeconds[side] = result.cpuSeconds;
      perEntry[side].push_back(result.seconds / kEntries * 1e6);
    }
    for (int pair = 0; pair < kPlaces * kRuns; ++pair) {
      ratios[pair].push_back(seconds[2 * pair + 1] / seconds[2 * pair]);
      cpuRatios[pair].push_back(cpuSeconds[2 * pair + 1] / cpuSeconds[2 * pair]);
    }
  }
  std::printf(
      "2. listing of %d entries, keys from a file, us per entry, kavorin/floor (median of "
      "%d paired runs):",
      kEntries, kRepetitions);
  for (int pair = 0; pair < kPlaces * kRuns; ++pair) {
    std::printf("%s %s, %s %.2f/%.2f = %.2f", pair ? ";" : "", kWhere[pair % kPlaces],
                kRun[pair / kPlaces], Median(perEntry[2 * pair + 1]), Median(perEntry[2 * pair]),
                Median(ratios[pair]));
  }
  std::printf("  (goal: at most %.1f)\n", kGoal);
  // The processor time of the same runs (user and system, the reader of the pipe or terminal
  // left out), which a machine busy with other work moves less than the clock.
  std::printf("2. the same runs' processor time, kavorin/floor (median of the pairs):");
  for (int pair = 0; pair < kPlaces * kRuns; ++pair) {
    std::printf("%s %s, %s %.2f", pair ? ";" : "", kWhere[pair % kPlaces], kRun[pair / kPlaces],
                Median(cpuRatios[pair]));
  }
  std::printf("\n");
  return 0;
}

// The calls strace counted in `file`, by name.
std::map<std::string, long> CountedCalls(const std::string& file) {
  std::map<std::string, long> calls;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    // "% time seconds usecs/call calls [errors] syscall", the errors column only where some are.
    if (words.size() < 5 || words[0].find('.') == std::string::npos) continue;
    calls[words.back()] += std::atol(words[3].c_str());
  }
  return calls;
}

// The system calls per entry of a later run, those made at least once every ten entries by name.
std::string CallsPerEntry(bool floor, Where where, const ListingFixture& fixture,
                          const std::string& program, const std::string& strace) {
  std::string out = fixture.directory + "/strace.out";
  RunSide(floor, where, kLater, fixture, program, {strace, "-f", "-c", "-o", out, "--"});
  std::map<std::string, long> calls = CountedCalls(out);
  unlink(out.c_str());
  char text[64];
  std::snprintf(text, sizeof text, "%.2f (", static_cast<double>(calls["total"]) / kEntries);
  std::string list = text;
  for (const auto& [name, count] : calls) {
    if (name == "total" || count * 10 < kEntries) continue;
    std::snprintf(text, sizeof text, "%s%s %.2f", list.back() == '(' ? "" : ", ", name.c_str(),
                  static_cast<double>(count) / kEntries);
    list += text;
  }
  return list + ")";
}

void MeasureCalls(const ListingFixture& fixture, const std::string& program) {
  std::string strace = access("/usr/bin/strace", X_OK) == 0 ? "/usr/bin/strace" : "";
  if (strace.empty()) return;
  for (Where where : {kPipe, kTerminal}) {
    std::printf("2. system calls per entry, later run %s: kavorin %s; floor %s\n", kWhere[where],
                CallsPerEntry(false, where, fixture, program, strace).c_str(),
                CallsPerEntry(true, where, fixture, program, strace).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = argc > 1 ? AbsolutePath(argv[1]) : KAVORIN_BINARY;
  ListingFixture fixture = MakeListingFixture(kEntries);
  int status = MeasureTimes(fixture, program);
  MeasureCalls(fixture, program);
  RemoveTree(fixture.directory);
  return status;
}
