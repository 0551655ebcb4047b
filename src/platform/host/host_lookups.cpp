#include "platform/host/host_lookups.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <string_view>
#include <utility>

#include "platform/host/host_start_directory.h"

namespace {

// A cheap test that lets most entries of a directory be passed over without converting their
// names: the first character must agree but for letter case.
bool MayMatch(std::string_view hostName, char first) {
  auto byte = static_cast<unsigned char>(hostName.front());
  auto wanted = static_cast<unsigned char>(first);
  if (wanted >= 0x80) return byte >= 0x80;
  return (byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte) == wanted;
}

// Upper-half first characters share one key, as MayMatch lets them all through.
char LookupKey(char first) {
  return static_cast<unsigned char>(first) >= 0x80 ? '\x80' : first;
}

// What tells one state of a directory from another: which directory it is, and the times that
// every added, removed or renamed entry sets anew.
struct DirectoryStamp {
  dev_t device;
  ino_t inode;
  timespec modified;
  timespec changed;
};

DirectoryStamp StampOf(const struct stat& status) {
  return {status.st_dev, status.st_ino, status.st_mtim, status.st_ctim};
}

bool SameDirectory(const DirectoryStamp& a, const DirectoryStamp& b) {
  return a.device == b.device && a.inode == b.inode;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool SameStamp(const DirectoryStamp& a, const DirectoryStamp& b) {
  return SameDirectory(a, b) && SameTime(a.modified, b.modified) && SameTime(a.changed, b.changed);
}

struct RememberedLookup {
  std::string directory;
  char key;
  DirectoryStamp stamp;  // the directory's identity; its times count where it is not watched
  int watch = -1;        // the directory's watch, whose events keep the names up to date
  HostEntries entries;   // the names, and what the caller made of them, or none
};

// The log is opened afresh for every entry shown; a handful of lookups covers every name a run
// opens.
constexpr std::size_t kRememberedLookups = 8;
std::vector<RememberedLookup> gRememberedLookups;
// The lookups read once and not watched: a directory's watch is taken at its second read, since
// a watch costs the run's end a wait for the kernel (milliseconds) and most directories of a run
// are looked up once.
struct ReadOnce {
  std::string directory;
  char key;
};
std::vector<ReadOnce> gReadOnce;
std::chrono::nanoseconds gSettledAge = kLookupSettledAge;
bool gRemembering = true;  // false: every lookup reads the directory afresh, and nothing is watched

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
// Set by the watches' signal when the kernel has queued an event for them, cleared before each
// read of the queue; set at first, so that the first lookup reads it.
volatile std::sig_atomic_t gWatchEventsCame = 1;
bool gWatchesSignal = false;  // the watches signal their events; else the queue is read each time

void OnWatchEvents(int) {
  gWatchEventsCame = 1;
}

// The watches' descriptor sends the run SIGURG whenever the kernel queues an event for it (a
// signal nothing else in the program uses, and one that is ignored where it is not caught;
// restarting what it interrupts), so that a lookup in a directory that has not changed needs no
// call to learn so. False where the host does not do that.
bool SignalWatchEvents(int watches) {
  struct sigaction action {};
  action.sa_handler = OnWatchEvents;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return sigaction(SIGURG, &action, nullptr) == 0 && fcntl(watches, F_SETOWN, getpid()) == 0 &&
         fcntl(watches, F_SETSIG, SIGURG) == 0 &&
         fcntl(watches, F_SETFL, O_NONBLOCK | O_ASYNC) == 0;
}

int DirectoryWatches() {
  static const int watches = [] {
    int made = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    gWatchesSignal = made >= 0 && SignalWatchEvents(made);
    return made;
  }();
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
    std::erase(lookup.entries.names, name);
    if (added) lookup.entries.names.push_back(name);
    lookup.entries.converted.clear();
  }
}

// Reads every event that has come since the last look: no call when the watches' signal has not
// come since, one when nothing has come otherwise.
void TakeDirectoryEvents() {
  if (gWatchesSignal && gWatchEventsCame == 0) return;
  gWatchEventsCame = 0;  // before the read: an event queued after it signals again
  alignas(inotify_event) char events[8192];
  for (;;) {
    ssize_t got = read(DirectoryWatches(), events, sizeof events);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      TakeDirectoryEvent(*event);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    if (got < static_cast<ssize_t>(sizeof events - sizeof(inotify_event) - NAME_MAX - 1)) return;
  }
}

// A watch that no remembered lookup uses any more is given back, so that a run whose
// directories change identity does not use up the host's watches.
void DropUnusedWatch(int watch) {
  if (watch < 0) return;
  if (std::none_of(gRememberedLookups.begin(), gRememberedLookups.end(),
                   [&](const RememberedLookup& old) { return old.watch == watch; })) {
    inotify_rm_watch(DirectoryWatches(), watch);
  }
}

void Remember(RememberedLookup lookup) {
  std::vector<int> dropped;
  std::erase_if(gRememberedLookups, [&](const RememberedLookup& old) {
    bool replaced = old.directory == lookup.directory && old.key == lookup.key;
    if (replaced) dropped.push_back(old.watch);
    return replaced;
  });
  if (gRememberedLookups.size() == kRememberedLookups) {
    dropped.push_back(gRememberedLookups.front().watch);
    gRememberedLookups.erase(gRememberedLookups.begin());
  }
  gRememberedLookups.push_back(std::move(lookup));
  for (int watch : dropped) DropUnusedWatch(watch);
}

// The remembered lookup that still answers for the directory `directory` names now: a watched one
// while the path names the same directory, one without a watch while its times are the same too.
// A mount over the path, or a directory made anew where another was moved away (its parent
// renamed, say), sends no event to the old directory's watch: the path is looked at each time,
// but for drive C:'s own directory, which is reached through its handle.
const RememberedLookup* StillRemembered(const std::string& directory, char key) {
  auto found = std::find_if(
      gRememberedLookups.begin(), gRememberedLookups.end(),
      [&](const RememberedLookup& old) { return old.key == key && old.directory == directory; });
  if (found == gRememberedLookups.end()) return nullptr;
  // Drive C: is reached through the handle of its directory: the same directory every time.
  if (found->watch >= 0 && IsStartDirectory(directory)) return &*found;
  HostLocation at = LocateHostPath(directory);
  struct stat status;
  if (RetryInterrupted([&] { return fstatat(at.directory, at.path, &status, 0); }) != 0) {
    return nullptr;
  }
  DirectoryStamp stamp = StampOf(status);
  bool answers =
      found->watch >= 0 ? SameDirectory(found->stamp, stamp) : SameStamp(found->stamp, stamp);
  return answers ? &*found : nullptr;
}

// The next read of the open directory `handle`'s entries: the fault a test gave for it, or the
// host's read.
ssize_t ReadEntries(int handle, char* buffer, std::size_t size, LookupFaults* faults) {
  if (faults != nullptr && !faults->reads.empty()) {
    int error = faults->reads.front();
    faults->reads.pop_front();
    if (error != 0) {
      errno = error;
      return -1;
    }
  }
  return getdents64(handle, buffer, size);
}

// The names in the open directory `handle` that may match `first`, read to its end, into
// `found`; a read that fails is the failure, what came before it counts for nothing.
void ScanEntries(int handle, char first, LookupFaults* faults, HostEntries& found) {
  alignas(dirent64) char buffer[32768];
  for (;;) {
    ssize_t got = ReadEntries(handle, buffer, sizeof buffer, faults);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // A directory removed while it is read has come to its end.
    if (got < 0 && errno != ENOENT) {
      found = {{}, ConditionOfHostError(errno)};
      return;
    }
    if (got <= 0) return;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      if (MayMatch(entry->d_name, first)) found.names.emplace_back(entry->d_name);
      at += entry->d_reclen;
    }
  }
}

// A watch of the open directory `handle`, taken through the handle itself, so that it is the
// watch of the directory that is read whatever its path names by then; -1 when none can be had.
int WatchDirectory(int handle, const LookupFaults* faults) {
  if (DirectoryWatches() < 0) return -1;
  if (faults != nullptr && faults->watch != 0) {
    errno = faults->watch;
    return -1;
  }
  std::string self = "/proc/self/fd/" + std::to_string(handle);
  return inotify_add_watch(DirectoryWatches(), self.c_str(), kWatchedChanges);
}

// Whether a refused open of a directory is the drive's failure rather than the directory's
// own state (missing, not listable, no handle free), which the open after the lookup reports.
bool IsDriveFailure(HostCondition condition) {
  return condition == HostCondition::DeviceFailure || condition == HostCondition::NotReady ||
         condition == HostCondition::UnknownMedium;
}

// Whether the lookup of `key` in `directory` is read for the first time, noting it if so.
bool FirstRead(const std::string& directory, char key) {
  auto same = [&](const ReadOnce& old) { return old.directory == directory && old.key == key; };
  if (std::any_of(gReadOnce.begin(), gReadOnce.end(), same)) return false;
  if (gReadOnce.size() == kRememberedLookups) gReadOnce.erase(gReadOnce.begin());
  gReadOnce.push_back({directory, key});
  return true;
}

// Reads the directory afresh into `found`, and remembers what it holds where that can be kept
// exact: with its watch, else with its settled times. A directory's first read takes no watch
// and remembers nothing, where watches can be had: the next lookup reads it again, watched.
void ReadDirectory(const std::string& directory, char first, LookupFaults* faults,
                   HostEntries& found) {
  found = {};
  // The clock is read first: times that are settled now are settled for every later change.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  HostLocation at = LocateHostPath(directory);
  int handle = RetryInterrupted([&] {
    return openat(at.directory, at.path, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  });
  if (handle < 0) {
    HostCondition condition = ConditionOfHostError(errno);
    if (IsDriveFailure(condition)) found.failure = condition;
    return;
  }
  struct stat status;
  if (RetryInterrupted([&] { return fstat(handle, &status); }) != 0) {
    found.failure = ConditionOfHostError(errno);
    close(handle);
    return;
  }
  bool remembering =
      gRemembering && !(DirectoryWatches() >= 0 && FirstRead(directory, LookupKey(first)));
  // The watch comes before the read, so that no change between the two goes unseen.
  int watch = remembering ? WatchDirectory(handle, faults) : -1;
  ScanEntries(handle, first, faults, found);
  close(handle);
  if (found.failure != HostCondition::None) {
    DropUnusedWatch(watch);
    return;
  }
  DirectoryStamp stamp = StampOf(status);
  if (remembering && (watch >= 0 || Settled(stamp, now))) {
    Remember({directory, LookupKey(first), stamp, watch, {found.names}});
  }
}

}  // namespace

void SetLookupSettledAge(std::chrono::nanoseconds age) {
  gSettledAge = age;
}

void RememberNoLookups() {
  ForgetHostLookups();
  gRemembering = false;
}

void StartDirectoryWatches() {
  DirectoryWatches();
}

void ForgetHostLookups() {
  gReadOnce.clear();
  std::vector<RememberedLookup> forgotten = std::exchange(gRememberedLookups, {});
  for (const RememberedLookup& lookup : forgotten) DropUnusedWatch(lookup.watch);
}

// What the directory holds is remembered, so that the same name in the same directory costs a
// read of the watches' events and a look at the directory's identity (or its times, where it is
// not watched) instead of a read of all its entries, however big the directory and however often
// others change it.
const HostEntries& HostEntriesLike(const std::string& directory, char first, HostEntries& read,
                                   LookupFaults* faults) {
  if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 'a' + 'A');
  if (gRemembering) {
    if (DirectoryWatches() >= 0) TakeDirectoryEvents();
    if (const RememberedLookup* lookup = StillRemembered(directory, LookupKey(first))) {
      return lookup->entries;
    }
  }
  ReadDirectory(directory, first, faults, read);
  return read;
}

void KeepConvertedNames(const std::string& directory, char first, const HostEntries& entries,
                        std::vector<std::string> converted) {
  if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 'a' + 'A');
  for (RememberedLookup& lookup : gRememberedLookups) {
    if (lookup.directory == directory && lookup.key == LookupKey(first) &&
        lookup.entries.names == entries.names && converted.size() == entries.names.size()) {
      lookup.entries.converted = std::move(converted);
      return;
    }
  }
}
