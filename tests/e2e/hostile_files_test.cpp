// Hostile files through the real program: broken and strange files where the program expects
// its own, and the longest typed path. Every run ends with its error number or works, never hangs
// or crashes, keeps the user's files, and gives the terminal back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>

#include "e2e/hostile_fixture.h"
#include "support/screen_texts.h"

namespace {

// The log lines of a listing of `master` paged through to its end: entries are read while their
// number is within the count and their name does not begin with byte 0, and bytes past the end of
// the file read as zeros.
std::string LinesListed(const std::string& master) {
  auto byte = [&](std::size_t at) {
    return at < master.size() ? static_cast<unsigned char>(master[at]) : 0u;
  };
  int count = static_cast<std::int16_t>(byte(0) | byte(1) << 8);
  std::string lines;
  for (int n = 1; n <= count; ++n) {
    std::size_t record = static_cast<std::size_t>(n) * 53;
    if (byte(record + 7) == 0) break;
    std::string name;
    for (std::size_t i = 0; i < 16; ++i) name += static_cast<char>(byte(record + 7 + i));
    lines += LogLine(name, static_cast<int>(byte(record)));
  }
  return lines;
}

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
  return bytes;
}

struct HostileCase {
  const char* what;
  Files files;
  int status;           // the exit status: the error number, or 0 when the run works
  const char* message;  // the error's message, standing on `reportRow` at the end
  int reportRow;
  std::string newLines;  // what the run adds to dte.fle
  const char* created;   // a file the run leaves behind empty in the start directory
};

std::vector<HostileCase> HostileCases() {
  MasterEntry first{3, 7, "FIRST", "T1"};
  MasterEntry second{4, 7, "SECOND", "T2"};
  std::string cutAtFive = MasterFile(3, {first, second});
  cutAtFive.resize(2 * 53 + 5);  // the second entry ends before its name
  // The header, 39 whole entry records and 17 bytes of a 40th: the count is 3820, so the listing
  // runs to the cut record, 40 entries on three pages, 14 of them with names that hold bytes the
  // screen acts on.
  std::string random = RandomBytes(40 * 53 + 17, 1987);
  std::string withTwo = MasterFile(2, {first, second});
  // "master" behind the data path: 32,767 bytes are the longest string, one more is too long.
  std::string longestName(32761, 'a');
  std::string manyDirectories;
  while (manyDirectories.size() < 32760) manyDirectories += "x\\";
  manyDirectories += "x";

  // clang-format off
  return {
      {"random master", {kOldDataPath, Kind::File, random}, 0, "", 0, LinesListed(random), nullptr},
      {"header half there", {kOldDataPath, Kind::File, "\x05"}, 0, "", 0, "", nullptr},
      {"entry cut at offset 5", {kOldDataPath, Kind::File, cutAtFive}, 0, "", 0,
       LogLine(NameOf(first), 3), nullptr},
      {"master is a directory", {kOldDataPath, Kind::File, "", Kind::Directory}, 75,
       "Path/File access error", 15, "", nullptr},
      {"master is a pipe", {kOldDataPath, Kind::File, "", Kind::Pipe}, 75,
       "Path/File access error", 15, "", nullptr},
      {"dte.fle is a directory", {kOldDataPath, Kind::File, withTwo, Kind::File, Kind::Directory},
       75, "Path/File access error", 8, "", nullptr},
      {"default.pth is a directory", {kOldDataPath, Kind::Directory, withTwo}, 75,
       "Path/File access error", 9, "", nullptr},
      {"default.pth of NUL bytes", {std::string(4096, '\0'), Kind::File, withTwo}, 0, "", 0, "",
       "master"},
      {"default.pth of the longest name", {longestName, Kind::File, withTwo}, 0, "", 0, "",
       "aaaaaaaa.aaa"},
      {"default.pth of a name one byte longer", {longestName + "a", Kind::File, withTwo}, 5,
       "Illegal function call", 22, "", nullptr},
      {"default.pth of one name of 1 MiB", {std::string(1 << 20, 'a'), Kind::File, withTwo}, 5,
       "Illegal function call", 22, "", nullptr},
      {"default.pth of the most directories", {manyDirectories, Kind::File, withTwo}, 64,
       "Bad file name", 22, "", nullptr},
  };
  // clang-format on
}

}  // namespace

TEST(Hostile, EachCaseEndsWithItsErrorOrWorks) {
  for (const HostileCase& c : HostileCases()) {
    SCOPED_TRACE(c.what);
    RunOptions options = Prepare(c.files);
    ProgramRun run(options);
    ASSERT_TRUE(PressEnterUntilExit(*run)) << "still running";
    EXPECT_EQ(run->status, c.status);
    if (c.status == 0) {
      ExpectRestoredScreen(*run);
    } else {
      EXPECT_EQ(RowStarting(*run, std::string(c.message) + " in module KAVORIN  at address "),
                c.reportRow);
    }
    std::string start = options.directory;
    EXPECT_EQ(NodeBytes(start + "/dte.fle", c.files.logKind), kOldLog + c.newLines);
    EXPECT_EQ(NodeBytes(start + "/default.pth", c.files.dataPathKind), c.files.dataPath);
    if (c.files.masterKind != Kind::Pipe) {
      EXPECT_EQ(NodeBytes(start + "/data/master", c.files.masterKind), c.files.master);
    }
    // Nothing else is left behind: default.pth, data, dte.fle and what the case creates.
    std::size_t entries = c.created != nullptr ? 4 : 3;
    if (c.created != nullptr) {
      struct stat status {};
      EXPECT_EQ(stat((start + "/" + c.created).c_str(), &status), 0) << c.created;
      EXPECT_EQ(status.st_size, 0);
    }
    auto listing = std::filesystem::directory_iterator(start);
    EXPECT_EQ(static_cast<std::size_t>(std::distance(listing, {})), entries);
    ExpectModesGivenBack(*run);
    std::filesystem::remove_all(start);  // two of the cases leave a mebibyte behind
  }
}

TEST(Hostile, TypedPathTakes255BytesAndRefusesThe256th) {
  RunOptions options = Prepare({});
  ProgramRun run(options);
  ASSERT_TRUE(WaitForText(*run, 13, 1, kAnswerPrompt));
  SendKeys(*run, "y\r");
  ASSERT_TRUE(WaitForText(*run, 20, 1, kPathPrompt));
  std::string path = "c:\\";
  while (path.size() < 255) path += "d\\";
  SendKeys(*run, path);
  // The echo fills the prompt row from column 48 and wraps over the next three rows.
  ASSERT_TRUE(WaitForText(*run, 23, 1, path.substr(193))) << RowText(*run, 23);
  int bells = Count(run->output, '\a');
  SendKeys(*run, "Z");
  ASSERT_TRUE(WaitForKeyRead(*run));
  EXPECT_EQ(Count(run->output, '\a'), bells + 1);
  EXPECT_EQ(RowText(*run, 20), kPathPrompt + path.substr(0, 33));
  EXPECT_EQ(RowText(*run, 21), path.substr(33, 80));
  EXPECT_EQ(RowText(*run, 22), path.substr(113, 80));
  EXPECT_EQ(RowText(*run, 23), Fit(path.substr(193)));
  // The path is saved whole; with the directory file's name behind it, it is too long to open.
  ASSERT_TRUE(PressEnterUntilExit(*run));
  EXPECT_EQ(run->status, 64);
  EXPECT_EQ(RowStarting(*run, "Bad file name in module KAVORIN  at address "), 22);
  EXPECT_EQ(ReadFile(options.directory + "/default.pth"), path + "\r\n");
  EXPECT_EQ(ReadFile(options.directory + "/dte.fle"), kOldLog);
  ExpectModesGivenBack(*run);
}
