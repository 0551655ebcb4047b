// Drawing the cells of one grid row that the terminal does not show as the grid has them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "console/screen_record.h"
#include "platform/drawing/terminal_drawing.h"

inline bool SameCell(const ScreenCell& a, const ScreenCell& b) {
  // Both bytes at once: a cell is its code and its colour, nothing between them.
  static_assert(sizeof(ScreenCell) == 2);
  std::uint16_t first;
  std::uint16_t second;
  std::memcpy(&first, &a, sizeof first);
  std::memcpy(&second, &b, sizeof second);
  return first == second;
}
// A space or byte 0: both show as a blank.
inline bool IsBlank(const ScreenCell& cell) {
  return cell.code == ' ' || cell.code == 0;
}

// True when each of `cells` is a blank in the colour of the first.
inline bool BlankInOneColour(const std::array<ScreenCell, kScreenColumns>& cells) {
  // Each cell the same as the one before it: all as the first (the usual blank row, at once).
  if (std::memcmp(&cells[1], &cells[0], sizeof cells - sizeof cells[0]) == 0) {
    return IsBlank(cells[0]);
  }
  return std::all_of(cells.begin(), cells.end(), [&](const ScreenCell& cell) {
    return IsBlank(cell) && cell.attribute == cells[0].attribute;
  });
}

// Draws the cells of grid row `row` that differ from what the drawing's record notes the terminal
// shows (all of the part shown with `all`), in the fewest bytes it finds, and notes the part shown
// of the row as the grid has it.
void DrawCells(TerminalDrawing& drawing, const TextScreen& screen, int row, bool all);
