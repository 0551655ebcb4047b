// The host calls behind the file channels: opening and creating plain files, reads and writes at
// a byte offset, the size, cutting, locking and closing. Each call retries what a signal broke
// off and gives back what the host said as a HostCondition; none of them raises an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/host/host_errors.h"

// The access a file is opened with.
enum class HostAccess { ReadOnly, WriteOnly, ReadWrite };

// An open file's handle and its size, or -1 and the condition that refused it.
struct HostOpen {
  int handle = -1;
  HostCondition failure = HostCondition::None;
  std::uint64_t size = 0;
};

// How many bytes a read or write moved, and the condition that stopped it short (None when the
// end of the file, or a disk that took no more, stopped it).
struct HostTransfer {
  std::size_t count = 0;
  HostCondition failure = HostCondition::None;
};

// Opens the plain file `path` with `access`; never creates or truncates. Only plain files are
// files here: a directory, device or pipe of that name refuses as a directory does
// (AccessDenied), and the open never waits for the other end of a pipe. With `lock`, the open
// also takes the file's lock and holds it until the handle is closed: a lock of the open file
// itself, so that two opens exclude each other whether they are made by two processes or by one
// (a file system that keeps no locks leaves the file unlocked); the size is then the one the
// lock found. The open never waits for the lock: while another open holds it, `failure` is
// SharingViolation and `handle` stays open, for LockHostFile to try again or for CloseHostFile.
HostOpen OpenHostFile(const std::string& path, HostAccess access, bool lock = false);

// Tries again to take the lock of `handle`, a file that OpenHostFile with `lock` left open
// without it: as that open, the handle and the size under the lock, or SharingViolation with the
// handle still open while another open holds the lock, or -1 and the condition that refused it.
HostOpen LockHostFile(int handle);

// Creates the missing file `path` empty and closes it again; a file that appeared in the
// meantime keeps its contents. None, or the condition that refused the creation.
HostCondition CreateHostFile(const std::string& path);

// Reads up to `count` bytes at `offset`; fewer only at the end of the file or on a failure.
HostTransfer ReadHostBytes(int handle, std::uint64_t offset, std::uint8_t* into, std::size_t count);

// Writes `count` bytes at `offset`; fewer when the disk or a file-size limit takes no more, with
// the condition that stopped it.
HostTransfer WriteHostBytes(int handle, std::uint64_t offset, const std::uint8_t* from,
                            std::size_t count);

// Cuts or extends the open file to `size` bytes.
HostCondition CutHostFile(int handle, std::uint64_t size);

// Closes the handle; some file systems report lost writes only here.
HostCondition CloseHostFile(int handle);
