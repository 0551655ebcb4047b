// What the tests share: the stop an operation ends the run with; a directory tree in a fresh
// temporary folder with host file helpers, and the fixture that makes it the start directory;
// the immutable flag that makes a file or directory read-only even for root.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/keys.h"
#include "errors/error_stop.h"

// A fresh, empty temporary directory with an eight-character name, so that it is one DOS
// component of its own. It goes, with everything in it, when the value goes (immutable flags
// are cleared first).
struct TempTree {
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The host path of `relative` inside the tree ("" for the tree itself).
  std::string Path(const std::string& relative = "") const;

  std::string root;
};

void WriteHostFile(const std::string& path, const std::string& bytes);
std::string ReadHostFile(const std::string& path);
bool HostEntryExists(const std::string& path);
void MakeHostDirectory(const std::string& path);

// Sets or clears the immutable flag of a file or directory, as chattr +i and -i do; false when
// the file system or the privileges do not allow it.
bool SetImmutable(const std::string& path, bool immutable);

// Makes `path` immutable for the guard's lifetime, so that the flag is cleared also when a check
// fails. `applied` says whether the flag could be set.
struct ImmutableGuard {
  explicit ImmutableGuard(std::string path);
  ~ImmutableGuard();
  ImmutableGuard(const ImmutableGuard&) = delete;
  ImmutableGuard& operator=(const ImmutableGuard&) = delete;

  std::string path;
  bool applied = false;
};

// The stop that `action` ends the run with, or a RunStop with stop code 0 when it returns.
template <typename Action>
RunStop StopOf(Action&& action) {
  try {
    action();
  } catch (const RunStop& stop) {
    return stop;
  }
  return {};
}

// The error number (or other stop code) `action` stops the run with, or 0 when it returns.
template <typename Action>
int RaisedError(Action&& action) {
  return StopOf(action).stopCode;
}

// A keyboard with `bytes` typed ahead as character keys (Enter written as "\r"), and nothing
// more to come after them.
inline Keyboard Typed(const std::string& bytes) {
  Keyboard keyboard;
  for (char byte : bytes) {
    keyboard.queue.push_back({KeyName::Char, static_cast<std::uint8_t>(byte)});
  }
  return keyboard;
}

// A test on files: a fresh tree that is the start directory (drive C) while it runs; every
// channel left open is closed at the end.
class FileTreeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  TempTree tree;
};
