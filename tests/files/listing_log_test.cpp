#include "files/listing_log.h"

#include <gtest/gtest.h>

#include <string>

#include "files/channels.h"
#include "platform/host_paths.h"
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
