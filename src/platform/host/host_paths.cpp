/*
 * Turns DOS drive letters and PC names into host paths, and tells what a host path leads to. A
 * letter is looked up in a fixed table for its root, names are joined on with a slash, and the
 * finished path is examined through LocateHostPath, so that a path inside drive C: is reached by
 * its directory's handle. Making another directory drive C: also drops the remembered lookups,
 * which are kept by path.
 */
#include "platform/host/host_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <utility>

#include "platform/host/host_lookups.h"
#include "platform/host/host_start_directory.h"
#include "values/pc_characters.h"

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

void SetStartDirectory(const std::string& hostDir) {
  // Trailing slashes go, so that "/games//" is kept as "/games" while "/" stays: IsStartDirectory
  // compares this text exactly.
  std::string directory = hostDir;
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  MakeStartDirectory(directory);
  ForgetHostLookups();  // what was remembered under this path may be another directory's
  StartDirectoryWatches();
}

bool DriveExists(char drive) {
  return FindDrive(drive) != nullptr;
}

HostCondition DriveRoot(char drive, std::string_view& root) {
  const Drive* found = FindDrive(drive);
  if (found == nullptr) return HostCondition::NoSuchDrive;
  // Both refusals leave `root` as it was.
  if (found->kind == DriveKind::NoMedium) return HostCondition::NotReady;
  root = found->kind == DriveKind::StartDirectory ? std::string_view(StartDirectoryPath()) : "/";
  return HostCondition::None;
}

std::string JoinHostPath(const std::string& directory, std::string_view name) {
  std::string path;
  path.reserve(directory.size() + 1 + name.size());
  path = directory;
  AppendHostName(path, name);
  return path;
}

void AppendHostName(std::string& path, std::string_view name) {
  // `path` must not be empty, since back() reads its last character; "/" and "usr" give "/usr",
  // with no second slash.
  if (path.back() != '/') path += '/';
  path += name;
}

HostEntryKind KindOfHostEntry(const std::string& path) {
  HostLocation at = LocateHostPath(path);
  struct stat status;
  if (RetryInterrupted([&] { return fstatat(at.directory, at.path, &status, 0); }) == 0) {
    return S_ISREG(status.st_mode)   ? HostEntryKind::File
           : S_ISDIR(status.st_mode) ? HostEntryKind::Directory
                                     : HostEntryKind::Other;
  }
  if (errno == ENOENT || errno == ELOOP) {
    // A link whose target is missing, or that leads round in a circle, is there but leads
    // nowhere.
    return RetryInterrupted(
               [&] { return fstatat(at.directory, at.path, &status, AT_SYMLINK_NOFOLLOW); }) == 0
               ? HostEntryKind::DanglingLink
               : HostEntryKind::Missing;
  }
  // errno is still that of the first fstatat: the second one runs only in the branch above, which
  // returns.
  return errno == ENOTDIR ? HostEntryKind::Missing : HostEntryKind::Unreachable;
}

std::string HostNameFromPc(std::string_view pcName) {
  std::string out;
  out.reserve(pcName.size());
  for (char c : pcName) {
    auto byte = static_cast<unsigned char>(c);
    // Byte 0x82 (é) becomes the two bytes C3 A9, so `out` may outgrow its reserve.
    AppendUtf8(out, byte < 0x80 ? byte : PcCharacter(byte));
  }
  return out;
}

std::optional<std::string> PcNameFromHost(std::string_view hostName) {
  std::string out;
  for (std::size_t at = 0; at < hostName.size();) {
    if (static_cast<unsigned char>(hostName[at]) < 0x80) {
      out += hostName[at++];
      continue;
    }
    // TakeUtf8 moves `at` past what it read; nothing else here does.
    int code = PcCodeOfCharacter(TakeUtf8(hostName, at));
    // Negative codes and ASCII ones alike refuse the whole name, as a non-ASCII character must not
    // pass for an ASCII byte.
    if (code < 0x80) return std::nullopt;
    out += static_cast<char>(code);
  }
  return out;
}
