#include "files/host_mapping.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "files/dos_names.h"
#include "platform/host_paths.h"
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
      {"c:\\datfilesmaster\\", "datfilesmaster"},  // the file itself: the open decides
  };
  for (const MappingCase& c : cases) ExpectMapping(c);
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
