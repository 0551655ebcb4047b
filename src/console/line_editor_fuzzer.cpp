// The line editor on arbitrary key streams. Input: a byte of switches (output to a file, the
// key-label row, prompted input or the bare editor, the question mark), four bytes that place the
// viewport and the cursor, then keys: a byte is that character, except that 0xFF and a byte n
// below 24 is the key named n (0xFF and any other byte is character 0xFF). Entries are read until
// the keys run out or a break key ends the run; every entry must stay within 255 bytes and hold
// no byte of an editing key, the cursor must stay on the screen and the viewport where it was,
// and the run must end with error 62 after the last key or with the break after a break key.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/prompted_input.h"
#include "console/screen_setup.h"
#include "console/text_screen.h"
#include "errors/error_numbers.h"
#include "errors/error_stop.h"
#include "fuzz_support.h"

namespace {

constexpr std::uint8_t kNamedKeyLead = 0xFF;
constexpr std::uint8_t kNamedKeyCount = static_cast<std::uint8_t>(KeyName::Unknown) + 1;

// Bytes whose keys edit rather than type, so they never end up in an entry.
constexpr std::string_view kEditingBytes{
    "\x00\x02\x03\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E"
    "\x12\x14\x15\x1B\x1C\x1D\x1E\x1F",
    21};

struct Switches {
  bool redirected;
  bool keyLabels;
  bool prompted;
  bool askMark;
};

// A viewport anywhere on the screen and the cursor on a row where MoveCursor takes it.
void PlaceScreen(TextScreen& screen, OpReader& in, const Switches& switches) {
  screen.outputRedirected = switches.redirected;
  if (switches.keyLabels) ToggleKeyLabelRow(screen);
  int top = 1 + in.Byte() % kScreenRows;
  int bottom = top + in.Byte() % (kScreenRows + 1 - top);
  SetViewport(screen, top, bottom);
  std::uint8_t rowByte = in.Byte();
  bool lastRowFree = !switches.keyLabels;
  int row = rowByte % 2 && lastRowFree ? kScreenRows : top + rowByte / 2 % (bottom - top + 1);
  if (!screen.outputRedirected) MoveCursor(screen, row, 1 + in.Byte() % kScreenColumns);
}

std::deque<Key> ReadKeys(OpReader& in) {
  std::deque<Key> keys;
  while (!in.AtEnd()) {
    std::uint8_t byte = in.Byte();
    if (byte == kNamedKeyLead && !in.AtEnd()) {
      std::uint8_t n = in.Byte();
      keys.push_back(n < kNamedKeyCount ? NamedKey(static_cast<KeyName>(n)) : CharKey(n));
    } else {
      keys.push_back(CharKey(byte));
    }
  }
  return keys;
}

bool IsBreakKey(const Key& key) {
  return key.name == KeyName::CtrlBreak || (key.name == KeyName::Char && key.code == 3);
}

void CheckScreen(const TextScreen& screen, const TextViewport& viewport) {
  FUZZ_REQUIRE(screen.row >= 1 && screen.row <= kScreenRows);
  FUZZ_REQUIRE(screen.column >= 1 && screen.column <= kScreenColumns + 1);
  FUZZ_REQUIRE(screen.viewport.top == viewport.top && screen.viewport.bottom == viewport.bottom);
  FUZZ_REQUIRE(screen.pendingScrolls.size() <= kMaxPendingScrolls);
  FUZZ_REQUIRE(!screen.cursorShown && !screen.blockCursor);  // shown only while waiting
}

// One entry, prompted or bare, as the program's dialogue reads it.
std::string ReadEntry(TextScreen& screen, Keyboard& keyboard, const Switches& switches) {
  if (switches.prompted) return PromptedInput(screen, keyboard, "Path", switches.askMark);
  std::string entry = RunLineEditor(screen, keyboard);
  FUZZ_REQUIRE(entry.find_first_of(kEditingBytes) == std::string::npos);
  LineEnd(screen);
  return entry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  OpReader in{data, size};
  std::uint8_t switchByte = in.Byte();
  Switches switches{(switchByte & 1) != 0, (switchByte & 2) != 0, (switchByte & 4) != 0,
                    (switchByte & 8) != 0};
  TextScreen screen;
  PlaceScreen(screen, in, switches);
  TextViewport viewport = screen.viewport;
  Keyboard keyboard;
  keyboard.queue = ReadKeys(in);
  const std::deque<Key> keys = keyboard.queue;

  try {
    for (;;) {
      std::string entry = ReadEntry(screen, keyboard, switches);
      FUZZ_REQUIRE(entry.size() <= kMaxEntryLength);
      CheckScreen(screen, viewport);
      screen.pendingScrolls.clear();
      screen.repaintAll = false;
      screen.redirectedBytes.clear();
    }
  } catch (const RunStop& stop) {
    std::size_t taken = keys.size() - keyboard.queue.size();
    if (stop.stopCode == kBreakStopCode) {
      FUZZ_REQUIRE(taken > 0 && IsBreakKey(keys[taken - 1]));
    } else {
      FUZZ_REQUIRE(stop.stopCode == kInputPastEndOfFile && keyboard.queue.empty());
    }
    FUZZ_REQUIRE(stop.signal == 0);
  }
  CheckScreen(screen, viewport);
  return 0;
}
