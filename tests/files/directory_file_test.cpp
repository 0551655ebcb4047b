/*
 * Checks how a data directory's master file is opened and its 53-byte records are read.
 * OpenDirectoryFile takes the data path, puts "master" straight after it, opens the result on
 * channel 1 and returns the entry count from record 1. ReadRecord then selects a record by number,
 * counted from 1, so the first entry is record 2, and CopyRecordFields takes the fields out of the
 * record last read on that channel. The tests build their files byte by byte and close channel 1
 * before opening another master.
 */
#include "files/directory_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "files/channels.h"
#include "platform/host/host_paths.h"
#include "support/test_support.h"

namespace {

// A 53-byte record with the count in its first two bytes and every other byte 0xEE, which the
// reads must pass over.
std::string HeaderRecord(std::uint8_t low, std::uint8_t high) {
  std::string record(53, '\xEE');
  record[0] = static_cast<char>(low);
  record[1] = static_cast<char>(high);
  return record;
}

// An entry record with its fields set and every byte that is not read 0xEE.
std::string EntryRecord(std::uint8_t fileNumber, std::uint8_t fieldCount, const std::string& name,
                        const std::string& startDate, const std::string& endDate,
                        const std::string& ticker) {
  std::string record(53, '\xEE');
  record[0] = static_cast<char>(fileNumber);
  record[4] = static_cast<char>(fieldCount);
  // Each text passed in must be exactly as long as the span it replaces; a shorter one would
  // shrink the record and shift the fields behind it. Bytes 1-3, 5-6, 23-24, 33-35 and 52 keep the
  // 0xEE filler.
  record.replace(7, 16, name);
  record.replace(25, 4, startDate);
  record.replace(29, 4, endDate);
  record.replace(36, 16, ticker);
  return record;
}

// Starts from a fresh MasterRecord, so the result holds nothing of an earlier entry. Errors from
// CopyRecordFields pass through to the caller.
MasterRecord FieldsOf(int channel) {
  MasterRecord record;
  CopyRecordFields(channel, record);
  return record;
}

// Keeps zero bytes, so dates compare over their full four bytes.
std::string Bytes(const std::array<std::uint8_t, 4>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

class DirectoryFile : public FileTreeTest {
 protected:
  void SetUp() override {
    // The override replaces the base SetUp, so it has to be called here, before the tree is used.
    FileTreeTest::SetUp();
    MakeHostDirectory(tree.Path("Data"));
  }

  // Closes channel 1 again so that one test can count several files in turn.
  float CountOf(const std::string& masterBytes) {
    WriteHostFile(tree.Path("Data/MASTER"), masterBytes);
    float count = OpenDirectoryFile("c:\\data\\");
    CloseChannel(1);
    return count;
  }
};

// The explicit length 4 is needed because these dates begin with a zero byte, which would end a
// plain literal at once.
const std::string kFirst = EntryRecord(7, 5, "ABC             ", std::string("\x00\x00\x00\x81", 4),
                                       std::string("\x00\x00\x20\x84", 4), "TICKER1234567890");
// Zero, quote, comma and Ctrl-Z have a meaning when items are read as text; here they must come
// back as plain bytes. File number 255 shows that the byte is unsigned.
const std::string kSecond = EntryRecord(255, 0, std::string("Z\0\"x,y\x1A       .", 16),
                                        "\x01\x02\x03\x04", "\xFF\xFE\xFD\xFC", "T2              ");

}  // namespace

TEST_F(DirectoryFile, EntryCountIsASigned16BitNumber) {
  struct Case {
    std::uint8_t low, high;
    float count;
  };
  // The low byte comes first: 0x34, 0x12 is 0x1234, or 4660. From 0x8000 up the count is negative,
  // so 0x00, 0x80 gives -32768.
  const Case cases[] = {
      {0x00, 0x00, 0.0f},      {0x05, 0x00, 5.0f},     {0xFF, 0xFF, -1.0f},
      {0x00, 0x80, -32768.0f}, {0xFF, 0x7F, 32767.0f}, {0x34, 0x12, 4660.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(CountOf(HeaderRecord(c.low, c.high)), c.count);
  // Bytes the file doesn't have count as zero, so an empty master has no entries.
  EXPECT_EQ(CountOf(""), 0.0f);
  EXPECT_EQ(CountOf("\x02"), 2.0f);  // a file cut inside the header
}

TEST_F(DirectoryFile, EntryFieldsComeFromTheirRecord) {
  WriteHostFile(tree.Path("Data/MASTER"), HeaderRecord(2, 0) + kFirst + kSecond);
  ASSERT_EQ(OpenDirectoryFile("c:\\data\\"), 2.0f);
  ReadRecord(1, 2);
  MasterRecord first = FieldsOf(1);
  EXPECT_EQ(first.fileNumber, 7);
  EXPECT_EQ(first.fieldCount, 5);
  EXPECT_EQ(first.entryName, "ABC             ");
  EXPECT_EQ(Bytes(first.startDate), std::string("\x00\x00\x00\x81", 4));
  EXPECT_EQ(Bytes(first.endDate), std::string("\x00\x00\x20\x84", 4));
  EXPECT_EQ(first.ticker, "TICKER1234567890");
  ReadRecord(1, 3);
  MasterRecord second = FieldsOf(1);
  EXPECT_EQ(second.fileNumber, 255);
  EXPECT_EQ(second.fieldCount, 0);
  EXPECT_EQ(second.entryName, std::string("Z\0\"x,y\x1A       .", 16));
  EXPECT_EQ(Bytes(second.startDate), "\x01\x02\x03\x04");
  EXPECT_EQ(Bytes(second.endDate), "\xFF\xFE\xFD\xFC");
  EXPECT_EQ(second.ticker, "T2              ");
  ReadRecord(1, 2);  // records are read by number, in any order
  EXPECT_EQ(FieldsOf(1).entryName, "ABC             ");
}

TEST_F(DirectoryFile, RecordsPastTheEndReadAsZeros) {
  // The count says 5, but the file ends 20 bytes into the third entry.
  WriteHostFile(tree.Path("Data/MASTER"),
                HeaderRecord(5, 0) + kFirst + kSecond + kFirst.substr(0, 20));
  ASSERT_EQ(OpenDirectoryFile("c:\\data\\"), 5.0f);
  // One record filled again and again, as the listing fills it: nothing of a longer entry before
  // stays behind.
  MasterRecord entry;
  ReadRecord(1, 3);
  CopyRecordFields(1, entry);
  ReadRecord(1, 4);
  CopyRecordFields(1, entry);
  // Record 4 has 20 of its 53 bytes. The name starts at byte 7, so 13 of its characters are there
  // and the last three are zeros; the end date and ticker lie wholly past the end.
  EXPECT_EQ(entry.fileNumber, 7);
  EXPECT_EQ(entry.entryName, "ABC          " + std::string(3, '\0'));
  EXPECT_EQ(entry.ticker, std::string(16, '\0'));
  EXPECT_EQ(Bytes(entry.endDate), std::string(4, '\0'));
  // Records 5 and 6 are still within the announced five entries (2 to 6), while 1000 is beyond
  // them; all three read as zeros without an error.
  for (std::int32_t past : {5, 6, 1000}) {
    ReadRecord(1, past);
    CopyRecordFields(1, entry);
    EXPECT_EQ(entry.entryName, std::string(16, '\0')) << past;
    EXPECT_EQ(entry.fileNumber, 0);
    EXPECT_EQ(Bytes(entry.startDate), std::string(4, '\0'));
  }
}

TEST_F(DirectoryFile, RecordNumbersAndChannels) {
  WriteHostFile(tree.Path("Data/MASTER"), HeaderRecord(1, 0) + kFirst);
  OpenDirectoryFile("c:\\data\\");
  // The offset of record 81037119 is the last to fit in 32 bits.
  EXPECT_EQ(RaisedError([] { ReadRecord(1, 81037119); }), 0);
  // Record n starts at (n - 1) * 53. For 81037119 that is 4294967254, 42 below 2^32; one record
  // more passes the limit.
  EXPECT_EQ(RaisedError([] { ReadRecord(1, 81037120); }), 63);
  EXPECT_EQ(RaisedError([] { ReadRecord(1, std::numeric_limits<std::int32_t>::max()); }), 63);
  EXPECT_EQ(RaisedError([] { ReadRecord(1, 0); }), 63);
  EXPECT_EQ(RaisedError([] { ReadRecord(1, -1); }), 63);
  EXPECT_EQ(RaisedError([] { ReadRecord(2, 1); }), 52);
  EXPECT_EQ(RaisedError([] { ReadRecord(2, 0); }), 63);  // the number is looked at first
  // The same file opened for Read is no record channel: both calls give 54, where a channel that
  // isn't open gives 52.
  OpenChannel(2, "c:\\data\\master", OpenMode::Read);
  EXPECT_EQ(RaisedError([] { ReadRecord(2, 1); }), 54);
  EXPECT_EQ(RaisedError([] { FieldsOf(2); }), 54);
  EXPECT_EQ(RaisedError([] { FieldsOf(3); }), 52);
}

TEST_F(DirectoryFile, AMissingMasterIsCreatedEmptyAndStays) {
  EXPECT_EQ(OpenDirectoryFile("c:\\data\\"), 0.0f);
  CloseChannel(1);
  EXPECT_EQ(ReadHostFile(tree.Path("Data/master")), "");
  EXPECT_EQ(OpenDirectoryFile(""), 0.0f);  // an empty path: master of the start directory
  CloseChannel(1);
  EXPECT_TRUE(HostEntryExists(tree.Path("master")));
  // "c:\data" and "master" join to "datamaster", which is cut to eight plus three characters.
  EXPECT_EQ(OpenDirectoryFile("c:\\data"), 0.0f);  // no closing separator: C:\DATAMAST.ER
  CloseChannel(1);
  EXPECT_TRUE(HostEntryExists(tree.Path("datamast.er")));
}

TEST_F(DirectoryFile, AReadOnlyMasterIsRead) {
  WriteHostFile(tree.Path("Data/MASTER"), HeaderRecord(1, 0) + kFirst);
  ImmutableGuard readOnly(tree.Path("Data/MASTER"));
  // Without the flag the file would still be writable and the test would show nothing.
  if (!readOnly.applied) GTEST_SKIP() << "no immutable flag on this file system";
  ASSERT_EQ(OpenDirectoryFile("c:\\data\\"), 1.0f);
  ReadRecord(1, 2);
  EXPECT_EQ(FieldsOf(1).entryName, "ABC             ");
}

TEST_F(DirectoryFile, AMasterOnAReadOnlyFileSystemIsRead) {
  MountGuard mounted(tree.Path("disc"), 64 * 1024);
  if (!mounted.applied) GTEST_SKIP() << "no privilege to mount a file system";
  WriteHostFile(tree.Path("disc/master"), HeaderRecord(1, 0) + kFirst);
  // The master has to be written before the remount, after which nothing can be added.
  ASSERT_TRUE(mounted.RemountReadOnly());
  ASSERT_EQ(OpenDirectoryFile("c:\\disc\\"), 1.0f);
  ReadRecord(1, 2);
  EXPECT_EQ(FieldsOf(1).entryName, "ABC             ");
  CloseChannel(1);
  // Nothing can be created or written there: a missing master, a log, a saved path.
  EXPECT_EQ(RaisedError([] { OpenDirectoryFile("c:\\disc\\empty"); }), 75);
  EXPECT_EQ(RaisedError([] { OpenChannel(4, "c:\\disc\\master", OpenMode::Append); }), 75);
  EXPECT_EQ(RaisedError([] { OpenChannel(2, "c:\\disc\\master", OpenMode::Write); }), 75);
  // "empty" plus "master" would have become EMPTYMAS.TER; the failed open must leave no such file.
  EXPECT_FALSE(HostEntryExists(tree.Path("disc/emptymas.ter")));
}

TEST_F(DirectoryFile, DataPathsThatFail) {
  MakeHostDirectory(tree.Path("empty"));
  ImmutableGuard readOnly(tree.Path("empty"));
  struct Case {
    std::string dataPath;
    int error;
  };
  // "master" is added before the name is resolved: "q:master" fails there with 68, whereas
  // "a:master" resolves and the open gives 71.
  const Case cases[] = {
      {"c:\\nosuch\\", 76}, {"a:", 71},          {"q:", 68},
      {"c:\\da*a\\", 64},   {"c:\\data?\\", 64}, {"lpt1:", 68},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RaisedError([&] { OpenDirectoryFile(c.dataPath); }), c.error) << c.dataPath;
    EXPECT_FALSE(IsChannelOpen(1));
  }
  // Checked here instead of skipping the test, so the cases above run even where the flag can't be
  // set.
  if (readOnly.applied) {
    EXPECT_EQ(RaisedError([] { OpenDirectoryFile("c:\\empty\\"); }), 75);
  }
}

TEST_F(DirectoryFile, ANameLongerThanAStringFailsBeforeAnythingIsCreated) {
  // 32762 characters and the six of "master" make 32768, one over the limit. This call must come
  // first, since the one that fits creates the very file whose absence is checked.
  EXPECT_EQ(RaisedError([] { OpenDirectoryFile(std::string(32762, 'a')); }), 5);
  EXPECT_FALSE(IsChannelOpen(1));
  EXPECT_FALSE(HostEntryExists(tree.Path("aaaaaaaa.aaa")));
  EXPECT_EQ(OpenDirectoryFile(std::string(32761, 'a')), 0.0f);  // 32,767 bytes with "master"
  EXPECT_TRUE(HostEntryExists(tree.Path("aaaaaaaa.aaa")));
}

// The number is written without padding; 0 and 255 are the ends of what the file number byte can
// hold.
TEST(DataFileName, FileNumberInDecimal) {
  EXPECT_EQ(DataFileName(0), "F0.dat");
  EXPECT_EQ(DataFileName(7), "F7.dat");
  EXPECT_EQ(DataFileName(10), "F10.dat");
  EXPECT_EQ(DataFileName(255), "F255.dat");
}
