#include "files/listing_log.h"

#include <gtest/gtest.h>

#include <string>

#include "files/channels.h"
#include "platform/host/host_paths.h"
#include "support/test_support.h"

namespace {

class ListingLog : public FileTreeTest {
 protected:
  std::string Log() { return ReadHostFile(tree.Path("dte.fle")); }
};

const std::string kZ = "\x1A";  // Ctrl-Z

std::string Name(const std::string& text) {
  return text + std::string(16 - text.size(), ' ');
}

}  // namespace

TEST_F(ListingLog, OneLinePerEntryInItsByteForm) {
  EXPECT_FALSE(HostEntryExists(tree.Path("dte.fle")));
  AppendLogLine(Name("ABC"), 12);
  EXPECT_EQ(Log(), "\"ABC             \",\"12\"\r\n");
  EXPECT_EQ(Log().size(), 25u);
  EXPECT_FALSE(IsChannelOpen(4));
  AppendLogLine(Name("X"), 0);
  AppendLogLine(Name("Y"), 255);
  // Nothing in a name is escaped or dropped: NUL, quote, comma, byte 255, Ctrl-Z.
  const std::string odd = Name(std::string("A\0\",B\xFF\x1A", 7));
  AppendLogLine(odd, 7);
  EXPECT_EQ(Log(),
            "\"ABC             \",\"12\"\r\n"
            "\"X               \",\"0\"\r\n"
            "\"Y               \",\"255\"\r\n"
            "\"" +
                odd + "\",\"7\"\r\n");
}

TEST_F(ListingLog, LinesFollowWhatTheLogHolds) {
  struct Case {
    std::string log;
    std::string result;  // after the line of ABC, file number 1
  };
  const std::string line = "\"ABC             \",\"1\"\r\n";
  const std::string old = "\"OLD             \",\"9\"\r\n";
  const Case cases[] = {
      {"", line},
      {old, old + line},
      {old + kZ, old + line},              // an editor's end mark is written over
      {old + kZ + "garbage", old + line},  // and what stood behind it, as far as it reaches
      {kZ + std::string(200, 'x'), kZ + std::string(200, 'x') + line},  // a mark too far back
      {"no line end", "no line end" + line},
      {"line1\r\n" + kZ + "old\r\n", "line1\r\n" + line},  // the first mark, lines after it too
  };
  for (const Case& c : cases) {
    WriteHostFile(tree.Path("dte.fle"), c.log);
    AppendLogLine(Name("ABC"), 1);
    EXPECT_EQ(Log(), c.result) << c.log;
  }
}

TEST_F(ListingLog, ACtrlZInALoggedNameNeverCostsALine) {
  const std::string zName = "AB" + kZ + "CD" + std::string(11, ' ');
  AppendLogLine(Name("FIRST"), 1);
  AppendLogLine(zName, 2);
  AppendLogLine(Name("LAST"), 3);
  AppendLogLine(zName, 4);
  EXPECT_EQ(Log(), "\"FIRST           \",\"1\"\r\n\"" + zName + "\",\"2\"\r\n" +
                       "\"LAST            \",\"3\"\r\n\"" + zName + "\",\"4\"\r\n");
}

TEST_F(ListingLog, AReadOnlyLogStopsWithPathFileAccessError) {
  WriteHostFile(tree.Path("dte.fle"), "\"OLD             \",\"9\"\r\n");
  ImmutableGuard readOnly(tree.Path("dte.fle"));
  if (!readOnly.applied) GTEST_SKIP() << "no immutable flag on this file system";
  EXPECT_EQ(RaisedError([] { AppendLogLine(Name("ABC"), 1); }), 75);
  EXPECT_FALSE(IsChannelOpen(4));
  EXPECT_EQ(Log(), "\"OLD             \",\"9\"\r\n");
}

TEST_F(ListingLog, DelimitedLinesOfAnyNumberOfTexts) {
  OpenChannel(2, "out.txt", OpenMode::Write);
  WriteDelimitedLine(2, {"a", "", "c,d"});
  WriteDelimitedLine(2, {});
  WriteDelimitedLine(2, {"\""});
  CloseChannel(2);
  EXPECT_EQ(ReadHostFile(tree.Path("out.txt")), "\"a\",\"\",\"c,d\"\r\n\r\n\"\"\"\r\n");
}

// A line the disk takes only in part is taken back whole: the log holds what it held before,
// its length and the bytes where the line began over a Ctrl-Z, and the run stops with 61.
TEST_F(ListingLog, ALineCutShortIsTakenBackWhole) {
  const std::string old = "\"OLD             \",\"9\"\r\n";
  const std::string marked = old + kZ + "behind the mark";
  struct Case {
    std::string log;
    rlim_t sizeLimit;
  };
  const Case cases[] = {
      {old, old.size() + 10},     // ten bytes of the line fit
      {old, old.size()},          // none
      {marked, old.size() + 20},  // over the mark and what stood behind it, and beyond
      {marked, marked.size() + 3}, {old, 0},
  };
  for (const Case& c : cases) {
    WriteHostFile(tree.Path("dte.fle"), c.log);
    int status = InChildWithFileSizeLimit(c.sizeLimit, [] {
      int error = RaisedError([] { AppendLogLine(Name("NEW ENTRY"), 12); });
      return IsChannelOpen(4) ? 1 : error;
    });
    EXPECT_EQ(status, 61) << c.sizeLimit;
    EXPECT_EQ(Log(), c.log) << c.sizeLimit;
  }
}

TEST_F(ListingLog, ALineCutShortByAFullDiskIsTakenBackWhole) {
  MountGuard mounted(tree.Path("small"), 64 * 1024);
  if (!mounted.applied) GTEST_SKIP() << "no privilege to mount a file system";
  // The log ends ten bytes before the end of a page: a full disk takes ten bytes of the line.
  const std::string old = std::string(4096 - 10 - 2, 'x') + "\r\n";
  WriteHostFile(tree.Path("small/dte.fle"), old);
  FillFileSystem(tree.Path("small"));
  SetStartDirectory(tree.Path("small"));
  EXPECT_EQ(RaisedError([] { AppendLogLine(Name("NEW ENTRY"), 12); }), 61);
  EXPECT_FALSE(IsChannelOpen(4));
  EXPECT_EQ(ReadHostFile(tree.Path("small/dte.fle")), old);
}

// Two runs listing into one log at the same time: each line is appended whole, none over another.
TEST_F(ListingLog, TwoRunsAtOnceLoseNoLine) {
  constexpr int kLinesEach = 2000;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  auto run = [&](char letter) {
    pid_t child = fork();
    if (child == 0) {
      char ready;
      close(go[1]);
      if (read(go[0], &ready, 1) != 0) _exit(2);  // both start when the pipe closes
      for (int i = 0; i < kLinesEach; ++i) {
        if (RaisedError([&] { AppendLogLine(Name(letter + std::to_string(i)), i % 256); })) {
          _exit(1);
        }
      }
      _exit(0);
    }
    return child;
  };
  pid_t first = run('A');
  pid_t second = run('B');
  close(go[0]);
  close(go[1]);
  for (pid_t child : {first, second}) {
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Every line whole, and each run's lines in the order it wrote them.
  std::string log = Log();
  int next[2] = {0, 0};
  std::size_t at = 0;
  while (at < log.size()) {
    std::size_t end = log.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a torn last line at " << at;
    std::string line = log.substr(at, end + 2 - at);
    int& expected = next[line.compare(0, 2, "\"A") == 0 ? 0 : 1];
    char letter = &expected == &next[0] ? 'A' : 'B';
    ASSERT_EQ(line, "\"" + Name(letter + std::to_string(expected)) + "\",\"" +
                        std::to_string(expected % 256) + "\"\r\n");
    ++expected;
    at = end + 2;
  }
  EXPECT_EQ(next[0], kLinesEach);
  EXPECT_EQ(next[1], kLinesEach);
}
