#include "platform/host/host_paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "support/test_support.h"

namespace {

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(HostPaths, Drives) {
  std::string root;
  EXPECT_EQ(DriveRoot('A', root), HostCondition::NotReady);
  EXPECT_EQ(DriveRoot('B', root), HostCondition::NotReady);
  EXPECT_EQ(DriveRoot('Q', root), HostCondition::NoSuchDrive);
  EXPECT_EQ(DriveRoot('Z', root), HostCondition::None);
  EXPECT_EQ(root, "/");
  SetStartDirectory("/some/where//");
  EXPECT_EQ(DriveRoot('C', root), HostCondition::None);
  EXPECT_EQ(root, "/some/where");
  EXPECT_TRUE(DriveExists('C'));
  EXPECT_FALSE(DriveExists('D'));
  EXPECT_EQ(JoinHostPath("/", "x"), "/x");
  EXPECT_EQ(JoinHostPath("/a", "x"), "/a/x");
}

TEST(HostPaths, UpperHalfBytesAreCodePage437Characters) {
  EXPECT_EQ(PcNameFromHost("café"), "caf\x82");
  EXPECT_EQ(PcNameFromHost("αß≡ ÿ"), "\xE0\xE1\xF0 \x98");
  EXPECT_EQ(PcNameFromHost("\xC2\xA0"), "\xFF");  // the no-break space
  EXPECT_EQ(PcNameFromHost("日本"), std::nullopt);
  EXPECT_EQ(PcNameFromHost("\xC3"), std::nullopt);          // cut short
  EXPECT_EQ(PcNameFromHost("\xE0\x83\xA9"), std::nullopt);  // overlong é
  EXPECT_EQ(PcNameFromHost("\xE9"), std::nullopt);          // Latin-1, not UTF-8
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    std::string pc(1, static_cast<char>(byte));
    EXPECT_EQ(PcNameFromHost(HostNameFromPc(pc)), pc) << byte;
  }
}

TEST(HostPaths, EntriesLikeAFirstCharacter) {
  TempTree tree;
  for (const char* name : {"master", "MASTER.X", "Mx", "other", "émile", "日本"}) {
    WriteHostFile(tree.Path(name), "");
  }
  EXPECT_EQ(Sorted(HostEntriesLike(tree.root, 'M')),
            (std::vector<std::string>{"MASTER.X", "Mx", "master"}));
  EXPECT_EQ(Sorted(HostEntriesLike(tree.root, 'm')),
            (std::vector<std::string>{"MASTER.X", "Mx", "master"}));
  EXPECT_EQ(Sorted(HostEntriesLike(tree.root, '\x82')),
            (std::vector<std::string>{"émile", "日本"}));
  EXPECT_TRUE(HostEntriesLike(tree.Path("nosuch"), 'M').empty());
}

TEST(HostPaths, KindsOfEntries) {
  TempTree tree;
  WriteHostFile(tree.Path("file"), "");
  MakeHostDirectory(tree.Path("dir"));
  ASSERT_EQ(mkfifo(tree.Path("pipe").c_str(), 0644), 0);
  ASSERT_EQ(symlink("file", tree.Path("tofile").c_str()), 0);
  ASSERT_EQ(symlink("dir", tree.Path("todir").c_str()), 0);
  ASSERT_EQ(symlink("nothing", tree.Path("dangling").c_str()), 0);
  ASSERT_EQ(symlink("loop", tree.Path("loop").c_str()), 0);
  struct Case {
    const char* name;
    HostEntryKind kind;
  };
  const Case cases[] = {
      {"file", HostEntryKind::File},          {"tofile", HostEntryKind::File},
      {"dir", HostEntryKind::Directory},      {"todir", HostEntryKind::Directory},
      {"pipe", HostEntryKind::Other},         {"dangling", HostEntryKind::DanglingLink},
      {"loop", HostEntryKind::DanglingLink},  {"missing", HostEntryKind::Missing},
      {"file/below", HostEntryKind::Missing}, {"missing/below", HostEntryKind::Missing},
  };
  for (const Case& c : cases) EXPECT_EQ(KindOfHostEntry(tree.Path(c.name)), c.kind) << c.name;
}

// Every directory counts as settled here, so each lookup is remembered, and the directory's
// modification time is moved on by hand after each change, as a clock in coarse steps might not.
TEST(HostPaths, RememberedLookupsFollowEveryChangeOfTheDirectory) {
  TempTree tree;
  SetLookupSettledAge(-std::chrono::hours(1));
  WriteHostFile(tree.Path("dte.fle"), "x");
  int step = 0;
  auto changed = [&] {
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000 + ++step, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, tree.root.c_str(), times, 0), 0);
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(HostEntriesLike(tree.root, 'D'), Names{"dte.fle"});
  EXPECT_EQ(HostEntriesLike(tree.root, 'D'), Names{"dte.fle"});  // remembered
  WriteHostFile(tree.Path("DTE.FLE"), "y");
  changed();
  EXPECT_EQ(Sorted(HostEntriesLike(tree.root, 'D')), (Names{"DTE.FLE", "dte.fle"}));
  std::remove(tree.Path("DTE.FLE").c_str());
  std::rename(tree.Path("dte.fle").c_str(), tree.Path("dte.flex").c_str());
  changed();
  EXPECT_EQ(HostEntriesLike(tree.root, 'D'), Names{"dte.flex"});
  std::remove(tree.Path("dte.flex").c_str());
  changed();
  EXPECT_EQ(HostEntriesLike(tree.root, 'D'), Names{});
  SetLookupSettledAge(kLookupSettledAge);
}

// The directory's times are left as they are (as within one step of a coarse clock) and its
// lookups are remembered at once: the watch on the directory alone tells of each change.
TEST(HostPaths, WatchedLookupsSeeChangesWithinOneTickOfTheClock) {
  TempTree tree;
  std::string sub = tree.Path("sub");
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  WriteHostFile(sub + "/dte.fle", "x");
  struct timespec frozen[2] = {{0, UTIME_OMIT}, {1000000, 0}};
  auto freeze = [&] { ASSERT_EQ(utimensat(AT_FDCWD, sub.c_str(), frozen, 0), 0); };
  using Names = std::vector<std::string>;
  freeze();
  EXPECT_EQ(HostEntriesLike(sub, 'D'), Names{"dte.fle"});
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
    EXPECT_EQ(Sorted(HostEntriesLike(sub, 'D')), step.expected);
  }
}
