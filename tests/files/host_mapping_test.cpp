#include "files/host_mapping.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "files/dos_names.h"
#include "platform/host/host_paths.h"
#include "support/test_support.h"

namespace {

struct MappingCase {
  std::string dosName;
  std::string hostPath;  // inside the tree; empty where the mapping fails
  int error = 0;
};

class HostMapping : public FileTreeTest {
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
    int error = RaisedError([&] { host = MapToHostPath(ResolveFileName(c.dosName)); });
    EXPECT_EQ(error, c.error) << c.dosName;
    if (c.error == 0) {
      EXPECT_EQ(host, tree.Path(c.hostPath)) << c.dosName;
    }
  }
};

}  // namespace

TEST_F(HostMapping, DriveCIsTheStartDirectory) {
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

TEST_F(HostMapping, LongHostNamesAnswerToTheirEightPlusThreeForm) {
  const MappingCase cases[] = {
      {"c:\\datfiles", "DatFiles"},
      {"c:\\datfilesmaster", "datfilesmaster"},  // DATFILES.MAS
      {"c:\\datfiles.mas", "datfilesmaster"},
      {"c:\\longdire.cto\\f1.dat", "longdirectoryname/f1.dat"},
      {"c:\\longdirectoryname\\F1.DAT", "longdirectoryname/f1.dat"},
  };
  for (const MappingCase& c : cases) ExpectMapping(c);
}

TEST_F(HostMapping, SeveralMatchesPreferTheNameThatDiffersInCaseOnlyThenByteOrder) {
  const MappingCase cases[] = {
      {"pick1\\readme.txt", "pick1/readme.txt"},  // over README.TXTX, though that sorts first
      {"pick2\\readme.txt", "pick2/ReadMe.txt"},  // of two that differ in case only, byte order
      {"pick3\\readme.txt", "pick3/readme.txty"},
  };
  for (const MappingCase& c : cases) ExpectMapping(c);
}

TEST_F(HostMapping, MissingFilesGetTheirLowerCaseSpelling) {
  const MappingCase cases[] = {
      {"MASTER", "master"},
      {"c:\\DatFiles\\DTE.FLE", "DatFiles/dte.fle"},
      {"c:\\datfilesmore", "datfiles.mor"},
      {"a.b", "a.b"},  // the host's a.b.c breaks the name rules and cannot be reached
      {"\x82T\xE9", "\xC3\xA9t\xCE\x98"},
  };
  for (const MappingCase& c : cases) ExpectMapping(c);
}

TEST_F(HostMapping, UpperHalfBytesAreCodePage437Characters) {
  ExpectMapping({"caf\x82", "café"});
  ExpectMapping({"\x82T\xE9", "\xC3\xA9t\xCE\x98"});
}

TEST_F(HostMapping, MissingOrPlainFileDirectoriesAreNotFound) {
  const MappingCase cases[] = {
      {"c:\\nosuch\\master", "", 76},
      {"c:\\nosuch\\deeper\\master", "", 76},
      {"c:\\default.pth\\master", "", 76},
      {"c:\\datfilesmaster\\", "", 76},  // a file with a separator behind it is no directory
      {"c:\\datfiles\\\\\\master", "DatFiles/Master"},  // doubled separators
      {"c:\\datfiles.\\master", "", 76},                // DATFILES. is not DATFILES
  };
  for (const MappingCase& c : cases) ExpectMapping(c);
}

TEST_F(HostMapping, AnEmptyExtensionNamesOnlyAHostEntryWithItsDot) {
  MakeHostDirectory(tree.Path("DatFiles."));
  WriteHostFile(tree.Path("DatFiles./master"), "");
  ExpectMapping({"c:\\datfiles.\\master", "DatFiles./master"});
  ExpectMapping({"c:\\datfiles\\master", "DatFiles/Master"});
}

TEST_F(HostMapping, DrivesOtherThanC) {
  std::string zName = "z:" + tree.root + "/datfiles/master";
  EXPECT_EQ(MapToHostPath(ResolveFileName(zName)), tree.Path("DatFiles/Master"));
  EXPECT_EQ(MapToHostPath("Z:\\"), "/");
  const MappingCase cases[] = {
      {"a:master", "", 71},   {"a:\\", "", 71},       {"B:\\MASTER", "", 71},
      {"q:\\master", "", 68}, {"1:\\master", "", 68},
  };
  for (const MappingCase& c : cases) ExpectMapping(c);
}

namespace {

// The error `dosName` fails with when mapped by an unprivileged user, for whom permission bits
// count; -1 where the user cannot be taken on.
int ErrorAsUnprivilegedUser(const std::string& dosName) {
  pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(255);
    _exit(RaisedError([&] { MapToHostPath(ResolveFileName(dosName)); }));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) != 255 ? WEXITSTATUS(status) : -1;
}

}  // namespace

// A directory that is there but cannot be searched is denied, in the middle of the path as at
// its end; only one that is not there is not found.
TEST_F(HostMapping, ADirectoryThatCannotBeSearchedIsDenied) {
  MakeHostDirectory(tree.Path("top/data"));
  WriteHostFile(tree.Path("top/data/master"), "");
  chmod(tree.root.c_str(), 0755);
  struct Case {
    const char* locked;  // made mode 0600: readable, not searchable
    int error;
  };
  // With data locked, the mapping goes through and the open of the file meets the refusal.
  const Case cases[] = {{"top", 75}, {"top/data", 0}, {nullptr, 0}};
  for (const Case& c : cases) {
    chmod(tree.Path("top").c_str(), 0755);
    chmod(tree.Path("top/data").c_str(), 0755);
    if (c.locked != nullptr) chmod(tree.Path(c.locked).c_str(), 0600);
    int error = ErrorAsUnprivilegedUser("c:\\top\\data\\master");
    if (error == -1) GTEST_SKIP() << "cannot run as an unprivileged user";
    EXPECT_EQ(error, c.error) << (c.locked ? c.locked : "none");
  }
  chmod(tree.Path("top").c_str(), 0600);
  EXPECT_EQ(ErrorAsUnprivilegedUser("c:\\top\\nosuch\\master"), 75);  // cannot tell: denied
  chmod(tree.Path("top").c_str(), 0755);
  EXPECT_EQ(ErrorAsUnprivilegedUser("c:\\top\\nosuch\\master"), 76);
}

// A directory whose host path is longer than the host takes cannot be reached: denied.
TEST_F(HostMapping, ADirectoryBeyondTheHostsPathLimitIsDenied) {
  const std::string longName(250, 'd');
  int directory = open(tree.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::string deep = tree.root;
  for (int level = 0; level < 20; ++level) {  // 20 times 251 bytes: past the 4096 of a path
    ASSERT_EQ(mkdirat(directory, longName.c_str(), 0755), 0);
    int below = openat(directory, longName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(directory);
    directory = below;
    deep += "/" + longName;
  }
  ASSERT_EQ(mkdirat(directory, "data", 0755), 0);
  close(directory);
  SetStartDirectory(deep);
  ExpectMapping({"c:\\data\\master", "", 75});
  SetStartDirectory(tree.root);
  // Too deep for the tree's own clean-up, which goes by whole paths.
  std::system(("rm -rf '" + tree.Path(longName) + "'").c_str());
}

// Of several host entries that fold to one DOS name, the kind decides first.
TEST_F(HostMapping, AmongEntriesOfOneNameTheKindDecidesFirst) {
  struct Layout {
    const char* what;
    std::vector<std::string> directories, files, links;  // links: "name>target"
    std::string dosName, hostPath;
  };
  const Layout layouts[] = {
      {"a file DATA beside a directory data",
       {"k1/data"},
       {"k1/DATA", "k1/data/master"},
       {},
       "k1\\data\\master",
       "k1/data/master"},
      {"a directory MASTER beside a file master",
       {"k2/MASTER"},
       {"k2/master"},
       {},
       "k2\\master",
       "k2/master"},
      {"a dangling link MASTER beside a file master",
       {"k3"},
       {"k3/master"},
       {"k3/MASTER>nowhere"},
       "k3\\master",
       "k3/master"},
      {"a dangling link alone", {"k4"}, {}, {"k4/MASTER>nowhere"}, "k4\\master", "k4/MASTER"},
      {"a link to a directory beside a file",
       {"k5/real"},
       {"k5/DATA", "k5/real/master"},
       {"k5/data>real"},
       "k5\\data\\master",
       "k5/data/master"},
      {"two directories, the entries in the second",
       {"k6/DATA", "k6/data"},
       {"k6/data/master"},
       {},
       "k6\\data\\master",
       "k6/data/master"},
      {"two directories, neither holds the file",
       {"k7/DATA", "k7/data"},
       {},
       {},
       "k7\\data\\master",
       "k7/DATA/master"},  // where it is to be created: as today
  };
  for (const Layout& layout : layouts) {
    for (const std::string& d : layout.directories) MakeHostDirectory(tree.Path(d));
    for (const std::string& f : layout.files) WriteHostFile(tree.Path(f), "x");
    for (const std::string& link : layout.links) {
      std::size_t arrow = link.find('>');
      ASSERT_EQ(symlink(link.substr(arrow + 1).c_str(), tree.Path(link.substr(0, arrow)).c_str()),
                0);
    }
    SCOPED_TRACE(layout.what);
    ExpectMapping({layout.dosName, layout.hostPath});
  }
}

// The log is mapped again and again while its directory's lookup is remembered (with the names'
// DOS forms); between the mappings it is renamed, renamed back in another letter case, removed and
// made anew: each mapping finds what the directory holds then.
TEST_F(HostMapping, ARememberedDirectoryMapsItsNamesAsTheyAreNow) {
  WriteHostFile(tree.Path("dte.fle"), "x");
  for (int repeat = 0; repeat < 3; ++repeat) ExpectMapping({"C:\\DTE.FLE", "dte.fle"});
  auto rename = [&](const char* from, const char* to) {
    ASSERT_EQ(std::rename(tree.Path(from).c_str(), tree.Path(to).c_str()), 0);
  };
  struct Step {
    std::function<void()> change;
    std::vector<MappingCase> cases;
  };
  const Step steps[] = {
      {[&] { rename("dte.fle", "dtx.fle"); },
       {{"C:\\DTE.FLE", "dte.fle"}, {"C:\\DTX.FLE", "dtx.fle"}}},
      {[&] { rename("dtx.fle", "DTE.FLE"); },
       {{"C:\\DTE.FLE", "DTE.FLE"}, {"C:\\DTX.FLE", "dtx.fle"}}},
      {[&] { std::remove(tree.Path("DTE.FLE").c_str()); }, {{"C:\\DTE.FLE", "dte.fle"}}},
      {[&] { WriteHostFile(tree.Path("Dte.Fle"), "y"); }, {{"C:\\DTE.FLE", "Dte.Fle"}}},
  };
  for (const Step& step : steps) {
    step.change();
    for (int repeat = 0; repeat < 2; ++repeat) {
      for (const MappingCase& c : step.cases) ExpectMapping(c);
    }
  }
}
