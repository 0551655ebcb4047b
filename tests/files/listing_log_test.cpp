#include "files/listing_log.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "files/channels.h"
#include "platform/host/host_paths.h"
#include "support/lock_holder.h"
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

std::string Line(const std::string& text, int number) {
  return "\"" + Name(text) + "\",\"" + std::to_string(number) + "\"\r\n";
}

// Appends the line as the listing does, pausing between tries while another program holds the
// log's lock; `onHeld` is called after each try that found it held.
template <typename OnHeld>
void Append(const std::string& name, int number, std::chrono::milliseconds limit, OnHeld onHeld) {
  LockWait wait{limit};
  while (!AppendLogLine(name, static_cast<std::uint8_t>(number), wait)) {
    onHeld();
    usleep(static_cast<useconds_t>(wait.pause.count() * 1000));
  }
}

void Append(const std::string& name, int number) {
  Append(name, number, kLockWait, [] {});
}

// Whether process `pid` has the file `path` open.
bool HasOpen(pid_t pid, const std::string& path) {
  std::error_code ignored;
  std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& fd : std::filesystem::directory_iterator(fds, ignored)) {
    if (std::filesystem::read_symlink(fd.path(), ignored) == path) return true;
  }
  return false;
}

// Mounts directory `from` over directory `to` for the guard's lifetime.
struct BindMount {
  BindMount(const std::string& from, std::string over) : to(std::move(over)) {
    applied = mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) == 0;
  }
  ~BindMount() {
    if (applied) umount2(to.c_str(), MNT_DETACH);
  }
  std::string to;
  bool applied = false;
};

}  // namespace

TEST_F(ListingLog, OneLinePerEntryInItsByteForm) {
  EXPECT_FALSE(HostEntryExists(tree.Path("dte.fle")));
  Append(Name("ABC"), 12);
  EXPECT_EQ(Log(), "\"ABC             \",\"12\"\r\n");
  EXPECT_EQ(Log().size(), 25u);
  EXPECT_FALSE(IsChannelOpen(4));
  Append(Name("X"), 0);
  Append(Name("Y"), 255);
  // Nothing in a name is escaped or dropped: NUL, quote, comma, byte 255, Ctrl-Z.
  const std::string odd = Name(std::string("A\0\",B\xFF\x1A", 7));
  Append(odd, 7);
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
    Append(Name("ABC"), 1);
    EXPECT_EQ(Log(), c.result) << c.log;
  }
}

TEST_F(ListingLog, ACtrlZInALoggedNameNeverCostsALine) {
  const std::string zName = "AB" + kZ + "CD" + std::string(11, ' ');
  Append(Name("FIRST"), 1);
  Append(zName, 2);
  Append(Name("LAST"), 3);
  Append(zName, 4);
  EXPECT_EQ(Log(), "\"FIRST           \",\"1\"\r\n\"" + zName + "\",\"2\"\r\n" +
                       "\"LAST            \",\"3\"\r\n\"" + zName + "\",\"4\"\r\n");
}

TEST_F(ListingLog, AReadOnlyLogStopsWithPathFileAccessError) {
  WriteHostFile(tree.Path("dte.fle"), "\"OLD             \",\"9\"\r\n");
  ImmutableGuard readOnly(tree.Path("dte.fle"));
  if (!readOnly.applied) GTEST_SKIP() << "no immutable flag on this file system";
  EXPECT_EQ(RaisedError([] { Append(Name("ABC"), 1); }), 75);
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
      int error = RaisedError([] { Append(Name("NEW ENTRY"), 12); });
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
  EXPECT_EQ(RaisedError([] { Append(Name("NEW ENTRY"), 12); }), 61);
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
        if (RaisedError([&] { Append(Name(letter + std::to_string(i)), i % 256); })) {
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

// Another program keeps the log locked: the line waits for it as long as it is given, then the run
// stops with 70, the log as it was and its handle given back.
TEST_F(ListingLog, ALockHeldOnIsWaitedForThenStopsWithPermissionDenied) {
  const std::string old = Line("OLD", 9);
  WriteHostFile(tree.Path("dte.fle"), old);
  LockHolder holder(tree.Path("dte.fle"));
  ASSERT_TRUE(holder.locked);
  std::chrono::milliseconds paused{0};
  LockWait wait{std::chrono::milliseconds(200)};
  EXPECT_EQ(RaisedError([&] {
              while (!AppendLogLine(Name("NEW"), 1, wait)) paused += wait.pause;
            }),
            70);
  EXPECT_EQ(paused, wait.limit);  // the pauses, growing, add up to the wait
  EXPECT_FALSE(IsChannelOpen(4));
  EXPECT_FALSE(HasOpen(getpid(), tree.Path("dte.fle")));
  EXPECT_EQ(Log(), old);
  EXPECT_EQ(RaisedError([] { OpenChannel(4, "dte.fle", OpenMode::Append); }), 70);  // no wait
}

// The holder lets go once the line has found the lock held; the line then takes its turn.
TEST_F(ListingLog, ALockLetGoWhileTheLineWaitsIsTakenInTurn) {
  const std::string old = Line("OLD", 9);
  WriteHostFile(tree.Path("dte.fle"), old);
  LockHolder holder(tree.Path("dte.fle"));
  ASSERT_TRUE(holder.locked);
  int held = 0;
  Append(Name("NEW"), 1, std::chrono::minutes(5), [&] {
    ++held;
    holder.LetGo();
  });
  EXPECT_EQ(held, 1);
  EXPECT_EQ(Log(), old + Line("NEW", 1));
}

// Drive C: is the directory the run started in: once its path names another directory (one
// mounted over it, or one made anew where it was moved away) with a log of another spelling in
// it, the lines go on in drive C:'s own log, and nothing is made or written in the other.
TEST_F(ListingLog, LinesGoOnInTheStartDirectoryWhateverItsPathNamesLater) {
  const std::string old = Line("OLD", 9);
  for (bool mounted : {true, false}) {
    TempTree other;
    std::string start = other.Path("parent/c");
    MakeHostDirectory(start);
    SetStartDirectory(start);
    Append(Name("FIRST"), 1);
    std::optional<BindMount> over;
    if (mounted) {
      MakeHostDirectory(other.Path("mounted"));
      WriteHostFile(other.Path("mounted/DTE.FLE"), old);
      over.emplace(other.Path("mounted"), start);
      if (!over->applied) {
        GTEST_SKIP() << "no privilege to mount a directory over another: " << strerror(errno);
      }
    } else {
      ASSERT_EQ(std::rename(other.Path("parent").c_str(), other.Path("moved").c_str()), 0);
      MakeHostDirectory(start);
      WriteHostFile(start + "/DTE.FLE", old);
    }
    Append(Name("SECOND"), 2);
    EXPECT_EQ(ReadHostFile(start + "/DTE.FLE"), old) << mounted;
    EXPECT_FALSE(HostEntryExists(start + "/dte.fle")) << mounted;
    over.reset();
    std::string first = mounted ? start : other.Path("moved/c");
    EXPECT_EQ(ReadHostFile(first + "/dte.fle"), Line("FIRST", 1) + Line("SECOND", 2)) << mounted;
  }
}
