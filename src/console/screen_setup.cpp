// The operations that set the screen up rather than write to it: clearing, colours, cursor
// position, the text viewport and the key-label row on row 25.
#include "console/screen_setup.h"

#include <array>

#include "errors/error_numbers.h"
#include "errors/error_stop.h"

namespace {

// The label texts of the function keys 1 to 10. This program gives no key a label, so the row
// shows only the key numbers.
constexpr std::array<const char*, 10> kKeyLabels = {"", "", "", "", "", "", "", "", "", ""};

void BlankRow(TextScreen& screen, int row) {
  screen.cells[row - 1].fill({' ', screen.attribute});
  MarkRowChanged(screen, row);
}

// Each key takes 8 cells: its number, a label field (one cell shorter for the two-digit 10) and
// a blank, 80 cells in all. Drawn straight into the cells, so the cursor does not move.
void DrawKeyLabelRow(TextScreen& screen) {
  std::string row;
  for (int key = 1; key <= 10; ++key) {
    std::string field = kKeyLabels[key - 1];
    field.resize(key == 10 ? 5 : 6, ' ');
    row += std::to_string(key) + field + ' ';
  }
  for (int column = 1; column <= kScreenColumns; ++column) {
    screen.cells[kScreenRows - 1][column - 1] = {static_cast<std::uint8_t>(row[column - 1]),
                                                 screen.attribute};
  }
  MarkRowChanged(screen, kScreenRows);
}

void ClearLastRow(TextScreen& screen) {
  if (screen.keyLabelRow) {
    DrawKeyLabelRow(screen);
  } else {
    BlankRow(screen, kScreenRows);
  }
}

void ClearRows(TextScreen& screen, int top, int bottom) {
  for (int row = top; row <= bottom; ++row) BlankRow(screen, row);
  ClearLastRow(screen);
  screen.row = screen.viewport.top;
  screen.column = 1;
}

}  // namespace

void ClearViewport(TextScreen& screen) {
  ClearRows(screen, screen.viewport.top, screen.viewport.bottom);
}

void ClearWholeScreen(TextScreen& screen) {
  ClearRows(screen, 1, kScreenRows - 1);
}

void SetColours(TextScreen& screen, int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    RaiseError(kIllegalFunctionCall);
  }
  screen.foreground = foreground;
  screen.background = background;
  // Foregrounds 16 to 31 are the 16 colours blinking; only 8 backgrounds exist, as bit 7 of the
  // attribute is the blink.
  int blink = foreground >= 16 ? kBlinkBit : 0;
  screen.attribute = static_cast<CellAttribute>(blink | (background % 8) << 4 | foreground % 16);
}

void MoveCursor(TextScreen& screen, int row, int column) {
  bool inViewport = row >= screen.viewport.top && row <= screen.viewport.bottom;
  // Row 25 is reachable below the viewport, except while the key labels occupy it.
  bool lastRow = row == kScreenRows && !screen.keyLabelRow;
  if (column < 1 || column > kScreenColumns || !(inViewport || lastRow)) {
    RaiseError(kIllegalFunctionCall);
  }
  screen.row = row;
  screen.column = column;
}

void SetViewport(TextScreen& screen, int top, int bottom) {
  // With standard output redirected there is no console whose rows could scroll.
  if (screen.outputRedirected) return;
  if (top < 1 || top > bottom || bottom > kScreenRows) RaiseError(kIllegalFunctionCall);
  screen.viewport = {top, bottom};
  screen.row = top;
  screen.column = 1;
}

void ToggleKeyLabelRow(TextScreen& screen) {
  screen.keyLabelRow = !screen.keyLabelRow;
  ClearLastRow(screen);
}
