// Where written text lands: one character, the line end with its scrolling, the fit of an item in
// the rest of its row, the column move, and the plain console output of the error report.
#include "console/text_screen.h"

#include <algorithm>
#include <cstring>

#include "console/screen_setup.h"

namespace {

constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kHome = 11;
constexpr std::uint8_t kFormFeed = 12;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kCursorRight = 28;
constexpr std::uint8_t kCursorLeft = 29;
constexpr std::uint8_t kCursorUp = 30;
constexpr std::uint8_t kCursorDown = 31;

// Tab stops are every eight columns from column 1: 9, 17, ..., 81.
int NextTabStop(int column) {
  return (column - 1) / kTabWidth * kTabWidth + 1 + kTabWidth;
}

void RecordScroll(TextScreen& screen, int top, int bottom) {
  // Once the list is dropped the terminal repaints everything anyway, so later scrolls add
  // nothing until it has caught up.
  if (screen.repaintAll) return;
  if (screen.pendingScrolls.size() == kMaxPendingScrolls) {
    screen.pendingScrolls.clear();
    screen.repaintAll = true;
    return;
  }
  screen.pendingScrolls.push_back({top, bottom, screen.attribute});
}

// Rows top..bottom move up one row; the bottom row comes back blank in the current attribute.
void ScrollUp(TextScreen& screen, int top, int bottom) {
  auto& cells = screen.cells;
  std::copy(cells.begin() + top, cells.begin() + bottom, cells.begin() + top - 1);
  cells[bottom - 1].fill({' ', screen.attribute});
  for (int row = top; row <= bottom; ++row) MarkRowChanged(screen, row);
  RecordScroll(screen, top, bottom);
}

bool InViewport(const TextScreen& screen) {
  return screen.row >= screen.viewport.top && screen.row <= screen.viewport.bottom;
}

// Standard output is not the console: the byte goes out as it is, with the few changes a DOS
// console device makes, and only the column counter follows it.
void WriteRedirected(TextScreen& screen, std::uint8_t code) {
  if (code == kLineFeed || code == kCarriageReturn) {
    screen.redirectedBytes += "\r\n";
  } else if (code != 0) {
    screen.redirectedBytes += static_cast<char>(code);
  }
  if (code == kTab) {
    screen.redirectColumn = NextTabStop(screen.redirectColumn);
  } else if (code >= kLineFeed && code <= kCarriageReturn) {
    screen.redirectColumn = 1;
  } else {
    ++screen.redirectColumn;  // byte 0 too: it counts although the device drops it
  }
}

void StoreCharacter(TextScreen& screen, std::uint8_t code) {
  if (screen.column > kScreenColumns) LineEnd(screen);
  screen.cells[screen.row - 1][screen.column - 1] = {code, screen.attribute};
  MarkRowChanged(screen, screen.row);
  ++screen.column;
}

void MoveRight(TextScreen& screen) {
  if (screen.column + 1 <= kScreenColumns) {
    ++screen.column;
  } else if (InViewport(screen) && screen.row < screen.viewport.bottom) {
    ++screen.row;
    screen.column = 1;
  }
}

void MoveLeft(TextScreen& screen) {
  if (screen.column - 1 >= 1) {
    --screen.column;
  } else if (InViewport(screen) && screen.row > screen.viewport.top) {
    --screen.row;
    screen.column = kScreenColumns;
  }
}

// Codes that act instead of being stored; false for a printable code.
bool ActOnControlCode(TextScreen& screen, std::uint8_t code) {
  switch (code) {
    case kBell:
      ++screen.pendingBells;
      return true;
    case kTab:
      do StoreCharacter(screen, ' ');
      while ((screen.column - 1) % kTabWidth != 0);
      return true;
    case kLineFeed:
    case kCarriageReturn:
      LineEnd(screen);
      return true;
    case kHome:
      screen.row = screen.viewport.top;
      screen.column = 1;
      return true;
    case kFormFeed:
      ClearViewport(screen);
      return true;
    case kCursorRight:
      MoveRight(screen);
      return true;
    case kCursorLeft:
      MoveLeft(screen);
      return true;
    case kCursorUp:
      if (InViewport(screen) && screen.row > screen.viewport.top) --screen.row;
      return true;
    case kCursorDown:
      if (InViewport(screen) && screen.row < screen.viewport.bottom) ++screen.row;
      return true;
    default:
      return false;
  }
}

int CurrentColumn(const TextScreen& screen) {
  return screen.outputRedirected ? screen.redirectColumn : screen.column;
}

// The item of `length` cells starts on a fresh row when it does not fit in the rest of this one,
// unless the row is still empty: an item longer than a row then wraps instead.
void FitItem(TextScreen& screen, std::size_t length) {
  int column = CurrentColumn(screen);
  if (length > 0 && column != 1 &&
      static_cast<long long>(length) > kScreenColumns + 1 - static_cast<long long>(column)) {
    LineEnd(screen);
  }
}

// One byte of the error report: a teletype at the cursor that knows nothing of the viewport.
void WriteConsoleByte(TextScreen& screen, std::uint8_t code) {
  auto nextRow = [&screen] {
    if (screen.row < kScreenRows) {
      ++screen.row;
    } else {
      ScrollUp(screen, 1, kScreenRows);
    }
  };
  switch (code) {
    case kBell:
      ++screen.pendingBells;
      break;
    case kBackspace:
      if (screen.column > 1) --screen.column;
      break;
    case kLineFeed:
      nextRow();
      break;
    case kCarriageReturn:
      screen.column = 1;
      break;
    default:
      if (screen.column > kScreenColumns) {
        screen.column = 1;
        nextRow();
      }
      screen.cells[screen.row - 1][screen.column - 1].code = code;
      MarkRowChanged(screen, screen.row);
      ++screen.column;
  }
}

// The codes below 32 that act instead of being stored (ActOnControlCode), one bit each.
constexpr std::uint32_t kActingCodes = 1u << kBell | 1u << kTab | 1u << kLineFeed | 1u << kHome |
                                       1u << kFormFeed | 1u << kCarriageReturn |
                                       1u << kCursorRight | 1u << kCursorLeft | 1u << kCursorUp |
                                       1u << kCursorDown;

bool IsActingCode(std::uint8_t code) {
  return code < 32 && (kActingCodes >> code & 1) != 0;
}

// True when a byte of the `Word` at `at` is below `limit` (1 to 128): with `limit` subtracted from
// every byte of the word, the lowest byte below it gains a top bit it did not have, and when none
// is below, no byte does.
template <typename Word>
bool AnyBelow(const char* at, std::uint8_t limit) {
  constexpr auto kEveryByte = static_cast<Word>(0x0101010101010101);
  constexpr auto kTopBits = static_cast<Word>(kEveryByte * 0x80);
  Word word;
  std::memcpy(&word, at, sizeof word);
  return ((word - kEveryByte * limit) & ~word & kTopBits) != 0;
}

// True when no byte of `bytes` is below `limit` (1 to 128). The bytes are looked at eight, or four,
// together; the last word of a length that is no multiple of its size overlaps the one before.
bool NoneBelow(std::string_view bytes, std::uint8_t limit) {
  const char* at = bytes.data();
  std::size_t size = bytes.size();
  if (size >= 8) {
    for (std::size_t i = 0; i + 8 < size; i += 8) {
      if (AnyBelow<std::uint64_t>(at + i, limit)) return false;
    }
    return !AnyBelow<std::uint64_t>(at + size - 8, limit);
  }
  if (size >= 4) {
    return !AnyBelow<std::uint32_t>(at, limit) && !AnyBelow<std::uint32_t>(at + size - 4, limit);
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (static_cast<std::uint8_t>(at[i]) < limit) return false;
  }
  return true;
}

// The number of bytes from `at` before the first one below `limit`, or to `end`.
std::size_t RunNotBelow(const char* at, const char* end, std::uint8_t limit) {
  auto size = static_cast<std::size_t>(end - at);
  if (NoneBelow({at, size}, limit)) return size;
  std::size_t run = 0;
  while (static_cast<std::uint8_t>(at[run]) >= limit) ++run;
  return run;
}

// Stores `length` codes from `at` in the cells from the cursor on, which hold them.
void StoreCells(TextScreen& screen, const char* at, std::size_t length) {
  const CellAttribute attribute = screen.attribute;
  ScreenCell* cell = &screen.cells[screen.row - 1][screen.column - 1];
  for (std::size_t i = 0; i < length; ++i) cell[i] = {static_cast<std::uint8_t>(at[i]), attribute};
  MarkRowChanged(screen, screen.row);
  screen.column += static_cast<int>(length);
}

// Stores the codes from `at` that are stored as they are, as far as the rest of the row holds
// them; gives how many.
std::size_t StoreStretch(TextScreen& screen, const char* at, const char* end) {
  if (screen.column > kScreenColumns) return 0;
  auto room = static_cast<std::size_t>(kScreenColumns + 1 - screen.column);
  const char* last = static_cast<std::size_t>(end - at) > room ? at + room : end;
  // The control codes that do not act are stored like any other.
  const char* stop = at + RunNotBelow(at, last, 32);
  while (stop != last && !IsActingCode(static_cast<std::uint8_t>(*stop))) {
    ++stop;
    stop += RunNotBelow(stop, last, 32);
  }
  auto length = static_cast<std::size_t>(stop - at);
  if (length > 0) StoreCells(screen, at, length);
  return length;
}

void AppendRedirected(TextScreen& screen, const char* at, std::size_t length) {
  screen.redirectedBytes.append(at, length);
  screen.redirectColumn += static_cast<int>(length);
}

// Adds the codes from `at` that a redirected output takes as they are; gives how many.
std::size_t AppendRedirectedStretch(TextScreen& screen, const char* at, const char* end) {
  std::size_t length = RunNotBelow(at, end, kCarriageReturn + 1);
  if (length > 0) AppendRedirected(screen, at, length);
  return length;
}

// The bytes one by one in effect: each stretch of codes that are stored as they are, as far as the
// row holds them, or that a redirected output takes as they are, goes in at once; the code that
// ends it goes alone.
void WriteStretches(TextScreen& screen, std::string_view bytes) {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (at != end) {
    std::size_t stretch = screen.outputRedirected ? AppendRedirectedStretch(screen, at, end)
                                                  : StoreStretch(screen, at, end);
    at += stretch;
    if (stretch == 0) WriteCharacter(screen, static_cast<std::uint8_t>(*at++));
  }
}

// WriteChars, with the common case of bytes that go in as they are, and all in the row, done at
// once.
inline void PutChars(TextScreen& screen, std::string_view bytes) {
  if (bytes.empty()) return;
  if (screen.outputRedirected) {
    if (NoneBelow(bytes, kCarriageReturn + 1)) {
      AppendRedirected(screen, bytes.data(), bytes.size());
      return;
    }
  } else if (bytes.size() <= static_cast<std::size_t>(kScreenColumns + 1 - screen.column) &&
             NoneBelow(bytes, 32)) {
    StoreCells(screen, bytes.data(), bytes.size());
    return;
  }
  WriteStretches(screen, bytes);
}

// WriteCharacter, with a printable code that fits in the row stored at once, and one that a
// redirected output takes as it is added at once.
inline void WriteCode(TextScreen& screen, std::uint8_t code) {
  if (screen.outputRedirected && code > kCarriageReturn) {
    screen.redirectedBytes += static_cast<char>(code);
    ++screen.redirectColumn;
  } else if (!screen.outputRedirected && screen.column <= kScreenColumns && !IsActingCode(code)) {
    StoreCharacter(screen, code);
  } else {
    WriteCharacter(screen, code);
  }
}

}  // namespace

void WriteCharacter(TextScreen& screen, std::uint8_t code) {
  if (screen.outputRedirected) {
    WriteRedirected(screen, code);
  } else if (!ActOnControlCode(screen, code)) {
    StoreCharacter(screen, code);
  }
}

void LineEnd(TextScreen& screen) {
  if (screen.outputRedirected) {
    WriteRedirected(screen, kCarriageReturn);
    return;
  }
  screen.column = 1;
  if (screen.row == kScreenRows) screen.row = screen.viewport.bottom;
  if (screen.row == screen.viewport.bottom) {
    ScrollUp(screen, screen.viewport.top, screen.viewport.bottom);
  } else {
    ++screen.row;  // outside the viewport as well: only the cursor moves
  }
}

void WriteChars(TextScreen& screen, std::string_view bytes) {
  PutChars(screen, bytes);
}

void WriteText(TextScreen& screen, std::string_view text, bool lineEnd) {
  FitItem(screen, text.size());
  PutChars(screen, text);
  if (lineEnd) LineEnd(screen);
}

void WriteNumber(TextScreen& screen, std::string_view numberText) {
  FitItem(screen, numberText.size() + 1);  // the blank behind the number belongs to the item
  PutChars(screen, numberText);
  WriteCode(screen, ' ');
}

void MoveToColumn(TextScreen& screen, int n) {
  int target = n >= 1 && n <= kScreenColumns ? n : n >= 1 ? (n - 1) % kScreenColumns + 1 : 1;
  if (CurrentColumn(screen) > target) LineEnd(screen);
  if (screen.outputRedirected) {
    if (screen.redirectColumn < target) {
      screen.redirectedBytes.append(static_cast<std::size_t>(target - screen.redirectColumn), ' ');
      screen.redirectColumn = target;
    }
  } else if (screen.column < target) {
    // Blanks up to the target column, which lies in this row.
    auto& cells = screen.cells[screen.row - 1];
    std::fill(cells.begin() + screen.column - 1, cells.begin() + target - 1,
              ScreenCell{' ', screen.attribute});
    MarkRowChanged(screen, screen.row);
    screen.column = target;
  }
}

void WriteConsoleText(TextScreen& screen, const std::string& bytes) {
  if (screen.outputRedirected) {
    screen.redirectedBytes += bytes;
    return;
  }
  for (char byte : bytes) WriteConsoleByte(screen, static_cast<std::uint8_t>(byte));
}
