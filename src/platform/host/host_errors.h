// What the host's refusals of file operations stand for: each host error value is one of the
// conditions that a run's error numbers tell apart (files/channel_errors.h gives the numbers).
#pragma once

#include <cerrno>

// The conditions that the error numbers tell apart.
enum class HostCondition {
  None,              // the call did what was asked
  FileMissing,       // the file does not exist
  PathMissing,       // a directory on the path does not exist
  SharingViolation,  // access denied because another user or lock holds the file
  AccessDenied,      // access denied any other way (read-only file, a directory of that name)
  NoHandle,          // no file handle free
  NoRoom,            // no room left: for another directory entry, or for the bytes written
  FileTooLarge,      // the bytes written would pass a file-size limit
  WriteProtected,    // the medium is write-protected
  NotReady,          // no medium in the drive
  NoSuchDrive,       // no such drive unit
  UnknownMedium,     // a medium the drive does not recognise
  BadName,           // a name the host cannot take
  DeviceFailure,     // the drive failed to read or write
  Other,
};

// The condition that the host error value `hostErrno` (an errno) stands for; None for 0, Other
// for a value the table does not know.
HostCondition ConditionOfHostError(int hostErrno);

// The condition of an open or a creation refused with `hostErrno`. A read-only file system
// refuses as a read-only file does (AccessDenied), so that a file on a read-only mount, a disc or
// a read-only share can still be opened for reading where reading is all that is needed.
HostCondition ConditionOfOpenError(int hostErrno);

// Makes the host call `call` again for as long as a signal breaks it off (EINTR), and gives its
// last result. Not for close, which has closed the handle even when it reports EINTR.
template <typename Call>
auto RetryInterrupted(Call call) {
  auto result = call();
  while (result < 0 && errno == EINTR) result = call();
  return result;
}
