// Drive C:'s directory: its path, and the handle of the directory that the path named when the
// run started (or when a test made another directory drive C:), through which the host calls
// reach every path inside it.
#pragma once

#include <string>

// Makes the directory `path` names now drive C:.
void MakeStartDirectory(const std::string& path);

// Drive C:'s path; until MakeStartDirectory is called, the process's current directory at the
// first use.
const std::string& StartDirectoryPath();

// Where the host calls reach a host path from: a path inside drive C: through the handle of its
// directory, relative to it, so that drive C: stays that directory whatever its path names later
// (a directory mounted over it, or made anew where it was moved away); any other path as it
// stands, from the current directory (AT_FDCWD). `path` lies inside the path given, or is ".",
// and is good while the path given is.
struct HostLocation {
  int directory;
  const char* path;
};
HostLocation LocateHostPath(const std::string& path);
// A temporary path would leave the location pointing into freed memory.
HostLocation LocateHostPath(std::string&& path) = delete;

// Whether `path` is the directory of drive C: itself.
bool IsStartDirectory(const std::string& path);
