// The screen model on arbitrary operations. Input: one byte whose lowest bit sends output to a
// file, then operations, each a byte naming it and its arguments (small numbers as signed bytes,
// column moves as 32-bit numbers, texts as a length byte and that many bytes). After every
// operation the cursor, the viewport, the colours and the pending scrolls must be in range; only
// the three operations that take positions and colours may fail, only with error 5, only for
// arguments out of range, and then without changing anything.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "console/screen_setup.h"
#include "console/text_screen.h"
#include "errors/error_numbers.h"
#include "errors/error_stop.h"
#include "fuzz_support.h"

namespace {

enum class Op : std::uint8_t {
  WriteText,
  WriteNumber,
  MoveToColumn,
  WriteChars,
  WriteCharacter,
  LineEnd,
  SetViewport,
  MoveCursor,
  SetColours,
  ClearViewport,
  ClearWholeScreen,
  ToggleKeyLabelRow,
  WriteConsoleText,
  Present,
  kCount,
};

bool SameScreen(const TextScreen& a, const TextScreen& b) {
  auto sameScrolls = [&] {
    for (std::size_t i = 0; i < a.pendingScrolls.size(); ++i) {
      const ScrollEvent& x = a.pendingScrolls[i];
      const ScrollEvent& y = b.pendingScrolls[i];
      if (x.top != y.top || x.bottom != y.bottom || x.attribute != y.attribute) return false;
    }
    return true;
  };
  return std::memcmp(&a.cells, &b.cells, sizeof a.cells) == 0 && a.row == b.row &&
         a.column == b.column && a.foreground == b.foreground && a.background == b.background &&
         a.attribute == b.attribute && a.viewport.top == b.viewport.top &&
         a.viewport.bottom == b.viewport.bottom && a.keyLabelRow == b.keyLabelRow &&
         a.cursorShown == b.cursorShown && a.blockCursor == b.blockCursor &&
         a.redirectColumn == b.redirectColumn && a.redirectedBytes == b.redirectedBytes &&
         a.pendingScrolls.size() == b.pendingScrolls.size() && sameScrolls() &&
         a.repaintAll == b.repaintAll && a.pendingBells == b.pendingBells;
}

void CheckScreen(const TextScreen& screen) {
  FUZZ_REQUIRE(screen.row >= 1 && screen.row <= kScreenRows);
  FUZZ_REQUIRE(screen.column >= 1 && screen.column <= kScreenColumns + 1);
  FUZZ_REQUIRE(screen.viewport.top >= 1 && screen.viewport.top <= screen.viewport.bottom &&
               screen.viewport.bottom <= kScreenRows);
  FUZZ_REQUIRE(screen.foreground >= 0 && screen.foreground <= 31);
  FUZZ_REQUIRE(screen.background >= 0 && screen.background <= 15);
  int blink = screen.foreground >= 16 ? 0x80 : 0;
  FUZZ_REQUIRE(screen.attribute == (blink | (screen.background % 8) << 4 | screen.foreground % 16));
  FUZZ_REQUIRE(screen.pendingScrolls.size() <= kMaxPendingScrolls);
  for (const ScrollEvent& scroll : screen.pendingScrolls) {
    FUZZ_REQUIRE(scroll.top >= 1 && scroll.top <= scroll.bottom && scroll.bottom <= kScreenRows);
  }
  FUZZ_REQUIRE(!(screen.repaintAll && !screen.pendingScrolls.empty()));
  FUZZ_REQUIRE(screen.pendingBells >= 0);
  FUZZ_REQUIRE(screen.redirectColumn >= 1);
}

struct Operation {
  Op op = Op::Present;
  std::string text;
  int first = 0;   // top, row or foreground; the column of a column move
  int second = 0;  // bottom, column or background
  bool lineEnd = false;
};

Operation ReadOperation(OpReader& in) {
  Operation operation;
  operation.op = static_cast<Op>(in.Byte() % static_cast<std::uint8_t>(Op::kCount));
  switch (operation.op) {
    case Op::WriteText:
      operation.lineEnd = in.Byte() & 1;
      operation.text = in.Text();
      break;
    case Op::WriteNumber:
    case Op::WriteChars:
    case Op::WriteConsoleText:
      operation.text = in.Text();
      break;
    case Op::WriteCharacter:
      operation.first = in.Byte();
      break;
    case Op::MoveToColumn:
      operation.first = in.Number();
      break;
    case Op::SetViewport:
    case Op::MoveCursor:
    case Op::SetColours:
      operation.first = in.SmallNumber();
      operation.second = in.SmallNumber();
      break;
    default:
      break;
  }
  return operation;
}

// False for arguments out of range: positions outside the screen or the viewport, colours
// beyond the 32 foregrounds and 16 backgrounds.
bool ArgumentsInRange(const TextScreen& screen, const Operation& operation) {
  int a = operation.first;
  int b = operation.second;
  switch (operation.op) {
    case Op::SetViewport:
      return screen.outputRedirected || (a >= 1 && a <= b && b <= kScreenRows);
    case Op::MoveCursor: {
      bool inViewport = a >= screen.viewport.top && a <= screen.viewport.bottom;
      bool lastRow = a == kScreenRows && !screen.keyLabelRow;
      return b >= 1 && b <= kScreenColumns && (inViewport || lastRow);
    }
    case Op::SetColours:
      return a >= 0 && a <= 31 && b >= 0 && b <= 15;
    default:
      return true;
  }
}

void Apply(TextScreen& screen, const Operation& operation) {
  switch (operation.op) {
    case Op::WriteText:
      WriteText(screen, operation.text, operation.lineEnd);
      break;
    case Op::WriteNumber:
      WriteNumber(screen, operation.text);
      break;
    case Op::MoveToColumn:
      MoveToColumn(screen, operation.first);
      break;
    case Op::WriteChars:
      WriteChars(screen, operation.text);
      break;
    case Op::WriteCharacter:
      WriteCharacter(screen, static_cast<std::uint8_t>(operation.first));
      break;
    case Op::LineEnd:
      LineEnd(screen);
      break;
    case Op::SetViewport:
      SetViewport(screen, operation.first, operation.second);
      break;
    case Op::MoveCursor:
      MoveCursor(screen, operation.first, operation.second);
      break;
    case Op::SetColours:
      SetColours(screen, operation.first, operation.second);
      break;
    case Op::ClearViewport:
      ClearViewport(screen);
      break;
    case Op::ClearWholeScreen:
      ClearWholeScreen(screen);
      break;
    case Op::ToggleKeyLabelRow:
      ToggleKeyLabelRow(screen);
      break;
    case Op::WriteConsoleText:
      WriteConsoleText(screen, operation.text);
      break;
    case Op::Present:
    case Op::kCount:
      // What the terminal layer does once it has shown the changes.
      screen.pendingScrolls.clear();
      screen.repaintAll = false;
      screen.pendingBells = 0;
      screen.redirectedBytes.clear();
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  OpReader in{data, size};
  TextScreen screen;
  screen.outputRedirected = in.Byte() & 1;
  while (!in.AtEnd()) {
    Operation operation = ReadOperation(in);
    bool inRange = ArgumentsInRange(screen, operation);
    TextScreen before = screen;
    try {
      Apply(screen, operation);
      FUZZ_REQUIRE(inRange);
    } catch (const RunStop& stop) {
      FUZZ_REQUIRE(stop.stopCode == kIllegalFunctionCall && !inRange);
      FUZZ_REQUIRE(SameScreen(screen, before));
    }
    CheckScreen(screen);
  }
  return 0;
}
