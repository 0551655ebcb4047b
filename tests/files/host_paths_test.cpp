/*
 * Checks how DOS file names are turned into paths of the host's file system, and how single names
 * pass between UTF-8 and code page 437. The fixture fills a tree with names that clash once letter
 * case is dropped or they are cut to 8+3. The tests hand names to ExpectMapping, which resolves
 * and maps them and compares the path or the error number. The last test also changes a directory
 * between mappings, under a lookup setting that outlives the fixture and so has to be put back.
 */
#include "files/host_paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "files/dos_names.h"
#include "support/test_support.h"

namespace {

struct MappingCase {
  std::string dosName;
  std::string hostPath;  // inside the tree; empty where the mapping fails
  // 0 means the mapping must go through; an empty hostPath then stands for the start directory
  // itself, as for "c:\".
  int error = 0;
};

class HostPaths : public FileTreeTest {
 protected:
  void SetUp() override {
    FileTreeTest::SetUp();
    for (const char* directory : {"DatFiles", "longdirectoryname", "pick1", "pick2", "pick3"}) {
      MakeHostDirectory(tree.Path(directory));
    }
    for (const char* file : {"default.pth", "DatFiles/Master", "datfilesmaster", "a.b.c", "café",
                             "日本", "pick1/README.TXTX", "pick1/readme.txt", "pick2/readme.txt",
                             "pick2/ReadMe.txt", "pick2/README.TXTX", "pick3/readme.txtz",
                             "pick3/readme.txty", "longdirectoryname/f1.dat"}) {
      WriteHostFile(tree.Path(file), "x");
    }
  }

  void ExpectMapping(const MappingCase& c) {
    std::string host;
    // Resolving and mapping both run inside the guard, so an error raised by either one counts.
    int error = RaisedError([&] { host = MapToHostPath(ResolveFileName(c.dosName)); });
    EXPECT_EQ(error, c.error) << c.dosName;
    // After an expected error there is no path to compare: host is still empty.
    if (c.error == 0) {
      EXPECT_EQ(host, tree.Path(c.hostPath)) << c.dosName;
    }
  }
};

}  // namespace

TEST_F(HostPaths, DriveCIsTheStartDirectory) {
  const MappingCase cases[] = {
      {"c:\\", ""},
      {"default.pth ", "default.pth"},
      {"C:\\DEFAULT.PTH", "default.pth"},
      {"c:\\datfiles\\master", "DatFiles/Master"},  // letter case does not count
      {"\\datfiles\\master", "DatFiles/Master"},
      {"datfiles\\", "DatFiles"},
  };
  for (const MappingCase& c : cases) ExpectMapping(c);
}

// The first eight characters make the name and the next three the extension: longdirectoryname
// answers to LONGDIRE.CTO, and the rest is dropped.
TEST_F(HostPaths, LongHostNamesAnswerToTheirEightPlusThreeForm) {
  const MappingCase cases[] = {
      {"c:\\datfiles", "DatFiles"},
      {"c:\\datfilesmaster", "datfilesmaster"},  // DATFILES.MAS
      {"c:\\datfiles.mas", "datfilesmaster"},
      {"c:\\longdire.cto\\f1.dat", "longdirectoryname/f1.dat"},
      {"c:\\longdirectoryname\\F1.DAT", "longdirectoryname/f1.dat"},
  };
  for (const MappingCase& c : cases) ExpectMapping(c);
}

// In pick3 both names are cut to README.TXT and neither matches in full, so byte order alone
// decides and y comes before z. In pick2 the capital R (0x52) sorts before the small r (0x72).
TEST_F(HostPaths, SeveralMatchesPreferTheNameThatDiffersInCaseOnlyThenByteOrder) {
  const MappingCase cases[] = {
      {"pick1\\readme.txt", "pick1/readme.txt"},  // over README.TXTX, though that sorts first
      {"pick2\\readme.txt", "pick2/ReadMe.txt"},  // of two that differ in case only, byte order
      {"pick3\\readme.txt", "pick3/readme.txty"},
  };
  for (const MappingCase& c : cases) ExpectMapping(c);
}

// The last component need not exist: it comes back in lower case and cut to 8+3, while a directory
// that does exist keeps its host spelling. In the last case T becomes t but Θ stays as it is.
TEST_F(HostPaths, MissingFilesGetTheirLowerCaseSpelling) {
  const MappingCase cases[] = {
      {"MASTER", "master"},
      {"c:\\DatFiles\\DTE.FLE", "DatFiles/dte.fle"},
      {"c:\\datfilesmore", "datfiles.mor"},
      {"a.b", "a.b"},  // the host's a.b.c breaks the name rules and cannot be reached
      {"\x82T\xE9", "\xC3\xA9t\xCE\x98"},
  };
  for (const MappingCase& c : cases) ExpectMapping(c);
}

TEST_F(HostPaths, UpperHalfBytesAreCodePage437Characters) {
  ExpectMapping({"caf\x82", "café"});
  EXPECT_EQ(PcNameFromHost("café"), "caf\x82");
  EXPECT_EQ(PcNameFromHost("αß≡ ÿ"), "\xE0\xE1\xF0 \x98");
  EXPECT_EQ(PcNameFromHost("\xC2\xA0"), "\xFF");  // the no-break space
  EXPECT_EQ(PcNameFromHost("日本"), std::nullopt);
  EXPECT_EQ(PcNameFromHost("\xC3"), std::nullopt);          // cut short
  EXPECT_EQ(PcNameFromHost("\xE0\x83\xA9"), std::nullopt);  // overlong é
  EXPECT_EQ(PcNameFromHost("\xE9"), std::nullopt);          // Latin-1, not UTF-8
  // Each upper-half byte must survive the way to UTF-8 and back, so no two of them may share a
  // host character. The counter is an int because an 8-bit one would wrap at 0xFF and the loop
  // would not end.
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    std::string pc(1, static_cast<char>(byte));
    EXPECT_EQ(PcNameFromHost(HostNameFromPc(pc)), pc) << byte;
  }
}

TEST_F(HostPaths, MissingOrPlainFileDirectoriesAreNotFound) {
  const MappingCase cases[] = {
      {"c:\\nosuch\\master", "", 76},
      {"c:\\nosuch\\deeper\\master", "", 76},
      {"c:\\default.pth\\master", "", 76},
      {"c:\\datfilesmaster\\", "datfilesmaster"},  // the file itself: the open decides
  };
  for (const MappingCase& c : cases) ExpectMapping(c);
}

TEST_F(HostPaths, DrivesOtherThanC) {
  std::string zName = "z:" + tree.root + "/datfiles/master";
  EXPECT_EQ(MapToHostPath(ResolveFileName(zName)), tree.Path("DatFiles/Master"));
  // Compared directly, since ExpectMapping would look for the result inside the tree.
  EXPECT_EQ(MapToHostPath("Z:\\"), "/");
  // Drives A and B fail with 71, the other drive names here with 68.
  const MappingCase cases[] = {
      {"a:master", "", 71},   {"a:\\", "", 71},       {"B:\\MASTER", "", 71},
      {"q:\\master", "", 68}, {"1:\\master", "", 68},
  };
  for (const MappingCase& c : cases) ExpectMapping(c);
}

// Every directory counts as settled here, so each lookup is remembered, and the directory's
// modification time is moved on by hand after each change, as a clock in coarse steps might not.
TEST_F(HostPaths, RememberedLookupsFollowEveryChangeOfTheDirectory) {
  // With a negative age even a directory modified a moment ago counts as settled.
  SetLookupSettledAge(-std::chrono::hours(1));
  MakeHostDirectory(tree.Path("kept"));
  WriteHostFile(tree.Path("kept/dte.fle"), "x");
  int step = 0;
  auto changed = [&] {
    // The access time is left alone; the modification time becomes 1000001, 1000002 and so on, a
    // new value at each call.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000 + ++step, 0}};
    // A failure here leaves only the lambda, so the test still reaches the line that restores the
    // age.
    ASSERT_EQ(utimensat(AT_FDCWD, tree.Path("kept").c_str(), times, 0), 0);
  };
  ExpectMapping({"kept\\dte.fle", "kept/dte.fle"});
  ExpectMapping({"kept\\dte.fle", "kept/dte.fle"});  // remembered
  WriteHostFile(tree.Path("kept/DTE.FLE"), "y");     // first in byte order
  changed();
  ExpectMapping({"kept\\dte.fle", "kept/DTE.FLE"});
  std::remove(tree.Path("kept/DTE.FLE").c_str());
  // With DTE.FLE gone, dte.flex is the one entry left that is cut to DTE.FLE.
  std::rename(tree.Path("kept/dte.fle").c_str(), tree.Path("kept/dte.flex").c_str());
  changed();
  ExpectMapping({"kept\\dte.fle", "kept/dte.flex"});
  std::remove(tree.Path("kept/dte.flex").c_str());
  changed();
  ExpectMapping({"kept\\DTE.FLE", "kept/dte.fle"});  // none: where it is to be created
  // Later tests in the same process would otherwise run with the negative age.
  SetLookupSettledAge(kLookupSettledAge);
}
