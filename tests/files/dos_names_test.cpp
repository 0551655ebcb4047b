#include "files/dos_names.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace {

struct NameCase {
  std::string name;
  std::string resolved;  // empty where the name fails
  int error = 0;
};

void ExpectResolution(const NameCase& c) {
  std::string resolved;
  int error = RaisedError([&] { resolved = ResolveFileName(c.name); });
  EXPECT_EQ(error, c.error) << "name: " << c.name;
  if (c.error == 0) {
    EXPECT_EQ(resolved, c.resolved) << "name: " << c.name;
  }
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

}  // namespace

TEST(DosNames, RelativeNamesStartAtTheRootOfDriveC) {
  const NameCase cases[] = {
      {"default.pth ", "C:\\DEFAULT.PTH"},  // the blank is the extension's fourth character
      {"default.pth", "C:\\DEFAULT.PTH"},
      {"dte.fle", "C:\\DTE.FLE"},
      {"master", "C:\\MASTER"},
      {"datfiles\\master", "C:\\DATFILES\\MASTER"},
      {"\\datfiles\\master", "C:\\DATFILES\\MASTER"},
      {"c:\\datfiles\\master", "C:\\DATFILES\\MASTER"},
      {"c:datfiles/master", "C:\\DATFILES\\MASTER"},
      {"C:/DatFiles/Master", "C:\\DATFILES\\MASTER"},
      {"c:", "C:\\"},
      {"c:master", "C:\\MASTER"},
      {"z:/home/ann/ms/master", "Z:\\HOME\\ANN\\MS\\MASTER"},
      {"a:master", "A:\\MASTER"},
      {"b:", "B:\\"},
  };
  for (const NameCase& c : cases) ExpectResolution(c);
}

TEST(DosNames, ComponentsAreCutToEightPlusThree) {
  const NameCase cases[] = {
      {"c:\\datfilesmaster", "C:\\DATFILES.MAS"},  // a data path without its last separator
      {"abcdefghijkl", "C:\\ABCDEFGH.IJK"},        // the ninth character begins the extension
      {"abcdefgh", "C:\\ABCDEFGH"},
      {"abcdefghi", "C:\\ABCDEFGH.I"},
      {"readme.text", "C:\\README.TEX"},
      {"abc.", "C:\\ABC."},  // an empty extension keeps its dot
      {"abcdefgh.", "C:\\ABCDEFGH."},
      {"a b.c d", "C:\\A B.C D"},
      {"\x82t\xE9.\x9A", "C:\\\x82T\xE9.\x9A"},  // PC bytes above 127 stay as they are
      {"abcdefghi.txt", "", 64},                 // its dot is the component's second
      {"a.b.c", "", 64},
  };
  for (const NameCase& c : cases) ExpectResolution(c);
}

TEST(DosNames, DotComponents) {
  const NameCase cases[] = {
      {".\\x\\..\\y", "C:\\Y"},
      {"c:\\a\\.\\b\\..\\..\\c", "C:\\C"},
      {"c:\\a\\\\b\\", "C:\\A\\\\B\\"},  // separators stay, doubled and closing ones too
      {"c:/a//b/./", "C:\\A\\\\B\\"},
      {"c:\\a\\\\..\\b", "C:\\B"},
      {"c:\\\\..", "", 64},
      {"c:\\a\\..", "C:\\"},
      {"..\\x", "", 64},
      {"c:\\a\\..\\..", "", 64},
      {".profile", "", 64},
      {"c:\\...\\x", "", 64},
  };
  for (const NameCase& c : cases) ExpectResolution(c);
}

TEST(DosNames, CharactersThatNamesCannotHold) {
  for (std::string bad :
       {"*", "?", "\"", "+", ",", ":", ";", "<", "=", ">", "[", "]", "|", "\t", "\x01", "\x1F"}) {
    ExpectResolution({"c:\\ab" + bad + "c\\master", "", 64});
    ExpectResolution({"master.d" + bad, "", 64});
  }
  ExpectResolution({"ab.cde*", "", 64});  // checked even where the cut drops the character
  ExpectResolution({std::string("a\0b", 3), "", 64});
}

TEST(DosNames, EmptyNamesDevicesAndMissingDrives) {
  const NameCase cases[] = {
      {"", "", 52},
      {"KYBD:", "", 68},
      {"scrn:", "", 68},
      {"Cons:x", "", 68},
      {"COM1:", "", 68},
      {"com2:", "", 68},
      {"lpt1:master", "", 68},
      {"LPT2:", "", 68},
      {"lpt3:", "", 68},
      {"pipe:", "", 68},
      {"lpt4:", "", 64},  // not a device: its colon is a character names cannot hold
      {"q:master", "", 68},
      {"q:", "", 68},
      {"q:\\master", "Q:\\MASTER"},  // from the root, the drive is first needed by the open
  };
  for (const NameCase& c : cases) ExpectResolution(c);
}

TEST(DosNames, ResolvedNamesReachAt129Characters) {
  // "C:" and nine components of thirteen characters ("\AAAAAAAA.AAA") make 119.
  std::string nine = "c:" + Repeat("\\aaaaaaaa.aaa", 9);
  ExpectResolution({nine + "\\aaaaaaa.a", "C:" + Repeat("\\AAAAAAAA.AAA", 9) + "\\AAAAAAA.A"});
  ExpectResolution({nine + "\\aaaaaaa.aa", "", 64});
  // What counts is the resolved name, not the name given.
  ExpectResolution({"c:\\" + Repeat("abc\\..\\", 100) + "x", "C:\\X"});
  ExpectResolution({"c:\\" + Repeat("averylongname", 20), "C:\\AVERYLON.GNA"});
  // An empty extension's dot counts: 129 characters without it, 130 with it.
  std::string twelve = "c:\\" + Repeat("abcdefgh\\", 12);
  ExpectResolution(
      {twelve + "abcdefgh\\ab\\master", "C:\\" + Repeat("ABCDEFGH\\", 13) + "AB\\MASTER"});
  ExpectResolution({twelve + "abcdefgh.\\ab\\master", "", 64});
  // Doubled separators count as well: 129 characters with 116 of them, 130 with 117.
  ExpectResolution({"c:\\data" + std::string(116, '\\') + "master",
                    "C:\\DATA" + std::string(116, '\\') + "MASTER"});
  ExpectResolution({"c:\\data" + std::string(117, '\\') + "master", "", 64});
}

TEST(DosNames, CanonicalComponentOfHostNames) {
  EXPECT_EQ(CanonicalComponent("Master"), "MASTER");
  EXPECT_EQ(CanonicalComponent("datfilesmaster"), "DATFILES.MAS");
  EXPECT_EQ(CanonicalComponent("F12.dat"), "F12.DAT");
  EXPECT_EQ(CanonicalComponent("data."), "DATA.");
  for (const char* unreachable :
       {"", ".", "..", ".hidden", "a.b.c", "a:b", "a\\b", "long.name.txt", "what?", "a+b"}) {
    EXPECT_EQ(CanonicalComponent(unreachable), std::nullopt) << unreachable;
  }
}
