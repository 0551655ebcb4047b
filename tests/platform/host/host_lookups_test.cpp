#include "platform/host/host_lookups.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "support/test_support.h"

namespace {

using Names = std::vector<std::string>;

Names Sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

// The names a lookup found, sorted; a failed lookup fails the test.
Names Lookup(const std::string& directory, char first, LookupFaults* faults = nullptr) {
  HostEntries read;
  const HostEntries& entries = HostEntriesLike(directory, first, read, faults);
  EXPECT_EQ(entries.failure, HostCondition::None) << directory;
  return Sorted(entries.names);
}

}  // namespace

TEST(HostLookups, EntriesLikeAFirstCharacter) {
  TempTree tree;
  for (const char* name : {"master", "MASTER.X", "Mx", "other", "émile", "日本"}) {
    WriteHostFile(tree.Path(name), "");
  }
  EXPECT_EQ(Lookup(tree.root, 'M'), (Names{"MASTER.X", "Mx", "master"}));
  EXPECT_EQ(Lookup(tree.root, 'm'), (Names{"MASTER.X", "Mx", "master"}));
  EXPECT_EQ(Lookup(tree.root, '\x82'), (Names{"émile", "日本"}));
  EXPECT_TRUE(Lookup(tree.Path("nosuch"), 'M').empty());
}

// A directory too big for one read of its entries: a read that fails, the first or a later one,
// fails the lookup and leaves nothing of what came before it behind; a read broken off by a
// signal, or that would have to wait, is made again and the lookup has every name.
TEST(HostLookups, AFailedReadOfTheDirectoryIsNeverTheAnswer) {
  TempTree tree;
  std::string data = tree.Path("data");
  MakeHostDirectory(data);
  Names all;
  for (int i = 0; i < 2000; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "d%04d-a-name-long-enough-for-many-reads", i);
    WriteHostFile(data + "/" + name, "");
    all.push_back(name);
  }
  all = Sorted(all);
  struct Case {
    std::deque<int> reads;
    HostCondition failure;
  };
  const Case cases[] = {
      {{EIO}, HostCondition::DeviceFailure},     {{0, EIO}, HostCondition::DeviceFailure},
      {{0, 0, ENOMEM}, HostCondition::Other},    {{EINTR}, HostCondition::None},
      {{0, EINTR, EAGAIN}, HostCondition::None},
  };
  for (const Case& c : cases) {
    LookupFaults faults{c.reads, 0};
    HostEntries read;
    const HostEntries& entries = HostEntriesLike(data, 'D', read, &faults);
    EXPECT_EQ(entries.failure, c.failure) << c.reads.size();
    if (c.failure == HostCondition::None) {
      EXPECT_EQ(Sorted(entries.names), all);
    }
    EXPECT_TRUE(faults.reads.empty());
    EXPECT_EQ(Lookup(data, 'D'), all) << c.reads.size();
    // Moved away and back, the directory is read afresh by the next case.
    ASSERT_EQ(std::rename(data.c_str(), tree.Path("moved").c_str()), 0);
    ASSERT_EQ(std::rename(tree.Path("moved").c_str(), data.c_str()), 0);
  }
}

// Every directory counts as settled here and no watch can be had, as when the host's watches are
// used up: each lookup from the second on (the first takes no watch) is remembered by the
// directory's times, which are moved on by hand after each change, as a clock in coarse steps
// might not. A remembered lookup makes no read: the read fault given to it stays untaken.
TEST(HostLookups, WithoutAWatchLookupsAreRememberedWhileTheTimesStay) {
  TempTree tree;
  SetLookupSettledAge(-std::chrono::hours(1));
  LookupFaults noWatch{{}, ENOSPC};
  WriteHostFile(tree.Path("dte.fle"), "x");
  int step = 0;
  auto changed = [&] {
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000 + ++step, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, tree.root.c_str(), times, 0), 0);
  };
  EXPECT_EQ(Lookup(tree.root, 'D', &noWatch), Names{"dte.fle"});
  EXPECT_EQ(Lookup(tree.root, 'D', &noWatch), Names{"dte.fle"});
  noWatch.reads = {EIO};
  EXPECT_EQ(Lookup(tree.root, 'D', &noWatch), Names{"dte.fle"});  // remembered
  EXPECT_EQ(noWatch.reads.size(), 1u);
  noWatch.reads.clear();
  WriteHostFile(tree.Path("DTE.FLE"), "y");
  changed();
  EXPECT_EQ(Lookup(tree.root, 'D', &noWatch), (Names{"DTE.FLE", "dte.fle"}));
  std::remove(tree.Path("DTE.FLE").c_str());
  std::rename(tree.Path("dte.fle").c_str(), tree.Path("dte.flex").c_str());
  changed();
  EXPECT_EQ(Lookup(tree.root, 'D', &noWatch), Names{"dte.flex"});
  std::remove(tree.Path("dte.flex").c_str());
  changed();
  EXPECT_EQ(Lookup(tree.root, 'D', &noWatch), Names{});
  SetLookupSettledAge(kLookupSettledAge);
}

// The directory's times are left as they are (as within one step of a coarse clock) and its
// lookups are remembered at once: the watch on the directory alone tells of each change.
TEST(HostLookups, WatchedLookupsSeeChangesWithinOneTickOfTheClock) {
  TempTree tree;
  std::string sub = tree.Path("sub");
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  WriteHostFile(sub + "/dte.fle", "x");
  struct timespec frozen[2] = {{0, UTIME_OMIT}, {1000000, 0}};
  auto freeze = [&] { ASSERT_EQ(utimensat(AT_FDCWD, sub.c_str(), frozen, 0), 0); };
  freeze();
  EXPECT_EQ(Lookup(sub, 'D'), Names{"dte.fle"});
  struct Step {
    std::function<void()> change;
    Names expected;
  };
  const Step steps[] = {
      {[&] { WriteHostFile(sub + "/DTE.FLE", "y"); }, {"DTE.FLE", "dte.fle"}},
      {[&] { WriteHostFile(sub + "/other", "z"); }, {"DTE.FLE", "dte.fle"}},
      {[&] { std::rename((sub + "/dte.fle").c_str(), (sub + "/dte.old").c_str()); },
       {"DTE.FLE", "dte.old"}},
      {[&] { std::remove((sub + "/DTE.FLE").c_str()); }, {"dte.old"}},
      {[&] { std::rename((sub + "/dte.old").c_str(), tree.Path("dte.old").c_str()); }, {}},
      // The directory moved away and another made in its place: the new one's names.
      {[&] {
         std::rename(sub.c_str(), tree.Path("gone").c_str());
         ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
         WriteHostFile(sub + "/data", "");
       },
       {"data"}},
  };
  for (const Step& step : steps) {
    step.change();
    freeze();
    EXPECT_EQ(Lookup(sub, 'D'), step.expected);
  }
}

// A remembered lookup learns of the changes other processes make too, however many lookups in
// between find nothing changed: each change of another process is there for the next lookup.
TEST(HostLookups, WatchedLookupsSeeWhatOtherProcessesChange) {
  TempTree tree;
  std::string sub = tree.Path("sub");
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  EXPECT_EQ(Lookup(sub, 'D'), Names{});
  auto inAnotherProcess = [](const std::function<void()>& change) {
    pid_t pid = fork();
    if (pid == 0) {
      change();
      _exit(0);
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_EQ(status, 0);
  };
  for (int unchanged = 0; unchanged < 3; ++unchanged) EXPECT_EQ(Lookup(sub, 'D'), Names{});
  inAnotherProcess([&] { WriteHostFile(sub + "/DTE.FLE", "x"); });
  EXPECT_EQ(Lookup(sub, 'D'), Names{"DTE.FLE"});
  for (int unchanged = 0; unchanged < 3; ++unchanged) {
    EXPECT_EQ(Lookup(sub, 'D'), Names{"DTE.FLE"});
  }
  inAnotherProcess([&] { std::rename((sub + "/DTE.FLE").c_str(), (sub + "/dte.fle").c_str()); });
  EXPECT_EQ(Lookup(sub, 'D'), Names{"dte.fle"});
}

// The path of a watched directory comes to name another one, which sends its watch no event: its
// parent renamed and the path made anew, or a directory mounted over it. The lookup answers for
// the directory the path names now, and again for the first once the mount is gone.
TEST(HostLookups, ALookupAnswersForTheDirectoryThePathNamesNow) {
  TempTree tree;
  std::string sub = tree.Path("parent/sub");
  MakeHostDirectory(sub);
  WriteHostFile(sub + "/dte.fle", "");
  EXPECT_EQ(Lookup(sub, 'D'), Names{"dte.fle"});
  ASSERT_EQ(std::rename(tree.Path("parent").c_str(), tree.Path("moved").c_str()), 0);
  MakeHostDirectory(sub);
  WriteHostFile(sub + "/DTE.FLE", "");
  EXPECT_EQ(Lookup(sub, 'D'), Names{"DTE.FLE"});
  MakeHostDirectory(tree.Path("other"));
  WriteHostFile(tree.Path("other/data"), "");
  if (mount(tree.Path("other").c_str(), sub.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "no privilege to mount a directory over another: " << strerror(errno);
  }
  Names mountedNames = Lookup(sub, 'D');
  umount2(sub.c_str(), MNT_DETACH);
  EXPECT_EQ(mountedNames, Names{"data"});
  EXPECT_EQ(Lookup(sub, 'D'), Names{"DTE.FLE"});
}

namespace {

// The watches the run's watch descriptor holds, as the kernel lists them.
int WatchesHeld() {
  for (const auto& link : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(link.path(), error) != "anon_inode:inotify") continue;
    std::string info = ReadHostFile("/proc/self/fdinfo/" + link.path().filename().string());
    int watches = 0;
    for (std::size_t at = info.find("inotify wd:"); at != std::string::npos;
         at = info.find("inotify wd:", at + 1)) {
      ++watches;
    }
    return watches;
  }
  return -1;
}

}  // namespace

// A directory looked up once is not watched: a watch makes the run's end wait for the kernel. The
// second lookup watches it, and later ones read nothing.
TEST(HostLookups, ADirectoryIsWatchedFromItsSecondLookup) {
  TempTree tree;
  ForgetHostLookups();
  StartDirectoryWatches();
  ASSERT_EQ(WatchesHeld(), 0) << "no watch descriptor, or watches left by another test";
  WriteHostFile(tree.Path("dte.fle"), "x");
  EXPECT_EQ(Lookup(tree.root, 'D'), Names{"dte.fle"});
  EXPECT_EQ(WatchesHeld(), 0);
  EXPECT_EQ(Lookup(tree.root, 'D'), Names{"dte.fle"});
  EXPECT_EQ(WatchesHeld(), 1);
  LookupFaults failing{{EIO}, 0};
  EXPECT_EQ(Lookup(tree.root, 'D', &failing), Names{"dte.fle"});  // remembered: no read
  EXPECT_EQ(failing.reads.size(), 1u);
  ForgetHostLookups();
  EXPECT_EQ(WatchesHeld(), 0);
}
