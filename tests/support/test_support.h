// What the tests share: the stop an operation ends the run with; a directory tree in a fresh
// temporary folder with host file helpers, and the fixture that makes it the start directory;
// the immutable flag that makes a file or directory read-only even for root.
#pragma once

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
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

// A small file system of its own (a tmpfs of `size` bytes) mounted on the directory `path` for
// the guard's lifetime. `applied` says whether it could be mounted (it needs the privilege).
struct MountGuard {
  MountGuard(std::string path, std::size_t size);
  ~MountGuard();
  MountGuard(const MountGuard&) = delete;
  MountGuard& operator=(const MountGuard&) = delete;

  // Makes the mounted file system read-only; false when that fails.
  bool RemountReadOnly();

  std::string path;
  bool applied = false;
};

// Runs `action` in a child process whose files may grow to `sizeLimit` bytes, writes past it
// failing with EFBIG rather than a signal; gives the child's exit status (-1 when it was killed).
template <typename Action>
int InChildWithFileSizeLimit(rlim_t sizeLimit, Action action) {
  pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{sizeLimit, sizeLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(action());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Fills the file system that holds `directory` up to its last byte, with a file of its own.
void FillFileSystem(const std::string& directory);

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
