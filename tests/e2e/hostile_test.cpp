// Hostile input through the real program: broken and strange files, the longest typed path, every
// byte value on the screen, and a terminal that changes size under a page. Every run ends with its
// error number or works, never hangs or crashes, keeps the user's files, and gives the terminal
// back.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "e2e/pty_harness.h"
#include "support/screen_texts.h"

namespace {

constexpr int kGrey = 7, kBlack = 0;

const std::string kOldLog = "\"OLD ENTRY       \",\"9\"\r\n";
const std::string kOldDataPath = "data\\\r\n";
// Far more key waits than any case has (a run of these files ends within a few pages).
constexpr int kKeyWaitLimit = 100;

// What stands where the program expects a file.
enum class Kind { File, Directory, Pipe };

void MakeNode(const std::string& path, Kind kind, const std::string& bytes) {
  if (kind == Kind::File) WriteFile(path, bytes);
  if (kind == Kind::Directory) {
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
    WriteFile(path + "/inside", bytes);  // a directory's contents must stay as they were too
  }
  if (kind == Kind::Pipe) {
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
  }
}

std::string NodeBytes(const std::string& path, Kind kind) {
  return kind == Kind::Directory ? ReadFile(path + "/inside") : ReadFile(path);
}

std::string LogLine(const std::string& name16, int fileNumber) {
  return "\"" + name16 + "\",\"" + std::to_string(fileNumber) + "\"\r\n";
}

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

std::string NameOf(const MasterEntry& entry) {
  return Fit(entry.name, 16);
}

// A start directory with default.pth, a data directory "data" holding `master`, and a dte.fle that
// already holds a line, each of them of the kind asked for.
struct Files {
  std::string dataPath = kOldDataPath;
  Kind dataPathKind = Kind::File;
  std::string master;
  Kind masterKind = Kind::File;
  Kind logKind = Kind::File;
};

RunOptions Prepare(const Files& files) {
  RunOptions options;
  options.directory = MakeTempDirectory();
  MakeNode(options.directory + "/default.pth", files.dataPathKind, files.dataPath);
  EXPECT_EQ(mkdir((options.directory + "/data").c_str(), 0755), 0);
  MakeNode(options.directory + "/data/master", files.masterKind, files.master);
  MakeNode(options.directory + "/dte.fle", files.logKind, kOldLog);
  return options;
}

// A user who presses Enter whenever the program waits for a key: no to the question, on at every
// page, and past the closing prompt and the key wait. False when the run has not ended after
// `keyWaits` of them, or has stalled.
bool PressEnterUntilExit(TerminalRun& run, int keyWaits = kKeyWaitLimit) {
  for (int wait = 0; wait < keyWaits; ++wait) {
    if (!WaitForKeyRead(run)) return WaitForExit(run);
    SendKeys(run, "\r");
  }
  return false;
}

// The row on which a line starting with `text` stands, or 0.
int RowStarting(TerminalRun& run, const std::string& text) {
  std::vector<std::string> rows = ScreenRows(run);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].compare(0, text.size(), text) == 0) return static_cast<int>(i) + 1;
  }
  return 0;
}

void ExpectRestoredScreen(TerminalRun& run) {
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(run, row), Blank(80)) << row;
  EXPECT_EQ(CellAt(run, 12, 40).foreground, kGrey);
  EXPECT_EQ(CellAt(run, 12, 40).background, kBlack);
  int row = 0, column = 0;
  CursorAt(run, row, column);
  EXPECT_EQ(row, 6);
  EXPECT_EQ(column, 1);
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

namespace {

int Count(const std::string& bytes, char c) {
  return static_cast<int>(std::count(bytes.begin(), bytes.end(), c));
}

// Answers the question with Enter and waits for the closing prompt of a listing without page wait.
void ListToTheClosingPrompt(TerminalRun& run) {
  ASSERT_TRUE(WaitForText(run, 13, 1, kAnswerPrompt)) << RowText(run, 13);
  SendKeys(run, "\r");
  ASSERT_TRUE(WaitForText(run, 25, 32, "PRESS ANY KEY")) << RowText(run, 25);
}

void EndAtTheClosingPrompt(TerminalRun& run) {
  SendKeys(run, "\r");
  ASSERT_TRUE(WaitForExit(run));
  EXPECT_EQ(run.status, 0);
  ExpectModesGivenBack(run);
}

}  // namespace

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

namespace {

// The codes the screen acts on instead of showing them.
bool ActedOn(int code) {
  return code == 7 || (code >= 9 && code <= 13) || (code >= 28 && code <= 31);
}

// Every code that shows as a glyph: 1 to 255, then 0, which may not begin a name.
std::vector<int> ShownCodes() {
  std::vector<int> codes;
  for (int code = 1; code <= 255; ++code) {
    if (!ActedOn(code)) codes.push_back(code);
  }
  codes.push_back(0);
  return codes;
}

// The shown codes in the 16 name bytes and the 11 shown ticker bytes of as many entries as they
// fill (ten), and the cell of the screen where each code lands.
constexpr int kBytesPerEntry = 27;

std::vector<MasterEntry> EntriesOfCodes(const std::vector<int>& codes) {
  std::vector<MasterEntry> entries;
  for (std::size_t at = 0; at < codes.size(); at += kBytesPerEntry) {
    std::string bytes;
    for (std::size_t i = at; i < std::min(at + kBytesPerEntry, codes.size()); ++i) {
      bytes += static_cast<char>(codes[i]);
    }
    entries.push_back({1, 7, bytes.substr(0, 16), bytes.size() > 16 ? bytes.substr(16) : ""});
  }
  return entries;
}

void CellOfCode(std::size_t index, int& row, int& column) {
  int inEntry = static_cast<int>(index % kBytesPerEntry);
  row = 6 + static_cast<int>(index / kBytesPerEntry);
  column = inEntry < 16 ? 10 + inEntry : 70 + inEntry - 16;
}

RunOptions EveryCodeListed(const std::string& locale) {
  std::vector<MasterEntry> entries = EntriesOfCodes(ShownCodes());
  RunOptions options =
      Prepare({kOldDataPath, Kind::File, MasterFile(static_cast<int>(entries.size()), entries)});
  options.locale = locale;
  return options;
}

// The pictures that the control codes and 127 show, which no character set conversion gives.
const char* const kPictures[33] = {" ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙",
                                   "♂", "♀", "♪", "♫", "☼", "►", "◄", "↕", "‼", "¶", "§",
                                   "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼", "⌂"};

// The glyph of a code: the pictures below 32 and at 127, a blank for 255 (the no-break space),
// and the host's own conversion from code page 437 for the rest.
std::string ExpectedGlyph(int code) {
  if (code < 32) return kPictures[code];
  if (code == 127) return kPictures[32];
  if (code == 255) return " ";
  iconv_t conversion = iconv_open("UTF-8", "CP437");
  if (conversion == reinterpret_cast<iconv_t>(-1)) return "?";
  char in = static_cast<char>(code);
  char out[8];
  char* from = &in;
  char* to = out;
  std::size_t inLeft = 1, outLeft = sizeof out;
  iconv(conversion, &from, &inLeft, &to, &outLeft);
  iconv_close(conversion);
  return std::string(out, sizeof out - outLeft);
}

}  // namespace

TEST(Hostile, EveryCodeInNamesAndTickersShowsItsGlyph) {
  RunOptions options = EveryCodeListed("C.UTF-8");
  ProgramRun run(options);
  ListToTheClosingPrompt(*run);
  std::vector<int> codes = ShownCodes();
  for (std::size_t i = 0; i < codes.size(); ++i) {
    int row = 0, column = 0;
    CellOfCode(i, row, column);
    EXPECT_EQ(CellAt(*run, row, column).text, ExpectedGlyph(codes[i]))
        << "code " << codes[i] << " at " << row << "," << column;
  }
  // Nothing wrapped: the ten entries stand on ten rows.
  EXPECT_EQ(RowText(*run, 15).substr(0, 9), " 9       ");
  EXPECT_EQ(RowText(*run, 16), Blank(80));
  EndAtTheClosingPrompt(*run);
  std::string log = kOldLog;
  for (const MasterEntry& e : EntriesOfCodes(codes)) log += LogLine(NameOf(e), 1);
  EXPECT_EQ(ReadFile(options.directory + "/dte.fle"), log);  // every byte logged as stored
}

TEST(Hostile, PlainLocaleShowsAsciiStandIns) {
  ProgramRun run(EveryCodeListed("C"));
  ListToTheClosingPrompt(*run);
  std::vector<int> codes = ShownCodes();
  for (std::size_t i = 0; i < codes.size(); ++i) {
    int row = 0, column = 0;
    CellOfCode(i, row, column);
    std::string text = CellAt(*run, row, column).text;
    ASSERT_EQ(text.size(), 1u) << "code " << codes[i];
    EXPECT_TRUE(text[0] >= 32 && text[0] <= 126) << "code " << codes[i];
    if (codes[i] >= 32 && codes[i] <= 126) {
      EXPECT_EQ(text[0], codes[i]);
    }
  }
  // Box drawing as lines and corners, accented letters as their base letter.
  const std::pair<int, char> standIns[] = {{0xC4, '-'}, {0xB3, '|'}, {0xDA, '+'}, {0xC5, '+'},
                                           {0x80, 'C'}, {0x81, 'u'}, {0x82, 'e'}, {0xA4, 'n'}};
  for (auto [code, standIn] : standIns) {
    std::size_t at = std::find(codes.begin(), codes.end(), code) - codes.begin();
    int row = 0, column = 0;
    CellOfCode(at, row, column);
    EXPECT_EQ(CellAt(*run, row, column).text, std::string(1, standIn)) << "code " << code;
  }
  EndAtTheClosingPrompt(*run);
}

namespace {

// Cells that a run shows from (row, column) on.
struct Shown {
  int row;
  int column;
  std::string text;
};

struct ControlCase {
  const char* what;
  std::vector<MasterEntry> entries;
  std::vector<Shown> shown;
  int bells;
};

std::vector<ControlCase> ControlCases() {
  const MasterEntry first{1, 7, "FIRST", "T1"};
  auto one = [](const std::string& name, const std::string& ticker = "T1") {
    return std::vector<MasterEntry>{{1, 7, name, ticker}};
  };
  auto second = [&](const std::string& name) {
    return std::vector<MasterEntry>{first, {2, 7, name, "T2"}};
  };
  const std::string cdThenF2 = "CD" + Blank(27) + "F2.dat";
  // clang-format off
  return {
      {"7 sounds the bell", one("AB\aCD"), {{6, 10, "ABCD "}}, 1},
      // The tab takes B to column 17, the name's blanks then fill up to column 30, and the move to
      // column 30 starts a new row first.
      {"9 tabs", one("A\tB"), {{6, 1, Fit(" 0       A      B")}, {7, 30, "F1.dat"}}, 0},
      {"10 ends the row", one("AB\nCD"), {{6, 1, Fit(" 0       AB")}, {7, 1, "CD" + Blank(27) + "F1.dat"}}, 0},
      {"13 ends the row", one("AB\rCD"), {{6, 1, Fit(" 0       AB")}, {7, 1, "CD" + Blank(27) + "F1.dat"}}, 0},
      {"11 goes to the top", second("AB\vCD"), {{6, 1, cdThenF2}, {7, 1, Fit(" 1       AB")}}, 0},
      {"12 clears the list", second("AB\fCD"), {{6, 1, cdThenF2}, {7, 1, Blank(80)}}, 0},
      {"28 steps right", one("AB\x1C" "CD"), {{6, 10, "AB CD "}}, 0},
      {"29 steps left", one("AB\x1D" "CD"), {{6, 10, "ACD "}}, 0},
      {"30 goes up", second("AB\x1E" "CD"), {{6, 10, "FICD" + Blank(16) + "F2.dat"}, {7, 1, Fit(" 1       AB")}}, 0},
      {"31 goes down", one("AB\x1F" "CD"), {{6, 1, Fit(" 0       AB")}, {7, 1, Blank(11) + "CD" + Blank(16) + "F1.dat"}}, 0},
      {"13 in a ticker", one("NAME", "T\rX"), {{6, 70, Fit("T", 11)}, {7, 1, Fit("X")}}, 0},
  };
  // clang-format on
}

}  // namespace

TEST(Hostile, ControlBytesInNamesAndTickersActOnTheScreen) {
  for (const ControlCase& c : ControlCases()) {
    SCOPED_TRACE(c.what);
    RunOptions options = Prepare(
        {kOldDataPath, Kind::File, MasterFile(static_cast<int>(c.entries.size()), c.entries)});
    ProgramRun run(options);
    ListToTheClosingPrompt(*run);
    for (const Shown& s : c.shown) {
      EXPECT_EQ(RowText(*run, s.row).substr(s.column - 1, s.text.size()), s.text)
          << "row " << s.row;
    }
    EXPECT_EQ(Count(run->output, '\a'), c.bells);
    EndAtTheClosingPrompt(*run);
    std::string log = kOldLog;
    for (const MasterEntry& e : c.entries) log += LogLine(NameOf(e), e.fileNumber);
    EXPECT_EQ(ReadFile(options.directory + "/dte.fle"), log);  // the names logged as stored
  }
}

TEST(Hostile, TerminalShrunkToTwentyByFiveUnderAPageAndBack) {
  std::vector<MasterEntry> entries;
  for (int i = 1; i <= 16; ++i) entries.push_back({i, 7, "STOCK " + std::to_string(i), "TK"});
  RunOptions options = Prepare({kOldDataPath, Kind::File, MasterFile(16, entries)});
  ProgramRun run(options);
  ASSERT_TRUE(WaitForText(*run, 13, 1, kAnswerPrompt));
  SendKeys(*run, "\r");
  ASSERT_TRUE(WaitForText(*run, 20, 1, " 14      STOCK 15"));
  ResizeTerminal(*run, 5, 20);
  // The part around the cursor, which waits at (21, 1): rows 17 to 21, drawn afresh.
  ASSERT_TRUE(WaitForText(*run, 1, 1, " 11      STOCK 12   ")) << RowText(*run, 1);
  EXPECT_EQ(RowText(*run, 4), " 14      STOCK 15   ");
  EXPECT_EQ(RowText(*run, 5), Blank(20));
  // The next page is drawn while the terminal is small, then shown whole once it is large again.
  SendKeys(*run, "x");
  ASSERT_TRUE(WaitForKeyRead(*run));  // at the closing prompt, not ended
  ResizeTerminal(*run, 25, 80);
  ASSERT_TRUE(WaitForText(*run, 25, 32, "PRESS ANY KEY"));
  EXPECT_EQ(RowText(*run, 3), kHeader);
  EXPECT_EQ(RowText(*run, 6).substr(0, 36), Fit(" 15      STOCK 16", 29) + "F16.dat");
  for (int row = 7; row <= 21; ++row) EXPECT_EQ(RowText(*run, row), Blank(80)) << row;
  EXPECT_EQ(RowText(*run, 22), std::string(80, '='));
  EXPECT_EQ(RowText(*run, 23).substr(14, 20), "  PRESS ANY KEY TO S");
  EndAtTheClosingPrompt(*run);
  ExpectRestoredScreen(*run);
  std::string log = kOldLog;
  for (const MasterEntry& e : entries) log += LogLine(NameOf(e), e.fileNumber);
  EXPECT_EQ(ReadFile(options.directory + "/dte.fle"), log);
}

namespace {

// The sanitizers reserve far more address space than any limit below leaves.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimitsWork = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSpaceLimitsWork = false;
#else
constexpr bool kAddressSpaceLimitsWork = true;
#endif
#else
constexpr bool kAddressSpaceLimitsWork = true;
#endif

}  // namespace

// Short of memory from the start up: whatever the limit, the run ends by its own rules (a line on
// standard error and status 7, or the report of 7, or a whole run), never by an abort, and gives
// the terminal back. The limits go down until the program refuses to start; with less memory
// still, only the loader runs, which cannot start the program at all.
TEST(Hostile, AStartShortOfMemoryNeverAborts) {
  if (!kAddressSpaceLimitsWork) GTEST_SKIP() << "address space limits do not suit the sanitizers";
  bool refusedToStart = false;
  for (std::size_t kib = 7200; kib >= 5000; kib -= 40) {
    SCOPED_TRACE(kib);
    RunOptions options = Prepare({});
    options.addressSpaceLimit = kib * 1024;
    ProgramRun run(options);
    ASSERT_TRUE(PressEnterUntilExit(*run)) << "still running";
    std::filesystem::remove_all(options.directory);
    if (run->status == 127) break;
    EXPECT_TRUE(run->status == 0 || run->status == 7) << run->status;
    if (run->status == 7) {
      bool atStart = RowStarting(*run, "kavorin: not enough memory to start") != 0;
      refusedToStart = refusedToStart || atStart;
      EXPECT_TRUE(atStart ||
                  RowStarting(*run, "Out of memory in module KAVORIN  at address ") != 0);
    }
    ExpectModesGivenBack(*run);
    if (refusedToStart) break;
  }
  EXPECT_TRUE(refusedToStart);  // the limits went low enough to meet the start's own check
}

// Memory that runs out during the run ends it through the common ending: the report of 7 and the
// key wait, the files as they were.
TEST(Hostile, MemoryRunningOutInTheRunIsReported) {
  if (!kAddressSpaceLimitsWork) GTEST_SKIP() << "address space limits do not suit the sanitizers";
  Files files;
  files.dataPath = std::string(16 << 20, 'a');  // a path that does not fit in the memory left
  RunOptions options = Prepare(files);
  options.addressSpaceLimit = 24 << 20;
  ProgramRun run(options);
  ASSERT_TRUE(PressEnterUntilExit(*run)) << "still running";
  EXPECT_EQ(run->status, 7);
  EXPECT_NE(RowStarting(*run, "Out of memory in module KAVORIN  at address "), 0);
  EXPECT_EQ(ReadFile(options.directory + "/dte.fle"), kOldLog);
  ExpectModesGivenBack(*run);
  std::filesystem::remove_all(options.directory);
}

// Without a descriptor for its signal handling the run does not start at all.
TEST(Hostile, AStartWithoutDescriptorsForItsSignalsEndsAtOnce) {
  RunOptions options = Prepare({});
  options.fileLimit = 5;
  ProgramRun run(options);
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 67);
  EXPECT_NE(RowStarting(*run, "kavorin: no file descriptor left for the signal handling"), 0);
  ExpectModesGivenBack(*run);
  std::filesystem::remove_all(options.directory);
}
