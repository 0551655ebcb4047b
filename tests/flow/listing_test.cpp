#include "flow/listing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "console/screen_setup.h"
#include "files/channels.h"
#include "support/screen_dump.h"
#include "support/screen_texts.h"
#include "support/test_support.h"

namespace {

const std::string kDataPath = "c:\\data\\";

// MBF singles in file order: 920101 and 921231.
const std::string kStartDate = "\x50\xA2\x60\x94";
const std::string kEndDate = "\xF0\xE8\x60\x94";

std::string HeaderRecord(std::int16_t count) {
  std::string record(53, '\0');
  record[0] = static_cast<char>(count & 0xFF);
  record[1] = static_cast<char>((count >> 8) & 0xFF);
  return record;
}

std::string EntryName(int entry) {
  char name[16];
  std::snprintf(name, sizeof name, "ENTRY%02d", entry);
  return Fit(name, 16);
}

std::string Ticker(int entry) {
  char ticker[16];
  std::snprintf(ticker, sizeof ticker, "TICK%02d", entry);
  return Fit(ticker, 16);
}

// Entry `entry` (1 is the first): file number `entry`, five fields, both dates.
std::string EntryRecord(int entry) {
  std::string record(53, '\0');
  record[0] = static_cast<char>(entry);
  record[4] = 5;
  record.replace(7, 16, EntryName(entry));
  record.replace(25, 4, kStartDate);
  record.replace(29, 4, kEndDate);
  record.replace(36, 16, Ticker(entry));
  return record;
}

// A directory file whose header says `count` and which holds `present` entries.
std::string Master(std::int16_t count, int present) {
  std::string master = HeaderRecord(count);
  for (int entry = 1; entry <= present; ++entry) master += EntryRecord(entry);
  return master;
}

// The row of entry `entry`: its number one lower, then every item at its column.
std::string EntryRow(int entry) {
  std::string row = Fit(" " + std::to_string(entry - 1) + " ", 9) + EntryName(entry);
  row = Fit(row, 29) + "F" + std::to_string(entry) + ".dat";
  row = Fit(row, 39) + " 920101 ";
  row = Fit(row, 49) + " 921231 ";
  row = Fit(row, 61) + " 5 ";
  return Fit(row, 69) + Ticker(entry).substr(0, 11);
}

std::string LogLine(int entry) {
  return "\"" + EntryName(entry) + "\",\"" + std::to_string(entry) + "\"\r\n";
}

const std::string kTitleRow =
    "    " + std::string(19, ' ') + "List of Computrac Data on -->" + kDataPath;
const std::string kRule(80, '=');
const std::string kFooterRow =
    std::string(14, ' ') + "  PRESS ANY KEY TO SCROLL MORE FILES ON ESC TO QUIT";
const std::string kClosingRow = std::string(31, ' ') + "PRESS ANY KEY";

// The listing on the screen as the dialogue leaves it: white on red, viewport rows 1 to 24.
class Listing : public FileTreeTest {
 protected:
  void SetUp() override {
    FileTreeTest::SetUp();
    MakeHostDirectory(tree.Path("Data"));
    SetColours(screen, kBrightWhite, kRed);
    ClearViewport(screen);
    MoveCursor(screen, 14, 1);
  }

  // Lists `master` with `keys` typed ahead; true when the listing returned, false when the keys
  // ran out first (which ends the run normally).
  bool Run(const std::string& master, const std::vector<Key>& keys) {
    WriteHostFile(tree.Path("Data/MASTER"), master);
    keyboard.queue.assign(keys.begin(), keys.end());
    bool returned = false;
    EXPECT_EQ(RaisedError([&] {
                ShowListing(screen, keyboard, kDataPath);
                returned = true;
              }),
              0);
    if (returned) {
      EXPECT_FALSE(IsChannelOpen(1));
    }
    return returned;
  }

  std::string Log() const {
    std::string path = tree.Path("dte.fle");
    return HostEntryExists(path) ? ReadHostFile(path) : "";
  }

  TextScreen screen;
  Keyboard keyboard;
};

// The whole screen with the frame and the given rows of the list area.
std::vector<std::string> ListingScreen(std::vector<std::pair<int, std::string>> listRows,
                                       bool closingPrompt) {
  std::vector<std::string> grid(kScreenRows, FullRow(""));
  grid[0] = FullRow(kTitleRow);
  grid[2] = kHeader;
  grid[3] = kRule;
  grid[21] = kRule;
  grid[22] = FullRow(kFooterRow);
  if (closingPrompt) grid[24] = FullRow(kClosingRow);
  for (const auto& [row, text] : listRows) grid[row - 1] = FullRow(text);
  return grid;
}

}  // namespace

TEST_F(Listing, ScreenOfOneEntry) {
  EXPECT_TRUE(Run(Master(1, 1), {CharKey('x')}));
  EXPECT_EQ(ScreenRows(screen), ListingScreen({{6, EntryRow(1)}}, true));
  EXPECT_EQ(AttributeRuns(screen), AttributeGrid(0x4F));
  EXPECT_EQ(Log(), LogLine(1));
  EXPECT_TRUE(keyboard.queue.empty());
  EXPECT_EQ(screen.viewport.top, 6);
  EXPECT_EQ(screen.viewport.bottom, 21);
}

TEST_F(Listing, PagesOfFifteen) {
  const Key kEscape = CharKey(27), kEnter = CharKey(13), kCtrlC = CharKey(3), kOther = CharKey('x');
  const Key kArrow{KeyName::Up, 0};
  struct Case {
    const char* what;
    std::int16_t count;
    int present;  // entries in the file
    std::vector<Key> keys;
    int firstShown;  // the entries on the screen at the end: firstShown to lastShown
    int lastShown;
    int logged;
    std::size_t keysLeft;
    bool returned;
  };
  const Case cases[] = {
      {"count 0", 0, 3, {kOther}, 1, 0, 0, 0, true},
      {"count -1", -1, 3, {kOther}, 1, 0, 0, 0, true},
      {"15, Escape at the wait", 15, 15, {kEscape, kOther}, 1, 15, 15, 0, true},
      {"15, Enter at the wait", 15, 15, {kEnter, kOther}, 1, 0, 15, 0, true},
      {"16, one on page two", 16, 16, {kEnter, kOther}, 16, 16, 16, 0, true},
      {"16, an arrow goes on", 16, 16, {kArrow, kOther}, 16, 16, 16, 0, true},
      {"16, Ctrl-C goes on", 16, 16, {kCtrlC, kOther, kOther}, 16, 16, 16, 1, true},
      {"count past the entries", 5, 3, {kOther}, 1, 3, 3, 0, true},
      {"keys run out at the wait", 16, 16, {}, 1, 15, 15, 0, false},
      {"keys run out at the close", 3, 3, {}, 1, 3, 3, 0, false},
  };
  for (const Case& c : cases) {
    TearDown();  // a run that ran out of keys left the directory file open
    screen = TextScreen{};
    SetUp();
    EXPECT_EQ(Run(Master(c.count, c.present), c.keys), c.returned) << c.what;
    std::vector<std::pair<int, std::string>> rows;
    for (int entry = c.firstShown; entry <= c.lastShown; ++entry) {
      rows.push_back({6 + entry - c.firstShown, EntryRow(entry)});
    }
    EXPECT_EQ(ScreenRows(screen), ListingScreen(rows, c.returned || c.lastShown < 15)) << c.what;
    std::string log;
    for (int entry = 1; entry <= c.logged; ++entry) log += LogLine(entry);
    EXPECT_EQ(Log(), log) << c.what;
    EXPECT_EQ(keyboard.queue.size(), c.keysLeft) << c.what;
    std::filesystem::remove(tree.Path("dte.fle"));
  }
}

TEST_F(Listing, ANameBeginningWithByteZeroEndsTheListWithoutAWait) {
  std::string master = Master(20, 20);
  master[4 * 53 + 7] = '\0';  // entry 4 of 20
  EXPECT_TRUE(Run(master, {CharKey('x')}));
  EXPECT_EQ(ScreenRows(screen),
            ListingScreen({{6, EntryRow(1)}, {7, EntryRow(2)}, {8, EntryRow(3)}}, true));
  EXPECT_EQ(Log(), LogLine(1) + LogLine(2) + LogLine(3));
}

TEST_F(Listing, AMissingDirectoryFileIsCreatedEmptyAndListsNothing) {
  keyboard.queue = {CharKey('x')};
  ShowListing(screen, keyboard, kDataPath);
  EXPECT_EQ(ScreenRows(screen), ListingScreen({}, true));
  EXPECT_EQ(ReadHostFile(tree.Path("Data/master")), "");
}
