/*
 * Checks how PC drives, names and entries map to the host's. A drive letter gives a condition and,
 * on success, a root path; names go between code page 437 and UTF-8 in both directions; an entry's
 * kind is that of what its path leads to, with links followed.
 */
#include "platform/host/host_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/test_support.h"

TEST(HostPaths, Drives) {
  std::string_view root;
  EXPECT_EQ(DriveRoot('A', root), HostCondition::NotReady);
  EXPECT_EQ(DriveRoot('B', root), HostCondition::NotReady);
  EXPECT_EQ(DriveRoot('Q', root), HostCondition::NoSuchDrive);
  EXPECT_EQ(DriveRoot('Z', root), HostCondition::None);
  EXPECT_EQ(root, "/");
  // The root of C comes back without the trailing slashes given here.
  SetStartDirectory("/some/where//");
  EXPECT_EQ(DriveRoot('C', root), HostCondition::None);
  EXPECT_EQ(root, "/some/where");
  EXPECT_TRUE(DriveExists('C'));
  EXPECT_FALSE(DriveExists('D'));
  // A root that already ends in a slash gets no second one.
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
  // Each upper-half byte must survive the round trip, so no two may share a host character: 0x82
  // becomes é and comes back as 0x82.
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    std::string pc(1, static_cast<char>(byte));
    EXPECT_EQ(PcNameFromHost(HostNameFromPc(pc)), pc) << byte;
  }
}

TEST(HostPaths, KindsOfEntries) {
  TempTree tree;
  WriteHostFile(tree.Path("file"), "");
  MakeHostDirectory(tree.Path("dir"));
  ASSERT_EQ(mkfifo(tree.Path("pipe").c_str(), 0644), 0);
  // Relative targets resolve from the link's own directory, so they need no tree path.
  ASSERT_EQ(symlink("file", tree.Path("tofile").c_str()), 0);
  ASSERT_EQ(symlink("dir", tree.Path("todir").c_str()), 0);
  ASSERT_EQ(symlink("nothing", tree.Path("dangling").c_str()), 0);
  // A link to itself never resolves, so it counts as dangling although its target's name exists.
  ASSERT_EQ(symlink("loop", tree.Path("loop").c_str()), 0);
  struct Case {
    const char* name;
    HostEntryKind kind;
  };
  // A path below a plain file is expected to be missing, just like one below a missing directory.
  const Case cases[] = {
      {"file", HostEntryKind::File},          {"tofile", HostEntryKind::File},
      {"dir", HostEntryKind::Directory},      {"todir", HostEntryKind::Directory},
      {"pipe", HostEntryKind::Other},         {"dangling", HostEntryKind::DanglingLink},
      {"loop", HostEntryKind::DanglingLink},  {"missing", HostEntryKind::Missing},
      {"file/below", HostEntryKind::Missing}, {"missing/below", HostEntryKind::Missing},
  };
  for (const Case& c : cases) EXPECT_EQ(KindOfHostEntry(tree.Path(c.name)), c.kind) << c.name;
}
