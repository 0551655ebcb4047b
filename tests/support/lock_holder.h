// Another program that holds a write lock on all of a file, as lockf takes it: a process of its
// own (a lock of the test's own would go with the close of any of its handles of the file).
#pragma once

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

struct LockHolder {
  explicit LockHolder(const std::string& path) {
    int ready[2];
    if (pipe(ready) != 0) return;
    holder = fork();
    if (holder == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
      int handle = open(path.c_str(), O_RDWR | O_CLOEXEC);
      if (handle < 0 || lockf(handle, F_LOCK, 0) != 0) _exit(1);
      [[maybe_unused]] ssize_t told = write(ready[1], "L", 1);
      pause();
      _exit(0);
    }
    char byte = 0;
    close(ready[1]);
    locked = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
  }
  ~LockHolder() { LetGo(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // The holder goes, and the lock with it.
  void LetGo() {
    if (holder <= 0) return;
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    holder = -1;
  }

  pid_t holder = -1;
  bool locked = false;  // the holder has the lock
};
