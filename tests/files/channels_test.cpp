#include "files/channels.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <string>

#include "files/data_path_file.h"
#include "files/directory_file.h"
#include "files/listing_log.h"
#include "platform/host/host_paths.h"
#include "support/test_support.h"

namespace {

class Channels : public FileTreeTest {
 protected:
  // Opens `name`, writes `bytes` through the channel and closes it.
  void WriteThrough(const std::string& name, OpenMode mode, const std::string& bytes) {
    OpenChannel(3, name, mode);
    for (char c : bytes) WriteByte(3, static_cast<std::uint8_t>(c));
    CloseChannel(3);
  }

  // Everything ReadByte gives on a read channel of `name` until the end of its text.
  std::string ReadThrough(const std::string& name) {
    OpenChannel(2, name, OpenMode::Read);
    std::string text;
    for (int byte = ReadByte(2); byte != kEndOfFile; byte = ReadByte(2)) text += char(byte);
    CloseChannel(2);
    return text;
  }
};

int OpenHandleCount() {
  int count = 0;
  DIR* fds = opendir("/proc/self/fd");
  while (readdir(fds) != nullptr) ++count;
  closedir(fds);
  return count;
}

// The error number and the report's address that `action` stops the run with.
template <typename Action>
std::pair<int, std::uint32_t> RaisedAt(Action&& action) {
  try {
    action();
  } catch (const RunStop& stop) {
    return {stop.stopCode, stop.address};
  }
  return {0, 0};
}

}  // namespace

TEST_F(Channels, NamesThatResolveAlikeAreOneFile) {
  WriteHostFile(tree.Path("default.pth"), "c:\\data\\\r\n");
  EXPECT_EQ(ReadThrough("default.pth "), "c:\\data\\\r\n");
  OpenChannel(1, "default.pth ", OpenMode::Read);
  EXPECT_EQ(FindChannel(1)->resolvedName, "C:\\DEFAULT.PTH");
  EXPECT_EQ(RaisedError([] { OpenChannel(2, "default.pth", OpenMode::Write); }), 55);
  EXPECT_EQ(RaisedError([] { OpenChannel(2, "C:\\DEFAULT.PTH", OpenMode::Append); }), 55);
  EXPECT_FALSE(IsChannelOpen(2));
  OpenChannel(2, "DEFAULT.PTH", OpenMode::Read);  // reading twice is allowed
  EXPECT_TRUE(IsChannelOpen(2));
}

TEST_F(Channels, ChannelNumbers) {
  WriteHostFile(tree.Path("a"), "");
  EXPECT_EQ(RaisedError([] { OpenChannel(0, "a", OpenMode::Read); }), 52);
  EXPECT_EQ(RaisedError([] { OpenChannel(256, "a", OpenMode::Read); }), 52);
  EXPECT_EQ(RaisedError([] { OpenChannel(0, "a*", OpenMode::Read); }), 64);  // the name first
  OpenChannel(255, "a", OpenMode::Read);
  EXPECT_EQ(RaisedError([] { OpenChannel(255, "a", OpenMode::Read); }), 55);
  EXPECT_EQ(FindChannel(0), nullptr);
  EXPECT_EQ(FindChannel(256), nullptr);
  CloseChannel(255);
  EXPECT_FALSE(IsChannelOpen(255));
  CloseChannel(255);  // a free number is passed over
  CloseChannel(0);
  EXPECT_EQ(RaisedError([] { ReadByte(255); }), 52);
  EXPECT_EQ(RaisedError([] { WriteByte(255, 'x'); }), 52);
}

TEST_F(Channels, OperationsOfAnotherModeFailWithBadFileMode) {
  WriteHostFile(tree.Path("a"), "abc");
  OpenChannel(1, "a", OpenMode::Read);
  OpenChannel(2, "b", OpenMode::Write);
  OpenChannel(3, "a", OpenMode::Record, 53);
  EXPECT_EQ(RaisedError([] { WriteByte(1, 'x'); }), 54);
  EXPECT_EQ(RaisedError([] { ReadByte(2); }), 54);
  EXPECT_EQ(RaisedError([] { UnreadByte(3); }), 54);
  EXPECT_EQ(RaisedError([] { WriteByte(3, 'x'); }), 54);
  EXPECT_EQ(RaisedError([] { FlushChannel(1); }), 0);  // nothing pending
}

TEST_F(Channels, ReadingStopsAtTheEndOrTheFirstCtrlZ) {
  const std::string z = "\x1A";
  struct Case {
    std::string file;
    std::string text;
  };
  const Case cases[] = {
      {"", ""},
      {"abc", "abc"},
      {z + "abc", ""},
      {"ab" + z + "cd" + z, "ab"},
      {std::string("a\0b\r\n", 5), std::string("a\0b\r\n", 5)},
      {std::string(1300, 'x') + z + "y", std::string(1300, 'x')},  // across buffer loads
  };
  for (const Case& c : cases) {
    WriteHostFile(tree.Path("t"), c.file);
    EXPECT_EQ(ReadThrough("t"), c.text) << c.file.size();
  }
  OpenChannel(1, "t", OpenMode::Read);  // its text ends at byte 1300
  for (int i = 0; i < 1300; ++i) ReadByte(1);
  EXPECT_EQ(ReadByte(1), kEndOfFile);
  EXPECT_EQ(ReadByte(1), kEndOfFile);  // and stays ended
}

TEST_F(Channels, UnreadByteGivesTheLastByteAgain) {
  std::string file;
  for (int i = 0; i < 1100; ++i) file += char('a' + i % 26);
  WriteHostFile(tree.Path("t"), file);
  OpenChannel(1, "t", OpenMode::Read);
  std::string text;
  // Every byte is read twice, at buffer loads too: 511, 512, 513 and 1023 to 1025 included.
  for (int byte = ReadByte(1); byte != kEndOfFile; byte = ReadByte(1)) {
    UnreadByte(1);
    EXPECT_EQ(ReadByte(1), byte);
    text += char(byte);
  }
  EXPECT_EQ(text, file);
}

// A number's record and buffer serve its next open again: nothing of the file before is left in
// them, neither a record's bytes nor a read's place nor a record length.
TEST_F(Channels, ANumberOpenedAgainKeepsNothingOfItsFileBefore) {
  WriteHostFile(tree.Path("long"), "ABCDEFGH");
  WriteHostFile(tree.Path("short"), "xyz");
  OpenChannel(3, "long", OpenMode::Record, 8);
  EXPECT_EQ(ReadRecordBytes(3, 0), 8u);
  CloseChannel(3);
  OpenChannel(3, "short", OpenMode::Record, 8);
  EXPECT_EQ(ReadRecordBytes(3, 0), 3u);
  EXPECT_EQ(FindChannel(3)->buffer, std::vector<std::uint8_t>({'x', 'y', 'z', 0, 0, 0, 0, 0}));
  CloseChannel(3);
  OpenChannel(3, "long", OpenMode::Record, 2);
  EXPECT_EQ(ReadRecordBytes(3, 2), 2u);
  EXPECT_EQ(FindChannel(3)->buffer, std::vector<std::uint8_t>({'C', 'D'}));
  CloseChannel(3);
  OpenChannel(3, "long", OpenMode::Read);
  EXPECT_EQ(ReadByte(3), 'A');
  CloseChannel(3);
  WriteThrough("long", OpenMode::Write, "ab");
  WriteThrough("long", OpenMode::Append, "c");
  EXPECT_EQ(ReadHostFile(tree.Path("long")), "abc");
}

// Which numbers are open is looked at across the whole range of numbers.
TEST_F(Channels, AFileOpenOnAnyNumberIsOpen) {
  WriteHostFile(tree.Path("a"), "");
  for (int number : {1, 63, 64, 65, 130, 255}) {
    OpenChannel(number, "a", OpenMode::Read);
    EXPECT_TRUE(AnyChannelOpen()) << number;
    EXPECT_EQ(RaisedError([] { OpenChannel(2, "a", OpenMode::Append); }), 55) << number;
    CloseChannel(number);
    EXPECT_FALSE(AnyChannelOpen()) << number;
  }
  OpenChannel(2, "a", OpenMode::Append);
  EXPECT_TRUE(IsChannelOpen(2));
}

TEST_F(Channels, WriteModeReplacesTheContentsOnlyOnceBytesAreWritten) {
  WriteHostFile(tree.Path("default.pth"), "c:\\a rather long old path\\\r\nsecond line\r\n");
  WriteThrough("default.pth", OpenMode::Write, "");
  EXPECT_EQ(ReadHostFile(tree.Path("default.pth")),
            "c:\\a rather long old path\\\r\nsecond line\r\n");
  WriteThrough("default.pth", OpenMode::Write, "c:\\x\\\r\n");
  EXPECT_EQ(ReadHostFile(tree.Path("default.pth")), "c:\\x\\\r\n");
  WriteThrough("DEFAULT.PTH", OpenMode::Write, std::string("\x1A\0\xFF", 3));
  EXPECT_EQ(ReadHostFile(tree.Path("default.pth")), std::string("\x1A\0\xFF", 3));
}

TEST_F(Channels, WriteModePassesTextOnIn512BytePieces) {
  std::string old(2000, 'o');
  WriteHostFile(tree.Path("big"), old);
  std::string text;
  for (int i = 0; i < 1300; ++i) text += char('0' + i % 10);
  OpenChannel(1, "big", OpenMode::Write);
  for (int i = 0; i < 512; ++i) WriteByte(1, text[i]);
  EXPECT_EQ(ReadHostFile(tree.Path("big")), old);  // nothing written yet
  WriteByte(1, text[512]);
  // The first 512 bytes stand over the old ones; the rest of the old ones goes at the close.
  EXPECT_EQ(ReadHostFile(tree.Path("big")), text.substr(0, 512) + old.substr(512));
  for (int i = 513; i < 1300; ++i) WriteByte(1, text[i]);
  CloseChannel(1);
  EXPECT_EQ(ReadHostFile(tree.Path("big")), text);
}

// WriteBytes fills the buffer to its end, and passes it on only when the next byte comes, as
// WriteByte does: a piece that fills it and one that goes across two buffers.
TEST_F(Channels, WriteBytesPassesTextOnAsWriteByteDoes) {
  std::string text;
  for (int i = 0; i < 1300; ++i) text += char('0' + i % 10);
  OpenChannel(1, "big", OpenMode::Write);
  WriteBytes(1, std::string_view(text).substr(0, 100));
  WriteBytes(1, std::string_view(text).substr(100, 412));
  EXPECT_EQ(ReadHostFile(tree.Path("big")), "");
  WriteBytes(1, std::string_view(text).substr(512));
  EXPECT_EQ(ReadHostFile(tree.Path("big")), text.substr(0, 1024));
  CloseChannel(1);
  EXPECT_EQ(ReadHostFile(tree.Path("big")), text);
}

TEST_F(Channels, MissingFilesAreCreatedInTheModesThatWrite) {
  OpenChannel(1, "New.Txt", OpenMode::Write);
  OpenChannel(2, "dte.fle", OpenMode::Append);
  OpenChannel(3, "MASTER", OpenMode::Record, 53);
  for (const char* created : {"new.txt", "dte.fle", "master"}) {
    EXPECT_EQ(ReadHostFile(tree.Path(created)), "") << created;
  }
  EXPECT_EQ(RaisedError([] { OpenChannel(4, "missing", OpenMode::Read); }), 53);
  EXPECT_FALSE(HostEntryExists(tree.Path("missing")));
}

TEST_F(Channels, AppendStartsAtTheEndOrAtAnEndMark) {
  const std::string z = "\x1A";  // Ctrl-Z
  const std::string line = "\"NAME            \",\"1\"\r\n";
  const std::string zLine = "\"AB" + z + "CD           \",\"255\"\r\n";
  struct Case {
    std::string file;
    std::string added;
    std::string result;
  };
  const Case cases[] = {
      {"", "new", "new"},
      {line, "new", line + "new"},
      {line + z, "new", line + "new"},
      {line + z + z + z, "n", line + "n" + z + z},  // bytes behind the mark stay
      {line + "ab" + z + "cdefg", "new", line + "abnewefg"},
      {line + "ab" + z + "cd", "new!", line + "abnew!"},
      {z, "new", "new"},
      {z + std::string(200, 'x'), "new", z + std::string(200, 'x') + "new"},
      // The mark is the 128th byte from the end, the first one looked at.
      {std::string(100, 'x') + z + std::string(127, 'y'), "new",
       std::string(100, 'x') + "new" + std::string(125, 'y')},
      // The first mark counts, whatever follows it.
      {"line1\r\n" + z + "old\r\n", "new", "line1\r\nnewd\r\n"},
      {"a" + z + "b\r\n" + z + "cdef", "new", "anew\n" + z + "cdef"},
      {"a" + z + "\rbcde", "new", "anewcde"},
      // Only a mark inside the name of a whole log line is passed over, also where the line
      // begins before the last 128 bytes.
      {zLine, "new", zLine + "new"},
      {zLine + "ab" + z, "new", zLine + "abnew"},
      {zLine + std::string(110, 'y'), "new", zLine + std::string(110, 'y') + "new"},
      {zLine.substr(0, 23), "new", "\"ABnew" + zLine.substr(6, 17)},  // no line end
      {"\"AB" + z + "C\",\"2\"\r\n", "new", "\"ABnew,\"2\"\r\n"},     // a short name
  };
  for (const Case& c : cases) {
    WriteHostFile(tree.Path("dte.fle"), c.file);
    WriteThrough("dte.fle", OpenMode::Append, c.added);
    EXPECT_EQ(ReadHostFile(tree.Path("dte.fle")), c.result) << c.file;
  }
}

TEST_F(Channels, RecordModeTakesReadOnlyAccessOfAReadOnlyFile) {
  WriteHostFile(tree.Path("master"), "records");
  ImmutableGuard readOnly(tree.Path("master"));
  if (!readOnly.applied) GTEST_SKIP() << "no immutable flag on this file system";
  OpenChannel(1, "master", OpenMode::Record, 53);
  EXPECT_TRUE(IsChannelOpen(1));
  EXPECT_EQ(ReadThrough("master"), "records");
  CloseChannel(1);
  EXPECT_EQ(RaisedError([] { OpenChannel(3, "master", OpenMode::Write); }), 75);
  EXPECT_EQ(RaisedError([] { OpenChannel(3, "master", OpenMode::Append); }), 75);
  EXPECT_FALSE(IsChannelOpen(3));
}

TEST_F(Channels, OpenFailuresTheHostCanProduce) {
  MakeHostDirectory(tree.Path("locked"));
  MakeHostDirectory(tree.Path("folder"));
  WriteHostFile(tree.Path("plain"), "");
  ASSERT_EQ(mkfifo(tree.Path("pipe").c_str(), 0644), 0);
  ImmutableGuard readOnlyDirectory(tree.Path("locked"));
  if (!readOnlyDirectory.applied) GTEST_SKIP() << "no immutable flag on this file system";
  struct Case {
    std::string name;
    int byMode[4];  // read, write, append, record
  };
  const Case cases[] = {
      {"locked\\master", {53, 75, 75, 75}},  // cannot be created
      {"nosuch\\master", {76, 76, 76, 76}}, {"plain\\master", {76, 76, 76, 76}},
      {"folder", {75, 75, 75, 75}},  // a directory where a file is wanted
      {"pipe", {75, 75, 75, 75}},    // a pipe, with no reader or writer at its other end
      {"c:\\", {75, 75, 75, 75}},           {"a:\\master", {71, 71, 71, 71}},
      {"q:\\master", {68, 68, 68, 68}},     {"kybd:", {68, 68, 68, 68}},
  };
  const OpenMode modes[] = {OpenMode::Read, OpenMode::Write, OpenMode::Append, OpenMode::Record};
  int handles = OpenHandleCount();
  for (const Case& c : cases) {
    for (int m = 0; m < 4; ++m) {
      EXPECT_EQ(RaisedError([&] { OpenChannel(1, c.name, modes[m], 53); }), c.byMode[m])
          << c.name << " mode " << m;
      EXPECT_FALSE(IsChannelOpen(1));
    }
  }
  EXPECT_FALSE(HostEntryExists(tree.Path("locked/master")));
  EXPECT_EQ(OpenHandleCount(), handles);  // nothing opened on the way stays open
}

TEST_F(Channels, AFailedWriteFreesTheChannelBeforeTheErrorIsRaised) {
  // The file may grow to 100 bytes: the flush of the 513th byte fails, and so does the close.
  int atFlush = InChildWithFileSizeLimit(100, [] {
    OpenChannel(1, "big", OpenMode::Write);
    int error = RaisedError([] {
      for (int i = 0; i < 513; ++i) WriteByte(1, 'x');
    });
    return IsChannelOpen(1) ? 1 : error;
  });
  EXPECT_EQ(atFlush, 61);
  EXPECT_EQ(ReadHostFile(tree.Path("big")), "");  // as the open created it
  // A later flush cut short puts back the old bytes the earlier ones covered as well.
  WriteHostFile(tree.Path("old"), std::string(2000, 'o'));
  int atSecondFlush = InChildWithFileSizeLimit(1000, [] {
    OpenChannel(1, "old", OpenMode::Write);
    return RaisedError([] {
      for (int i = 0; i < 1300; ++i) WriteByte(1, 'x');
    });
  });
  EXPECT_EQ(atSecondFlush, 61);
  EXPECT_EQ(ReadHostFile(tree.Path("old")), std::string(2000, 'o'));
  int atClose = InChildWithFileSizeLimit(100, [] {
    OpenChannel(4, "dte.fle", OpenMode::Append);
    for (int i = 0; i < 200; ++i) WriteByte(4, 'y');
    int error = RaisedError([] { CloseChannel(4); });
    return IsChannelOpen(4) ? 1 : error;
  });
  EXPECT_EQ(atClose, 61);
}

// A close that fails stops the close of all after freeing its channel; the next call closes the
// rest, and the bytes of each channel that could be written are on disk.
TEST_F(Channels, CloseAllStopsAtAFailedCloseAndTheNextCallClosesTheRest) {
  int result = InChildWithFileSizeLimit(100, [] {
    OpenChannel(2, "big", OpenMode::Write);
    for (int i = 0; i < 200; ++i) WriteByte(2, 'x');
    OpenChannel(7, "small", OpenMode::Write);
    WriteByte(7, 's');
    int error = RaisedError([] { CloseAllChannels(); });
    if (error != 61 || IsChannelOpen(2) || !IsChannelOpen(7)) return 1;
    CloseAllChannels();
    return IsChannelOpen(7) ? 2 : 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadHostFile(tree.Path("small")), "s");
}

// The address of a report names the program's own call that failed, not the place inside the
// channels where the failure was found: each call its own address, the same one every time.
TEST_F(Channels, EachFailingCallOfTheProgramHasItsOwnAddress) {
  MakeHostDirectory(tree.Path("data/master"));
  MakeHostDirectory(tree.Path("dte.fle"));
  auto missingPathFile = RaisedAt([] { LoadDataPath(); });
  EXPECT_EQ(missingPathFile.first, 53);
  EXPECT_EQ(RaisedAt([] { LoadDataPath(); }), missingPathFile);
  WriteHostFile(tree.Path("default.pth"), "");
  auto emptyPathFile = RaisedAt([] { LoadDataPath(); });
  EXPECT_EQ(emptyPathFile.first, 62);
  CloseChannel(1);  // as the ending of the run would
  auto masterIsADirectory = RaisedAt([] { OpenDirectoryFile("c:\\data\\"); });
  EXPECT_EQ(masterIsADirectory.first, 75);
  auto noSuchDirectory = RaisedAt([] { OpenDirectoryFile("c:\\nosuch\\"); });
  EXPECT_EQ(noSuchDirectory, std::make_pair(76, masterIsADirectory.second));  // the same call
  auto logIsADirectory = RaisedAt([] {
    LockWait wait;
    AppendLogLine(std::string(16, 'A'), 1, wait);
  });
  EXPECT_EQ(logIsADirectory.first, 75);
  ImmutableGuard readOnly(tree.Path("default.pth"));
  std::set<std::uint32_t> addresses = {missingPathFile.second, emptyPathFile.second,
                                       masterIsADirectory.second, logIsADirectory.second};
  if (readOnly.applied) {
    auto readOnlySave = RaisedAt([] { BeginDataPathSave(); });
    EXPECT_EQ(readOnlySave.first, 75);
    addresses.insert(readOnlySave.second);
    EXPECT_EQ(addresses.size(), 5u);
  } else {
    EXPECT_EQ(addresses.size(), 4u);
  }
}
