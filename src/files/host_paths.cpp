#include "files/host_paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>
#include <vector>

#include "errors/error_numbers.h"
#include "errors/error_stop.h"
#include "files/dos_names.h"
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

std::string& StartDirectory() {
  static std::string directory;
  if (directory.empty()) {
    std::vector<char> buffer(4096);
    directory = getcwd(buffer.data(), buffer.size()) != nullptr ? buffer.data() : ".";
  }
  return directory;
}

const Drive* FindDrive(char letter) {
  auto found = std::find_if(std::begin(kDrives), std::end(kDrives),
                            [letter](const Drive& drive) { return drive.letter == letter; });
  return found == std::end(kDrives) ? nullptr : found;
}

std::string CaseChanged(std::string_view text, char from, char to) {
  std::string out(text);
  for (char& c : out) {
    if (c >= from && c < from + 26) c = static_cast<char>(c - from + to);
  }
  return out;
}

std::string JoinHostPath(const std::string& directory, const std::string& name) {
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

bool IsHostDirectory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A cheap test that lets most entries of a directory be passed over without converting their
// names: the first character must agree but for letter case.
bool MayMatch(std::string_view hostName, std::string_view component) {
  auto first = static_cast<unsigned char>(hostName.front());
  auto wanted = static_cast<unsigned char>(component.front());
  if (wanted >= 0x80) return first >= 0x80;
  return (first >= 'a' && first <= 'z' ? first - 'a' + 'A' : first) == wanted;
}

// The name of the entry of host directory `directory` that `component` names, or nothing.
// When the directory cannot be read, nothing is found and the caller's plain spelling is tried.
std::optional<std::string> ScanHostDirectory(const std::string& directory,
                                             std::string_view component) {
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return std::nullopt;
  std::optional<std::string> best;
  bool bestDiffersInCaseOnly = false;
  while (const dirent* entry = readdir(stream)) {
    std::string_view name = entry->d_name;
    if (!MayMatch(name, component)) continue;
    std::optional<std::string> pcName = PcNameFromHost(name);
    if (!pcName || CanonicalComponent(*pcName) != component) continue;
    bool differsInCaseOnly = CaseChanged(*pcName, 'a', 'A') == component;
    if (best && (differsInCaseOnly < bestDiffersInCaseOnly ||
                 (differsInCaseOnly == bestDiffersInCaseOnly && name >= *best))) {
      continue;
    }
    best = std::string(name);
    bestDiffersInCaseOnly = differsInCaseOnly;
  }
  closedir(stream);
  return best;
}

// What tells one state of a directory from another: which directory it is, and the times that
// every added, removed or renamed entry sets anew.
struct DirectoryStamp {
  dev_t device;
  ino_t inode;
  timespec modified;
  timespec changed;
};

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool SameStamp(const DirectoryStamp& a, const DirectoryStamp& b) {
  return a.device == b.device && a.inode == b.inode && SameTime(a.modified, b.modified) &&
         SameTime(a.changed, b.changed);
}

struct RememberedLookup {
  std::string directory;
  std::string component;
  DirectoryStamp stamp;
  std::optional<std::string> entry;
};

// The log is opened afresh for every entry shown; a handful of lookups covers every name a run
// opens.
constexpr std::size_t kRememberedLookups = 8;
std::vector<RememberedLookup> gRememberedLookups;
std::chrono::nanoseconds gSettledAge = kLookupSettledAge;

std::chrono::nanoseconds SinceEpoch(const timespec& time) {
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

// Times are settled when they lie far enough before `now` that any later change of the directory
// must stamp other times, even on a file system that stamps in steps of seconds from a clock
// that lags.
bool Settled(const DirectoryStamp& stamp, const timespec& now) {
  auto latest = SinceEpoch(now) - gSettledAge;
  return SinceEpoch(stamp.modified) < latest && SinceEpoch(stamp.changed) < latest;
}

void Remember(RememberedLookup lookup) {
  std::erase_if(gRememberedLookups, [&](const RememberedLookup& old) {
    return old.directory == lookup.directory && old.component == lookup.component;
  });
  if (gRememberedLookups.size() == kRememberedLookups) {
    gRememberedLookups.erase(gRememberedLookups.begin());
  }
  gRememberedLookups.push_back(std::move(lookup));
}

// ScanHostDirectory, but what it found is remembered while the directory stays as it was, so
// that the same name in the same directory costs one look at the directory's times instead of a
// read of all its entries. Only settled times are trusted: a change made within the step of a
// coarse clock could leave the times of a young directory as they were.
std::optional<std::string> FindHostEntry(const std::string& directory, std::string_view component) {
  // The clock is read first: times that are settled now are settled for every later change.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  struct stat status;
  if (stat(directory.c_str(), &status) != 0) return ScanHostDirectory(directory, component);
  DirectoryStamp stamp = {status.st_dev, status.st_ino, status.st_mtim, status.st_ctim};
  for (const RememberedLookup& lookup : gRememberedLookups) {
    if (lookup.directory == directory && lookup.component == component &&
        SameStamp(lookup.stamp, stamp)) {
      return lookup.entry;
    }
  }
  std::optional<std::string> entry = ScanHostDirectory(directory, component);
  if (Settled(stamp, now)) Remember({directory, std::string(component), stamp, entry});
  return entry;
}

}  // namespace

void SetLookupSettledAge(std::chrono::nanoseconds age) {
  gSettledAge = age;
}

void SetStartDirectory(const std::string& hostDir) {
  std::string directory = hostDir;
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  StartDirectory() = directory;
}

bool DriveExists(char drive) {
  return FindDrive(drive) != nullptr;
}

std::string MapToHostPath(const std::string& resolvedName) {
  const Drive* drive = resolvedName.empty() ? nullptr : FindDrive(resolvedName[0]);
  if (drive == nullptr) RaiseError(kDeviceUnavailable);
  if (drive->kind == DriveKind::NoMedium) RaiseError(kDiskNotReady);
  std::string host = drive->kind == DriveKind::StartDirectory ? StartDirectory() : "/";

  // The resolved name is "X:\" followed by its components, each but the first led by "\".
  std::string_view rest =
      std::string_view(resolvedName).substr(std::min<std::size_t>(3, resolvedName.size()));
  while (!rest.empty()) {
    std::size_t end = std::min(rest.find('\\'), rest.size());
    std::string_view component = rest.substr(0, end);
    bool last = end == rest.size();
    rest.remove_prefix(last ? end : end + 1);
    std::optional<std::string> entry = FindHostEntry(host, component);
    host = JoinHostPath(host, entry ? *entry : HostNameFromPc(CaseChanged(component, 'A', 'a')));
    if (!last && !IsHostDirectory(host)) RaiseError(kPathNotFound);
  }
  return host;
}

std::string HostNameFromPc(std::string_view pcName) {
  std::string out;
  out.reserve(pcName.size());
  for (char c : pcName) {
    auto byte = static_cast<unsigned char>(c);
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
    int code = PcCodeOfCharacter(TakeUtf8(hostName, at));
    if (code < 0x80) return std::nullopt;
    out += static_cast<char>(code);
  }
  return out;
}
