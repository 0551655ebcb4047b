// Dumps of the screen model for tests: the 25 rows as text, the attributes as runs, the expected
// grids to compare them with, and the cursor as a value; and a blank screen with its viewport.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "console/text_screen.h"

// A blank screen whose viewport is rows `top` to `bottom`.
inline TextScreen Screen(int top = 1, int bottom = 24) {
  TextScreen screen;
  screen.viewport = {top, bottom};
  return screen;
}

// Where the cursor stands, 1-based, as one value to compare.
struct Cursor {
  int row;
  int column;
  bool operator==(const Cursor&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Cursor& cursor) {
  return out << "(" << cursor.row << ", " << cursor.column << ")";
}

inline Cursor CursorOf(const TextScreen& screen) {
  return {screen.row, screen.column};
}

// The codes of each row as 80 bytes.
inline std::vector<std::string> ScreenRows(const TextScreen& screen) {
  std::vector<std::string> rows;
  for (const auto& cells : screen.cells) {
    std::string row;
    for (const ScreenCell& cell : cells) row += static_cast<char>(cell.code);
    rows.push_back(row);
  }
  return rows;
}

// The attributes of each row as runs, "4F*80" or "07*10 4F*70".
inline std::vector<std::string> AttributeRuns(const TextScreen& screen) {
  std::vector<std::string> rows;
  for (const auto& cells : screen.cells) {
    std::string row;
    for (int start = 0, end = 0; start < kScreenColumns; start = end) {
      while (end < kScreenColumns && cells[end].attribute == cells[start].attribute) ++end;
      char run[16];
      std::snprintf(run, sizeof run, "%s%02X*%d", row.empty() ? "" : " ", cells[start].attribute,
                    end - start);
      row += run;
    }
    rows.push_back(row);
  }
  return rows;
}

// `text` padded with blanks to a full row.
inline std::string FullRow(std::string text) {
  text.resize(kScreenColumns, ' ');
  return text;
}

// A blank screen except the given rows, each padded to 80 cells.
inline std::vector<std::string> Grid(std::initializer_list<std::pair<int, std::string>> rows) {
  std::vector<std::string> grid(kScreenRows, FullRow(""));
  for (const auto& [row, text] : rows) grid[row - 1] = FullRow(text);
  return grid;
}

// Every row in one attribute except the given rows, each given as its runs.
inline std::vector<std::string> AttributeGrid(
    CellAttribute all, std::initializer_list<std::pair<int, std::string>> rows = {}) {
  char run[16];
  std::snprintf(run, sizeof run, "%02X*%d", all, kScreenColumns);
  std::vector<std::string> grid(kScreenRows, run);
  for (const auto& [row, runs] : rows) grid[row - 1] = runs;
  return grid;
}
