#include "files/data_path_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/channels.h"
#include "platform/host/host_paths.h"
#include "support/test_support.h"

namespace {

class DataPathFile : public FileTreeTest {
 protected:
  // The items ReadItem gives from a file of `bytes`, in turn, until it stops with an error; the
  // error number goes last.
  std::vector<std::string> Items(const std::string& bytes) {
    WriteHostFile(tree.Path("items.txt"), bytes);
    OpenChannel(2, "items.txt", OpenMode::Read);
    std::vector<std::string> items;
    int error = 0;
    while (error == 0 && items.size() < 10) {
      error = RaisedError([&] { items.push_back(ReadItem(2)); });
    }
    CloseChannel(2);
    items.push_back(std::to_string(error));
    return items;
  }

  std::string PathFile() { return ReadHostFile(tree.Path("default.pth")); }
};

struct ItemCase {
  std::string bytes;
  std::vector<std::string> items;  // then "62", the end
};

const std::string kZ = "\x1A";  // Ctrl-Z

}  // namespace

TEST_F(DataPathFile, TheFirstItemIsThePath) {
  const ItemCase cases[] = {
      {"c:\\data\\\r\n", {"c:\\data\\"}},
      {"c:\\data\\", {"c:\\data\\"}},
      {"\r\n", {""}},  // an empty first line: an empty path
      {"\r\nc:\\data\\\r\n", {"", "c:\\data\\"}},
      {"   c:\\a\\   \r\n", {"c:\\a\\"}},
      {"\t \tc:\\a\\ \t \r\n", {"c:\\a\\ \t"}},  // trailing TABs stay
      {"\" c:\\a b\\ \"\r\n", {" c:\\a b\\ "}},
      {"c:\\a,b\\\r\n", {"c:\\a", "b\\"}},
      {"c:\\a\\\nx\n", {"c:\\a\\x"}},  // LF line ends join the lines
      {"ab\n\rcd\r\n", {"abcd"}},      // and so do LF CR ones
      {"ab\n\r\rcd", {"ab", "cd"}},
      {"c:\\x\\" + kZ + "more\r\n", {"c:\\x\\"}},
      {"c:\\a\\\r\nsecond line\r\n", {"c:\\a\\", "second line"}},
      {std::string("c:\\\0a\\", 6), {"c:\\a\\"}},
  };
  for (const ItemCase& c : cases) {
    std::vector<std::string> expected = c.items;
    expected.push_back("62");
    EXPECT_EQ(Items(c.bytes), expected) << c.bytes;
  }
}

TEST_F(DataPathFile, QuotedItems) {
  const ItemCase cases[] = {
      {"\"a,b\r\nc\"", {"a,b\r\nc"}},
      {std::string("\"a\0b\"", 5), {"ab"}},
      {"\"abc", {"abc"}},  // no closing quote
      {"\"\"", {""}},
      {"\"a\"  ,b", {"a", "b"}},
      {"\"a\" x", {"a", "x"}},
      {"\"a\"\rb", {"a", "b"}},
      {"\"a\"\r\nb", {"a", "b"}},
      {"x\"a\"", {"x\"a\""}},  // a quote inside a plain item is a plain byte
  };
  for (const ItemCase& c : cases) {
    std::vector<std::string> expected = c.items;
    expected.push_back("62");
    EXPECT_EQ(Items(c.bytes), expected) << c.bytes;
  }
}

TEST_F(DataPathFile, NothingButBlanksIsInputPastEndOfFile) {
  for (const std::string& bytes :
       {std::string(""), std::string("     "), kZ, "  " + kZ + " c:\\"}) {
    EXPECT_EQ(Items(bytes), std::vector<std::string>{"62"}) << bytes;
  }
}

TEST_F(DataPathFile, LoadReadsTheFileOfTheStartDirectory) {
  EXPECT_EQ(RaisedError([] { LoadDataPath(); }), 53);
  WriteHostFile(tree.Path("default.pth"), "c:\\datfiles\\\r\n");
  EXPECT_EQ(LoadDataPath(), "c:\\datfiles\\");
  EXPECT_FALSE(IsChannelOpen(1));
  WriteHostFile(tree.Path("default.pth"), "  \r\n");
  EXPECT_EQ(LoadDataPath(), "");
}

TEST_F(DataPathFile, ASaveReplacesTheWholeFile) {
  WriteHostFile(tree.Path("default.pth"), "\"c:\\a much longer old path\\\"\r\nline two\r\n");
  BeginDataPathSave();
  FinishDataPathSave("c:\\new\\");
  EXPECT_EQ(PathFile(), "c:\\new\\\r\n");
  EXPECT_FALSE(IsChannelOpen(1));
  EXPECT_EQ(LoadDataPath(), "c:\\new\\");
  BeginDataPathSave();
  FinishDataPathSave("c:\\a,b\\");  // comes back shortened at the comma
  EXPECT_EQ(LoadDataPath(), "c:\\a");
}

TEST_F(DataPathFile, ASaveBrokenOffLeavesTheFileAsItWas) {
  const std::string old = "c:\\old\\\r\n";
  WriteHostFile(tree.Path("default.pth"), old);
  BeginDataPathSave();
  CloseChannel(1);  // as the ending of a run closes it
  EXPECT_EQ(PathFile(), old);
}

// A save the disk takes only in part leaves the old path as it was, bytes and length, and stops
// with 61: the next run lists the directory it listed before.
TEST_F(DataPathFile, ASaveCutShortKeepsTheOldPath) {
  const std::string newPath = "c:\\" + std::string(197, 'n') + "\\";  // 201 bytes
  struct Case {
    std::string old;
    rlim_t sizeLimit;
  };
  const Case cases[] = {
      {"data\\\r\n", 100},
      {"data\\\r\n", 0},
      {"data\\\r\n", 203 - 1},                // all but the LF
      {std::string(150, 'o') + "\r\n", 100},  // an old file longer than the limit
  };
  for (const Case& c : cases) {
    WriteHostFile(tree.Path("default.pth"), c.old);
    int status = InChildWithFileSizeLimit(c.sizeLimit, [&] {
      BeginDataPathSave();
      int error = RaisedError([&] { FinishDataPathSave(newPath); });
      return IsChannelOpen(1) ? 1 : error;
    });
    EXPECT_EQ(status, 61) << c.sizeLimit;
    EXPECT_EQ(PathFile(), c.old) << c.sizeLimit;
  }
  // With room for it, the same save goes through whole.
  EXPECT_EQ(InChildWithFileSizeLimit(203,
                                     [&] {
                                       BeginDataPathSave();
                                       return RaisedError([&] { FinishDataPathSave(newPath); });
                                     }),
            0);
  EXPECT_EQ(PathFile(), newPath + "\r\n");
}

// Only the file's own access counts: a save works in a directory that cannot be written to.
TEST_F(DataPathFile, ASaveInADirectoryThatCannotBeWrittenTo) {
  MakeHostDirectory(tree.Path("fixed"));
  WriteHostFile(tree.Path("fixed/default.pth"), "c:\\a much longer old path\\\r\n");
  ImmutableGuard fixedDirectory(tree.Path("fixed"));
  if (!fixedDirectory.applied) GTEST_SKIP() << "no immutable flag on this file system";
  SetStartDirectory(tree.Path("fixed"));
  BeginDataPathSave();
  FinishDataPathSave("c:\\new\\");
  EXPECT_EQ(ReadHostFile(tree.Path("fixed/default.pth")), "c:\\new\\\r\n");
}

TEST_F(DataPathFile, AReadOnlyFileFailsBeforeAnythingIsTyped) {
  WriteHostFile(tree.Path("default.pth"), "c:\\old\\\r\n");
  ImmutableGuard readOnly(tree.Path("default.pth"));
  if (!readOnly.applied) GTEST_SKIP() << "no immutable flag on this file system";
  EXPECT_EQ(LoadDataPath(), "c:\\old\\");
  EXPECT_EQ(RaisedError([] { BeginDataPathSave(); }), 75);
  EXPECT_FALSE(IsChannelOpen(1));
  EXPECT_EQ(PathFile(), "c:\\old\\\r\n");
}
