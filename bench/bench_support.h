// What the figure programs share: fixtures of a start directory with a data directory, keys for
// a whole run, the runs of a child process with its output drained, and the median.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "e2e/pty_harness.h"

// A start directory with default.pth naming data\, data/master with `count` entries, and a file
// of keys that answers the dialogue, goes on at every page wait and ends the closing prompt.
struct ListingFixture {
  std::string directory;
  std::string master;
  std::string log;   // dte.fle in the start directory
  std::string keys;  // the keys file
  std::vector<MasterEntry> entries;
};
ListingFixture MakeListingFixture(int count);

// Entries with names and tickers of different lengths, dates of six and seven digits and file
// numbers from 1 to 255: every entry fills one row.
std::vector<MasterEntry> VariedEntries(int count);

// How a child's standard output is connected.
enum class ChildOutput {
  DevNull,  // a new session without a terminal, standard output to /dev/null
  Pty,      // a pseudo-terminal as controlling terminal and standard output, drained unread
  Pipe,     // a new session without a terminal, standard output a pipe, drained unread
};

struct ChildRun {
  double seconds = 0;           // wall clock from before the fork to the reaped exit
  double cpuSeconds = 0;        // user and system time of the child
  long maxRssKiB = 0;           // the child's peak resident set
  int status = -1;              // exit status, or 128 + signal
  std::size_t outputBytes = 0;  // bytes read from the pty or the pipe
};

// Runs `argv` in `directory` with standard input from `stdinFile` (/dev/null when empty).
ChildRun RunChild(const std::vector<std::string>& argv, const std::string& directory,
                  const std::string& stdinFile, ChildOutput output);

// Seconds on the monotonic clock.
double NowSeconds();
double Median(std::vector<double> values);

// The absolute path of `path`, which the runs need as they start in another directory.
std::string AbsolutePath(const char* path);

// Empties a file in place, so that its directory does not change.
void EmptyFile(const std::string& path);

// Removes a fixture directory with everything in it.
void RemoveTree(const std::string& path);
