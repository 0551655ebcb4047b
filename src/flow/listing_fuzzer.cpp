// The listing on arbitrary directory files and page-wait keys. Input: one byte, the number of
// keys; that many key bytes; then the bytes of "master". The listing must end only by showing
// its closing prompt or by running out of keys, with the cursor and the viewport in their
// ranges, the frame of the listing screen untouched by entry bytes, and "dte.fle" holding exactly
// the lines of the entries that a page-by-page reading of the file says were shown.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "console/keys.h"
#include "console/screen_setup.h"
#include "console/text_screen.h"
#include "errors/error_stop.h"
#include "files/channels.h"
#include "flow/listing.h"
#include "fuzz_support.h"

namespace {

constexpr std::size_t kRecordLength = 53;
constexpr std::size_t kEntryNameAt = 7;
constexpr std::size_t kNameLength = 16;
constexpr std::size_t kEntriesPerPage = 15;
constexpr char kEscape = 27;

// The rows that the entries must never reach: the title and header above the viewport, the
// footer below it.
constexpr int kFrameRows[] = {1, 2, 3, 4, 5, 22, 23, 24};

struct FuzzInput {
  std::string keys;
  std::string master;
};

FuzzInput SplitInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input;
  if (size == 0) return input;
  std::size_t keyCount = std::min<std::size_t>(data[0], size - 1);
  input.keys.assign(reinterpret_cast<const char*>(data + 1), keyCount);
  input.master.assign(reinterpret_cast<const char*>(data + 1 + keyCount), size - 1 - keyCount);
  return input;
}

// Byte `at` of the file, zero behind its end, as a record read past the end gives it.
std::uint8_t FileByte(const std::string& master, std::size_t at) {
  return at < master.size() ? static_cast<std::uint8_t>(master[at]) : 0;
}

// What the listing should do with this file and these keys: the entries it shows, whether it
// gets as far as its closing prompt, and whether a key is left for that prompt.
struct Outcome {
  std::size_t shown = 0;
  bool closingPrompt = false;
  bool closingKeyLeft = false;
};

Outcome ExpectedOutcome(const FuzzInput& input) {
  auto count =
      static_cast<std::int16_t>(FileByte(input.master, 0) | FileByte(input.master, 1) << 8);
  std::size_t keysTaken = 0;
  Outcome outcome;
  for (int entry = 1; entry <= count; ++entry) {
    std::size_t record = static_cast<std::size_t>(entry) * kRecordLength;  // record entry + 1
    if (FileByte(input.master, record + kEntryNameAt) == 0) break;
    if (++outcome.shown % kEntriesPerPage != 0) continue;
    if (keysTaken == input.keys.size()) return outcome;  // the page wait runs out of keys
    if (input.keys[keysTaken++] == kEscape) break;
  }
  outcome.closingPrompt = true;
  outcome.closingKeyLeft = keysTaken < input.keys.size();
  return outcome;
}

// The log lines of the first `shown` entries: the 16 name bytes and the file number, quoted.
std::string ExpectedLog(const std::string& master, std::size_t shown) {
  std::string log;
  for (std::size_t entry = 1; entry <= shown; ++entry) {
    std::size_t record = entry * kRecordLength;
    std::string name;
    for (std::size_t i = 0; i < kNameLength; ++i) {
      name += static_cast<char>(FileByte(master, record + kEntryNameAt + i));
    }
    std::string line = "\"" + name + "\",\"" + std::to_string(FileByte(master, record)) + "\"\r\n";
    FUZZ_REQUIRE(line.size() >= 24 && line.size() <= 26);
    log += line;
  }
  return log;
}

// The screen as the main sequence leaves it before the listing: white on red, the title.
TextScreen gScreen;
Keyboard gKeyboard;

void ResetConsole(const std::string& keys) {
  TextScreen& screen = gScreen;
  screen = TextScreen{};
  SetColours(screen, kBrightWhite, kRed);
  ClearViewport(screen);
  MoveCursor(screen, 5, 1);
  WriteText(screen, "", true);
  WriteText(screen, "LISTING", true);
  Keyboard& keyboard = gKeyboard;
  keyboard = Keyboard{};
  for (char key : keys) keyboard.queue.push_back({KeyName::Char, static_cast<std::uint8_t>(key)});
}

// Runs the listing on `master` with `keys`; true when it returned, false when the keys ran out.
bool RunListing(const FuzzInput& input) {
  WriteWholeFile(ScratchDirectory() + "/master", input.master);
  std::filesystem::remove(ScratchDirectory() + "/dte.fle");
  ResetConsole(input.keys);
  try {
    ShowListing(gScreen, gKeyboard, "");
  } catch (const RunStop& stop) {
    FUZZ_REQUIRE(stop.stopCode == kNormalEndCode && stop.signal == 0);
    for (int channel : {kDirectoryChannelNumber, kLogChannelNumber})
      CloseChannel(channel);  // as the ending of the run would
    return false;
  }
  FUZZ_REQUIRE(!IsChannelOpen(kDirectoryChannelNumber) && !IsChannelOpen(kLogChannelNumber));
  return true;
}

using Frame = std::array<std::array<ScreenCell, kScreenColumns>, std::size(kFrameRows)>;

Frame FrameOf(const TextScreen& screen) {
  Frame frame;
  for (std::size_t i = 0; i < std::size(kFrameRows); ++i)
    frame[i] = screen.cells[kFrameRows[i] - 1];
  return frame;
}

bool SameFrame(const Frame& a, const Frame& b) {
  return std::memcmp(a.data(), b.data(), sizeof(Frame)) == 0;
}

// The frame of a listing without entries, drawn once.
Frame gEmptyListingFrame;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartInScratchDirectory();
  FUZZ_REQUIRE(RunListing({" ", ""}));
  gEmptyListingFrame = FrameOf(gScreen);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StartInput();
  FuzzInput input = SplitInput(data, size);
  Outcome expected = ExpectedOutcome(input);
  bool returned = RunListing(input);
  FUZZ_REQUIRE(returned == expected.closingKeyLeft);

  const TextScreen& screen = gScreen;
  FUZZ_REQUIRE(screen.viewport.top == 6 && screen.viewport.bottom == 21);
  if (expected.closingPrompt) {
    FUZZ_REQUIRE(screen.row == 25 && screen.column == 32 + 13);  // behind "PRESS ANY KEY"
  } else {
    FUZZ_REQUIRE(screen.row >= 6 && screen.row <= 21);
    FUZZ_REQUIRE(screen.column >= 1 && screen.column <= kScreenColumns + 1);
  }
  FUZZ_REQUIRE(SameFrame(FrameOf(screen), gEmptyListingFrame));
  FUZZ_REQUIRE(screen.pendingScrolls.size() <= kMaxPendingScrolls);

  std::string log = ReadWholeFile(ScratchDirectory() + "/dte.fle");
  FUZZ_REQUIRE(log == ExpectedLog(input.master, expected.shown));
  return 0;
}
