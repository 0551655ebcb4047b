// The entries of a host directory that a name may stand for, read afresh or remembered: what a
// directory holds is remembered while it is still the same directory (its device and inode, looked
// at on each lookup of its path) and has not changed since, as its watch or its times tell.
#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "platform/host/host_errors.h"

// The names a lookup found, or the condition that a read of the directory failed with; and what
// the caller made of each name and had kept with them (KeepConvertedNames), one text for each
// name in the same order, or none.
struct HostEntries {
  std::vector<std::string> names;
  HostCondition failure = HostCondition::None;
  std::vector<std::string> converted{};
};

// Faults that a test makes the host calls of lookups fail with: the reads of a directory's
// entries, one error (an errno; 0: the read goes through) per read, taken from the front; and the
// error with which every new watch of a directory is refused (0: none). A run has none.
struct LookupFaults {
  std::deque<int> reads;
  int watch = 0;
};

// The names of the entries of host directory `directory` whose PC spelling may begin with
// `first` (an upper-case letter, or any byte): the first character agrees but for letter case,
// or both lie in the upper half. A read that a signal broke off is made again. A directory that
// cannot be opened for reading (missing, not listable, no handle free) has no names here, and
// the open that follows the lookup tells why; a read of the directory that fails, or an open
// of it that the drive fails, is the failure, and nothing of it is remembered. What a read
// found is remembered for the directory's identity while its watch reports every change (a watch
// is taken at a directory's second read: the first remembers nothing where watches can be had);
// where it cannot be watched (no watches, or none left), while its identity and times stay as
// they were, once those times are at least the settled age old: younger times could still be
// stamped again unchanged (file systems stamp times in steps of up to two seconds).
// The answer is the remembered lookup's own entries, good until the next lookup or
// ForgetHostLookups, or else `read`, which holds what a read found.
const HostEntries& HostEntriesLike(const std::string& directory, char first, HostEntries& read,
                                   LookupFaults* faults = nullptr);

// Keeps `converted`, one text for each of `entries.names`, with the remembered lookup of
// `directory` and `first` while it holds those names: the lookups give it back with them until a
// change of the directory changes them. Nothing is kept where nothing is remembered.
void KeepConvertedNames(const std::string& directory, char first, const HostEntries& entries,
                        std::vector<std::string> converted);

// The settled age of HostEntriesLike. Tests set another age; a negative one trusts every
// directory at once.
inline constexpr std::chrono::seconds kLookupSettledAge{3};
void SetLookupSettledAge(std::chrono::nanoseconds age);

// Makes the run's instance of directory watches, if the host has one, so that its descriptor
// is the run's from the start, like the standard ones.
void StartDirectoryWatches();

// From now on every lookup reads its directory afresh and no directory is watched: the fuzz
// targets work so, since a watch's events reach the process at moments the kernel chooses
// (a removed directory's last event comes when its inode goes), and the same input must take
// the same path through the program in every run.
void RememberNoLookups();

// Forgets every remembered lookup and gives back the watches, so that the next lookup of every
// directory reads it afresh: the fuzz targets start each input so.
void ForgetHostLookups();
