// Figure 4: the peak memory of a whole run, a complete listing of the largest directory file,
// once with the output to a pseudo-terminal and once to /dev/null. Each run is started by the
// small probe program, whose only child it is (see peak_probe.c for why not from here).
#include <algorithm>
#include <cstdio>
#include <string>

#include "bench_support.h"

namespace {

constexpr int kEntries = 32767;
constexpr double kGoalMiB = 4;

// The peak in MiB of one run, or a negative value when the run failed.
double PeakMiB(const ListingFixture& fixture, const char* output, const std::string& program) {
  std::string command = std::string(PEAK_PROBE_BINARY) + " " + output + " '" + fixture.directory +
                        "' '" + fixture.keys + "' '" + program + "'";
  FILE* probe = popen(command.c_str(), "r");
  if (probe == nullptr) return -1;
  long kib = 0;
  int status = -1;
  bool read = std::fscanf(probe, "%ld %d", &kib, &status) == 2;
  pclose(probe);
  return read && status == 0 ? static_cast<double>(kib) / 1024 : -1;
}

int MeasurePeak(const ListingFixture& fixture, const std::string& program) {
  double toPty = PeakMiB(fixture, "pty", program);
  double toNull = PeakMiB(fixture, "null", program);
  if (toPty < 0 || toNull < 0) {
    std::printf("4. peak memory: not measured, a run failed\n");
    return 1;
  }
  std::printf(
      "4. peak memory of a whole run: %.2f MiB (to a pty %.2f MiB, to /dev/null %.2f MiB)  "
      "(goal: under %.0f MiB)\n",
      std::max(toPty, toNull), toPty, toNull, kGoalMiB);
  return 0;
}

}  // namespace

// An argument names another build of the program to measure in its place.
int main(int argc, char** argv) {
  std::string program = argc > 1 ? AbsolutePath(argv[1]) : KAVORIN_BINARY;
  ListingFixture fixture = MakeListingFixture(kEntries);
  int status = MeasurePeak(fixture, program);
  RemoveTree(fixture.directory);
  return status;
}
