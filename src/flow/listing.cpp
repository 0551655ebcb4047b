#include "flow/listing.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "console/console_terminal.h"
#include "console/keyboard.h"
#include "console/screen_setup.h"
#include "files/channels.h"
#include "files/directory_file.h"
#include "files/listing_log.h"
#include "files/mbf.h"
#include "values/number_text.h"
#include "values/strings.h"

namespace {

constexpr int kEntriesPerPage = 15;
constexpr std::size_t kTickerShown = 11;
constexpr std::uint8_t kEscape = 27;

constexpr char kListTitle[] = "                   List of Computrac Data on -->";
constexpr char kFooter[] = "  PRESS ANY KEY TO SCROLL MORE FILES ON ESC TO QUIT";
constexpr char kClosingPrompt[] = "PRESS ANY KEY";

struct HeaderWord {
  int column;
  const char* text;
};

constexpr HeaderWord kHeaderWords[] = {
    {1, "RECORD #"},
    {kNameColumn, "NAME"},
    {kFileColumn, "FILE"},
    {kStartDateColumn, "S-DAT"},
    {kEndDateColumn, "E-DATE"},
    {kFieldsHeaderColumn, "FIELDS"},
    {kTickerColumn, "TICKER"},
};

void DrawListingScreen(TextScreen& screen, const std::string& dataPath) {
  ClearViewport(screen);
  MoveCursor(screen, 2, 5);
  WriteText(screen, kListTitle, false);
  WriteText(screen, dataPath, true);
  WriteText(screen, "", true);
  for (const HeaderWord& word : kHeaderWords) {
    if (word.column > 1) MoveToColumn(screen, word.column);
    WriteText(screen, word.text, word.column == kTickerColumn);
  }
  WriteText(screen, RepeatChar(80, "="), true);
  // The footer's line end on row 24 scrolls rows 1 to 24 once: the footer comes to stand on row
  // 23 and the title on row 1.
  MoveCursor(screen, 24, 15);
  WriteText(screen, kFooter, true);
  MoveCursor(screen, 22, 1);
  WriteText(screen, RepeatChar(80, "="), true);
  SetViewport(screen, 6, 21);
}

// One entry on the cursor row. The number shown is one less than the entry's position, and the
// field count stands from column 62, two right of its header word: both as the listing has
// always shown them.
void WriteEntryRow(TextScreen& screen, float entryCounter, const MasterRecord& entry) {
  WriteNumber(screen, FormatSingle(entryCounter - 1.0f));
  MoveToColumn(screen, kNameColumn);
  WriteText(screen, entry.entryName, false);
  MoveToColumn(screen, kFileColumn);
  WriteText(screen, DataFileName(entry.fileNumber), false);
  MoveToColumn(screen, kStartDateColumn);
  WriteNumber(screen, FormatSingle(MbfSingleToIeee(entry.startDate)));
  MoveToColumn(screen, kEndDateColumn);
  WriteNumber(screen, FormatSingle(MbfSingleToIeee(entry.endDate)));
  MoveToColumn(screen, kFieldCountColumn);
  WriteNumber(screen, FormatInteger(entry.fieldCount));
  MoveToColumn(screen, kTickerColumn);
  // The ticker's first bytes, as LeftPart would give them, written from where they stand.
  WriteText(screen, std::string_view(entry.ticker).substr(0, kTickerShown), true);
}

// Appends the entry's line to the log. The row stands on the screen while the line waits for the
// disk; while another program holds the log's lock, the listing pauses between the tries of the
// line with the screen shown, acting on signals and the break, until the log refuses with 70.
void LogEntry(TextScreen& screen, Keyboard& keyboard, const MasterRecord& entry) {
  ShowScreenBeforeFiles(screen, keyboard);
  LockWait wait;
  while (!AppendLogLine(entry.entryName, entry.fileNumber, wait)) {
    PauseForFiles(screen, keyboard, wait.pause);
  }
}

// Shows entries until the limit is passed, a name begins with byte 0, or Escape is pressed at a
// page wait.
void ListEntries(TextScreen& screen, Keyboard& keyboard, float limit) {
  std::int16_t pageCounter = 0;
  MasterRecord entry;  // filled again for every entry, in the same storage
  for (float entryCounter = 1.0f; !(entryCounter > limit); entryCounter += 1.0f) {
    // The counter holds whole numbers only, so that the conversion is exact.
    auto recordNumber = static_cast<std::int32_t>(entryCounter + 1.0f);
    ShowScreenBeforeFiles(screen, keyboard);
    ReadRecord(kDirectoryChannelNumber, recordNumber);
    CopyRecordFields(kDirectoryChannelNumber, entry);
    if (FirstCharCode(entry.entryName) == 0) return;
    WriteEntryRow(screen, entryCounter, entry);
    LogEntry(screen, keyboard, entry);
    if (++pageCounter == kEntriesPerPage) {
      if (StringsEqual(ReadKey(screen, keyboard), CharFromCode(kEscape))) return;
      pageCounter = 0;
      ClearViewport(screen);
    }
  }
}

}  // namespace

void ShowListing(TextScreen& screen, Keyboard& keyboard, const std::string& dataPath) {
  ShowScreenBeforeFiles(screen, keyboard);
  float entryCount = OpenDirectoryFile(dataPath);
  screen.tabStops.assign(std::begin(kListingGlyphColumns), std::end(kListingGlyphColumns));
  DrawListingScreen(screen, dataPath);
  ListEntries(screen, keyboard, entryCount);
  screen.tabStops.clear();  // the closing prompt stands on no column of the rows
  ShowScreenBeforeFiles(screen, keyboard);
  CloseChannel(kDirectoryChannelNumber);
  MoveCursor(screen, 25, 32);
  WriteText(screen, kClosingPrompt, false);
  ReadKey(screen, keyboard);
}
