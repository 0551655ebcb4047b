// What the host's refusals of file operations mean for a run: each host error value stands for
// one condition, and each condition gives an error number by what was being done.
#pragma once

#include "files/channels.h"

// The conditions that the error numbers tell apart.
enum class HostCondition {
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

// The condition that the host error value `hostErrno` (an errno) stands for; Other for a value
// the table does not know.
HostCondition ConditionOfHostError(int hostErrno);

// The error number of an open in `mode` refused under `condition`. A missing file gives 53; in
// the modes that create a missing file, that is what happens once its creation and the open
// after it have still found no file.
int OpenFailureError(HostCondition condition, OpenMode mode);

// The error number of a failed creation of a missing file for `mode` (write, append or record).
int CreateFailureError(HostCondition condition, OpenMode mode);

// The error number of a read, write, positioning or close refused under `condition`.
int TransferFailureError(HostCondition condition);
