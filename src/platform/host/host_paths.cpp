#include "platform/host/host_paths.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <utility>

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

// A cheap test that lets most entries of a directory be passed over without converting their
// names: the first character must agree but for letter case.
bool MayMatch(std::string_view hostName, char first) {
  auto byte = static_cast<unsigned char>(hostName.front());
  auto wanted = static_cast<unsigned char>(first);
  if (wanted >= 0x80) return byte >= 0x80;
  return (byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte) == wanted;
}

std::vector<std::string> ScanHostDirectory(const std::string& directory, char first) {
  std::vector<std::string> names;
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return names;
  while (const dirent* entry = readdir(stream)) {
    if (MayMatch(entry->d_name, first)) names.emplace_back(entry->d_name);
  }
  closedir(stream);
  return names;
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

// Upper-half first characters share one key, as MayMatch lets them all through.
char LookupKey(char first) {
  return static_cast<unsigned char>(first) >= 0x80 ? '\x80' : first;
}

struct RememberedLookup {
  std::string directory;
  char key;
  DirectoryStamp stamp;  // where the directory cannot be watched
  int watch = -1;        // the directory's watch, whose events keep `names` up to date
  std::vector<std::string> names;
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

// The run's watches on the directories it looked names up in: the kernel reports every entry
// added, removed or renamed there, however close together, so that a remembered lookup is
// brought up to date by the changes themselves instead of a look at the directory's times.
// -1 when the host offers no watches; the times are trusted then.
int DirectoryWatches() {
  static const int watches = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  return watches;
}

constexpr std::uint32_t kWatchedChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                          IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

void Forget(int watch) {
  std::erase_if(gRememberedLookups,
                [&](const RememberedLookup& old) { return old.watch == watch; });
}

// Brings the remembered lookups up to date with one event: a name added or removed in a watched
// directory, or the directory itself gone or moved, or events lost.
void TakeDirectoryEvent(const inotify_event& event) {
  if (event.mask & IN_Q_OVERFLOW) {
    std::erase_if(gRememberedLookups, [](const RememberedLookup& old) { return old.watch >= 0; });
    return;
  }
  if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
    Forget(event.wd);
    if (event.mask & IN_MOVE_SELF) inotify_rm_watch(DirectoryWatches(), event.wd);
    return;
  }
  if (event.len == 0) return;
  std::string name = event.name;
  bool added = event.mask & (IN_CREATE | IN_MOVED_TO);
  for (RememberedLookup& lookup : gRememberedLookups) {
    if (lookup.watch != event.wd || !MayMatch(name, lookup.key)) continue;
    // Each event is applied as it stands, in order: one that a scan has already seen changes
    // nothing, and the last one of a name leaves what the directory holds.
    std::erase(lookup.names, name);
    if (added) lookup.names.push_back(name);
  }
}

// Reads every event that has come since the last look: one call when nothing has.
void TakeDirectoryEvents() {
  alignas(inotify_event) char events[8192];
  for (;;) {
    ssize_t got = read(DirectoryWatches(), events, sizeof events);
    if (got <= 0) return;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      TakeDirectoryEvent(*event);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    if (got < static_cast<ssize_t>(sizeof events - sizeof(inotify_event) - NAME_MAX - 1)) return;
  }
}

void Remember(RememberedLookup lookup) {
  std::erase_if(gRememberedLookups, [&](const RememberedLookup& old) {
    return old.directory == lookup.directory && old.key == lookup.key;
  });
  if (gRememberedLookups.size() == kRememberedLookups) {
    gRememberedLookups.erase(gRememberedLookups.begin());
  }
  gRememberedLookups.push_back(std::move(lookup));
}

std::string CaseChanged(std::string_view text, char from, char to) {
  std::string out(text);
  for (char& c : out) {
    if (c >= from && c < from + 26) c = static_cast<char>(c - from + to);
  }
  return out;
}

}  // namespace

void SetLookupSettledAge(std::chrono::nanoseconds age) {
  gSettledAge = age;
}

void SetStartDirectory(const std::string& hostDir) {
  std::string directory = hostDir;
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  StartDirectory() = directory;
  DirectoryWatches();  // its descriptor is the run's from the start, like the standard ones
}

bool DriveExists(char drive) {
  return FindDrive(drive) != nullptr;
}

HostCondition DriveRoot(char drive, std::string& root) {
  const Drive* found = FindDrive(drive);
  if (found == nullptr) return HostCondition::NoSuchDrive;
  if (found->kind == DriveKind::NoMedium) return HostCondition::NotReady;
  root = found->kind == DriveKind::StartDirectory ? StartDirectory() : "/";
  return HostCondition::None;
}

std::string JoinHostPath(const std::string& directory, const std::string& name) {
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

namespace {

// What the directory holds is remembered and kept up to date by its watch, so that the same name
// in the same directory costs one read of the watches' events instead of a read of all its
// entries, however big the directory and however often others change it.
std::vector<std::string> WatchedEntriesLike(const std::string& directory, char first) {
  TakeDirectoryEvents();
  char key = LookupKey(first);
  for (const RememberedLookup& lookup : gRememberedLookups) {
    if (lookup.watch >= 0 && lookup.directory == directory && lookup.key == key) {
      return lookup.names;
    }
  }
  // The watch comes before the scan, so that no change between the two goes unseen.
  int watch = inotify_add_watch(DirectoryWatches(), directory.c_str(), kWatchedChanges);
  std::vector<std::string> names = ScanHostDirectory(directory, first);
  if (watch >= 0) Remember({directory, key, {}, watch, names});
  return names;
}

}  // namespace

// Without watches, what the directory holds is remembered while it stays as it was, so that the
// same name in the same directory costs one look at the directory's times instead of a read of
// all its entries. Only settled times are trusted then: a change made within the step of a coarse
// clock could leave the times of a young directory as they were.
std::vector<std::string> HostEntriesLike(const std::string& directory, char first) {
  first = CaseChanged(std::string(1, first), 'a', 'A')[0];
  if (DirectoryWatches() >= 0) return WatchedEntriesLike(directory, first);
  // The clock is read first: times that are settled now are settled for every later change.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  struct stat status;
  if (stat(directory.c_str(), &status) != 0) return ScanHostDirectory(directory, first);
  DirectoryStamp stamp = {status.st_dev, status.st_ino, status.st_mtim, status.st_ctim};
  char key = LookupKey(first);
  for (const RememberedLookup& lookup : gRememberedLookups) {
    if (lookup.watch < 0 && lookup.directory == directory && lookup.key == key &&
        SameStamp(lookup.stamp, stamp)) {
      return lookup.names;
    }
  }
  std::vector<std::string> names = ScanHostDirectory(directory, first);
  if (Settled(stamp, now)) Remember({directory, key, stamp, -1, names});
  return names;
}

HostEntryKind KindOfHostEntry(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) == 0) {
    return S_ISREG(status.st_mode)   ? HostEntryKind::File
           : S_ISDIR(status.st_mode) ? HostEntryKind::Directory
                                     : HostEntryKind::Other;
  }
  if (errno == ENOENT || errno == ELOOP) {
    // A link whose target is missing, or that leads round in a circle, is there but leads
    // nowhere.
    return lstat(path.c_str(), &status) == 0 ? HostEntryKind::DanglingLink : HostEntryKind::Missing;
  }
  return errno == ENOTDIR ? HostEntryKind::Missing : HostEntryKind::Unreachable;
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
