#include "files/channel_errors.h"

#include <cstddef>

namespace {

using enum HostCondition;

struct ConditionError {
  HostCondition condition;
  int error;
};

// Conditions of the drive or the medium give the same number whatever was being done.
constexpr ConditionError kDriveErrors[] = {
    {NotReady, 71},      {WriteProtected, 70}, {NoSuchDrive, 68},
    {UnknownMedium, 72}, {DeviceFailure, 57},  {BadName, 64},
};

// One number per mode, in the order of OpenMode: read, write, append, record.
struct ModeErrors {
  HostCondition condition;
  int byMode[4];
};

// The last row stands for every condition without a row of its own.
constexpr ModeErrors kOpenErrors[] = {
    {FileMissing, {53, 53, 53, 53}},
    {PathMissing, {76, 76, 76, 76}},
    {SharingViolation, {70, 70, 70, 70}},
    {AccessDenied, {75, 75, 75, 75}},
    {Other, {53, 67, 75, 75}},
};

// Nothing is created for reading; its column is that of an open that finds no file. A missing
// directory can only show here when it went between the open and the creation.
constexpr ModeErrors kCreateErrors[] = {
    {NoRoom, {53, 67, 67, 67}},           {AccessDenied, {53, 75, 75, 75}},
    {SharingViolation, {53, 75, 75, 75}}, {FileMissing, {53, 76, 76, 76}},
    {PathMissing, {53, 76, 76, 76}},      {Other, {53, 67, 75, 75}},
};

constexpr ConditionError kTransferErrors[] = {
    {SharingViolation, 70}, {AccessDenied, 75}, {NoRoom, 61}, {FileTooLarge, 61}, {Other, 57},
};

// The number from the drive conditions, else from `table` (its last row for an unlisted
// condition).
template <typename Row, std::size_t N, typename Pick>
int Lookup(const Row (&table)[N], HostCondition condition, Pick pick) {
  for (const ConditionError& row : kDriveErrors) {
    if (row.condition == condition) return row.error;
  }
  for (const Row& row : table) {
    if (row.condition == condition) return pick(row);
  }
  return pick(table[N - 1]);
}

int ModeColumn(const ModeErrors& row, OpenMode mode) {
  return row.byMode[static_cast<int>(mode)];
}

}  // namespace

int OpenFailureError(HostCondition condition, OpenMode mode) {
  return Lookup(kOpenErrors, condition,
                [mode](const ModeErrors& row) { return ModeColumn(row, mode); });
}

int CreateFailureError(HostCondition condition, OpenMode mode) {
  return Lookup(kCreateErrors, condition,
                [mode](const ModeErrors& row) { return ModeColumn(row, mode); });
}

int TransferFailureError(HostCondition condition) {
  return Lookup(kTransferErrors, condition, [](const ConditionError& row) { return row.error; });
}
