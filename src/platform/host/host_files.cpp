#include "platform/host/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/host_start_directory.h"

namespace {

constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

int AccessFlags(HostAccess access) {
  return access == HostAccess::ReadOnly    ? O_RDONLY
         : access == HostAccess::WriteOnly ? O_WRONLY
                                           : O_RDWR;
}

HostCondition LastCondition() {
  return ConditionOfHostError(errno);
}

// The open file `handle` as a plain file: its size, or -1 and the condition when it is none or
// cannot be looked at (the handle is closed then).
HostOpen PlainFile(int handle) {
  struct stat status;
  int error = RetryInterrupted([&] { return fstat(handle, &status); }) != 0 ? errno
              : S_ISREG(status.st_mode)                                     ? 0
                                                                            : EISDIR;
  if (error != 0) {
    close(handle);
    return {-1, ConditionOfHostError(error)};
  }
  // O_NONBLOCK stays set: it keeps the open of a pipe from waiting, and changes nothing for the
  // plain file that this is.
  return {handle, HostCondition::None, static_cast<std::uint64_t>(status.st_size)};
}

}  // namespace

HostOpen OpenHostFile(const std::string& path, HostAccess access, bool lock) {
  HostLocation at = LocateHostPath(path);
  int handle = RetryInterrupted(
      [&] { return openat(at.directory, at.path, AccessFlags(access) | kOpenFlags); });
  if (handle < 0) {
    // A pipe without a reader refuses a write-only open as a missing device would; it is no file
    // all the same, and refuses as a directory does.
    int error = errno;
    struct stat status;
    if (RetryInterrupted([&] { return fstatat(at.directory, at.path, &status, 0); }) == 0 &&
        !S_ISREG(status.st_mode)) {
      error = EISDIR;
    }
    return {-1, ConditionOfOpenError(error)};
  }
  return lock ? LockHostFile(handle) : PlainFile(handle);
}

// The lock comes before the look at the file: its size is then the one no other lock holder
// changes any more. A file that proves no plain file gives the lock back with its close.
HostOpen LockHostFile(int handle) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;  // from the start to the end, however far the file grows
  if (RetryInterrupted([&] { return fcntl(handle, F_OFD_SETLK, &lock); }) != 0 &&
      (errno == EAGAIN || errno == EACCES)) {
    return {handle, HostCondition::SharingViolation};
  }
  return PlainFile(handle);
}

HostCondition CreateHostFile(const std::string& path) {
  HostLocation at = LocateHostPath(path);
  int handle = RetryInterrupted(
      [&] { return openat(at.directory, at.path, O_WRONLY | O_CREAT | kOpenFlags, 0666); });
  if (handle < 0) return ConditionOfOpenError(errno);
  close(handle);
  return HostCondition::None;
}

HostTransfer ReadHostBytes(int handle, std::uint64_t offset, std::uint8_t* into,
                           std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t got = pread(handle, into + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {done, LastCondition()};
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return {done, HostCondition::None};
}

HostTransfer WriteHostBytes(int handle, std::uint64_t offset, const std::uint8_t* from,
                            std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t wrote = pwrite(handle, from + done, count - done, static_cast<off_t>(offset + done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return {done, LastCondition()};
    if (wrote == 0) break;
    done += static_cast<std::size_t>(wrote);
  }
  return {done, HostCondition::None};
}

HostCondition CutHostFile(int handle, std::uint64_t size) {
  int result = RetryInterrupted([&] { return ftruncate(handle, static_cast<off_t>(size)); });
  return result == 0 ? HostCondition::None : LastCondition();
}

HostCondition CloseHostFile(int handle) {
  if (close(handle) != 0 && errno != EINTR) return LastCondition();
  return HostCondition::None;
}
