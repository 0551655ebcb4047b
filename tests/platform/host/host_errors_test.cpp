#include "files/channel_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// What one host error value gives: on an open in read, write, append and record mode; on the
// creation of a missing file in write, append and record mode; on a read or write.
struct HostErrorCase {
  int hostErrno;
  int open[4];
  int create[3];
  int transfer;
};

constexpr OpenMode kModes[] = {OpenMode::Read, OpenMode::Write, OpenMode::Append, OpenMode::Record};

}  // namespace

TEST(HostErrors, EachHostErrorGivesTheNumberOfItsCondition) {
  const HostErrorCase cases[] = {
      {ENOENT, {53, 53, 53, 53}, {76, 76, 76}, 57},
      {ENOTDIR, {76, 76, 76, 76}, {76, 76, 76}, 57},
      {EACCES, {75, 75, 75, 75}, {75, 75, 75}, 75},
      {EPERM, {75, 75, 75, 75}, {75, 75, 75}, 75},
      {EISDIR, {75, 75, 75, 75}, {75, 75, 75}, 75},
      {ETXTBSY, {70, 70, 70, 70}, {75, 75, 75}, 70},
      {EAGAIN, {70, 70, 70, 70}, {75, 75, 75}, 70},
      {EMFILE, {53, 67, 75, 75}, {67, 75, 75}, 57},
      {ENFILE, {53, 67, 75, 75}, {67, 75, 75}, 57},
      {ENOSPC, {53, 67, 75, 75}, {67, 67, 67}, 61},
      {EFBIG, {53, 67, 75, 75}, {67, 75, 75}, 61},
      {EROFS, {75, 75, 75, 75}, {75, 75, 75}, 70},  // opens: as a read-only file
      {EIO, {57, 57, 57, 57}, {57, 57, 57}, 57},
      {ENAMETOOLONG, {64, 64, 64, 64}, {64, 64, 64}, 64},
      {ENOMEDIUM, {71, 71, 71, 71}, {71, 71, 71}, 71},
      {EMEDIUMTYPE, {72, 72, 72, 72}, {72, 72, 72}, 72},
      {ENXIO, {68, 68, 68, 68}, {68, 68, 68}, 68},
      {EPROTO, {53, 67, 75, 75}, {67, 75, 75}, 57},  // a value the table does not know
  };
  for (const HostErrorCase& c : cases) {
    HostCondition condition = ConditionOfOpenError(c.hostErrno);
    for (int m = 0; m < 4; ++m) {
      EXPECT_EQ(OpenFailureError(condition, kModes[m]), c.open[m]) << c.hostErrno << " mode " << m;
    }
    for (int m = 1; m < 4; ++m) {
      EXPECT_EQ(CreateFailureError(condition, kModes[m]), c.create[m - 1])
          << c.hostErrno << " mode " << m;
    }
    EXPECT_EQ(TransferFailureError(ConditionOfHostError(c.hostErrno)), c.transfer) << c.hostErrno;
  }
}
