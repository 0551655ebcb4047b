#include "platform/host/host_errors.h"

#include <cerrno>

namespace {

using enum HostCondition;

struct ErrnoCondition {
  int hostErrno;
  HostCondition condition;
};

// Permission bits and immutable files refuse as EACCES or EPERM; a directory opened as a file
// refuses as EISDIR, a handle used against its access as EBADF. A busy executable and the lock
// errors are the host's sharing violations; ENOSPC is a directory without room on a creation and
// a full disk on a write.
constexpr ErrnoCondition kErrnoConditions[] = {
    {0, None},
    {ENOENT, FileMissing},
    {ENOTDIR, PathMissing},
    {ELOOP, PathMissing},
    {EACCES, AccessDenied},
    {EPERM, AccessDenied},
    {EISDIR, AccessDenied},
    {EBADF, AccessDenied},
    {ETXTBSY, SharingViolation},
    {EAGAIN, SharingViolation},
    {EDEADLK, SharingViolation},
    {ENOLCK, SharingViolation},
    {EMFILE, NoHandle},
    {ENFILE, NoHandle},
    {ENOSPC, NoRoom},
    {EDQUOT, NoRoom},
    {EFBIG, FileTooLarge},
    {EROFS, WriteProtected},
    {ENOMEDIUM, NotReady},
    {ENXIO, NoSuchDrive},
    {ENODEV, NoSuchDrive},
    {EMEDIUMTYPE, UnknownMedium},
    {ENAMETOOLONG, BadName},
    {EIO, DeviceFailure},
};

}  // namespace

HostCondition ConditionOfHostError(int hostErrno) {
  for (const ErrnoCondition& row : kErrnoConditions) {
    if (row.hostErrno == hostErrno) return row.condition;
  }
  return Other;
}

HostCondition ConditionOfOpenError(int hostErrno) {
  return hostErrno == EROFS ? AccessDenied : ConditionOfHostError(hostErrno);
}
