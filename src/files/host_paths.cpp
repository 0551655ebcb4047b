#include "files/host_paths.h"

#include <algorithm>
#include <iterator>

namespace {

enum class DriveKind { NoMedium, StartDirectory, HostRoot };

struct Drive {
  char letter;
  DriveKind kind;
};

// Two floppy drives that are always empty, the starting directory as the hard disk, and the
// host's root as a last drive, through which every host directory can be named.
constexpr Drive kDrives[] = {
    {'A', DriveKind::NoMedium},
    {'B', DriveKind::NoMedium},
    {'C', DriveKind::StartDirectory},
    {'Z', DriveKind::HostRoot},
};

const Drive* FindDrive(char letter) {
  auto found = std::find_if(std::begin(kDrives), std::end(kDrives),
                            [letter](const Drive& drive) { return drive.letter == letter; });
  return found == std::end(kDrives) ? nullptr : found;
}

}  // namespace

bool DriveExists(char drive) {
  return FindDrive(drive) != nullptr;
}
