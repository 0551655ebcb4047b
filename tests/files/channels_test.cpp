#include "files/channels.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/host_paths.h"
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

// Runs `action` in a child process whose files may grow to `sizeLimit` bytes, writes past it
// failing with EFBIG rather than a signal; gives the child's exit status.
template <typename Action>
int InChildWithFileSizeLimit(rlim_t sizeLimit, Action action) {
  pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{sizeLimit, sizeLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(action());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
  EXPECT_EQ(ReadHostFile(tree.Path("big")), text.substr(0, 512));
  for (int i = 513; i < 1300; ++i) WriteByte(1, text[i]);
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
      // A mark inside a line that ends in CR LF is part of that line.
      {"\"AB" + z + "C\",\"2\"\r\n", "new", "\"AB" + z + "C\",\"2\"\r\nnew"},
      {"a" + z + "b\r\n" + z + "cdef", "new", "a" + z + "b\r\nnewef"},
      {"a" + z + "\rbcde", "new", "anewcde"},  // a CR without its LF is no line end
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
  EXPECT_EQ(ReadHostFile(tree.Path("big")), std::string(100, 'x'));
  int atClose = InChildWithFileSizeLimit(100, [] {
    OpenChannel(4, "dte.fle", OpenMode::Append);
    for (int i = 0; i < 200; ++i) WriteByte(4, 'y');
    int error = RaisedError([] { CloseChannel(4); });
    return IsChannelOpen(4) ? 1 : error;
  });
  EXPECT_EQ(atClose, 61);
}
