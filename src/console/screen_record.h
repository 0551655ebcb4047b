// The record of the PC colour text screen: 25 rows of 80 cells, the colours, the cursor and the
// text viewport, and what the terminal has still to be shown. Only the record: the writing
// (text_screen.h) and the set-up (screen_setup.h) work on it, and the terminal layer shows it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
// Tab stops stand every eighth column, as on the PC (and on most terminals by default).
inline constexpr int kTabWidth = 8;
// Scrolls kept for the terminal beyond this many are dropped for one full repaint.
inline constexpr std::size_t kMaxPendingScrolls = 32;

// Bits 0-3 foreground, 4-6 background, 7 blink.
using CellAttribute = std::uint8_t;
inline constexpr CellAttribute kBlinkBit = 0x80;

// The PC's colour numbers that the program names.
inline constexpr int kBlack = 0;
inline constexpr int kRed = 4;
inline constexpr int kWhite = 7;
inline constexpr int kBrightWhite = 15;

// White on black: the colours of a screen that nobody has set.
inline constexpr CellAttribute kPlainAttribute = kBlack << 4 | kWhite;

struct ScreenCell {
  std::uint8_t code = ' ';
  CellAttribute attribute = kPlainAttribute;
};

struct TextViewport {
  int top = 1;
  int bottom = 24;
};

// A scroll of rows top..bottom up by one row, the freed bottom row blank in `attribute`; kept
// until the terminal layer has done the same on the terminal.
struct ScrollEvent {
  int top = 1;
  int bottom = 24;
  CellAttribute attribute = kPlainAttribute;
};

struct TextScreen {
  std::array<std::array<ScreenCell, kScreenColumns>, kScreenRows> cells{};  // [row-1][column-1]
  // Rows that no write, scroll or clear has touched since the terminal was last found to show
  // them as they stand: every write to `cells` clears its row's mark (MarkRowChanged), and the
  // drawing sets it again once the row is drawn.
  std::array<bool, kScreenRows> rowsDrawn{};
  // Rows that no write, scroll or clear has touched since the drawing last presented the grid
  // (it keeps a copy of what it presented): MarkRowChanged clears its row's mark, the drawing sets
  // them all again.
  std::array<bool, kScreenRows> rowsPresented{};
  int row = 1;
  int column = 1;  // 1 to 81; 81 means the row is full
  int foreground = kWhite;
  int background = kBlack;
  CellAttribute attribute = kPlainAttribute;
  TextViewport viewport;
  bool keyLabelRow = false;
  // The columns the rows now shown are laid out in, ascending (the listing's while it runs), or
  // none: the terminal has them as its tab stops meanwhile, so that a tab moves the cursor over
  // the blanks before an item.
  std::vector<int> tabStops;

  // The terminal's visible cursor: hidden while writing and at single-key waits; the line editor
  // shows it as an underline, or as a block in insert mode.
  bool cursorShown = false;
  bool blockCursor = false;

  // Standard output is a file or a pipe: written characters go to `redirectedBytes` instead of
  // the cells, and `redirectColumn` stands for the cursor column in the fit rule and the column
  // move.
  bool outputRedirected = false;
  int redirectColumn = 1;
  std::string redirectedBytes;

  // What the terminal has not been shown yet beyond the cells: scrolls in order, bells.
  // After too many scrolls the list is dropped and `repaintAll` set instead.
  std::vector<ScrollEvent> pendingScrolls;
  bool repaintAll = false;
  int pendingBells = 0;
};

inline void MarkRowChanged(TextScreen& screen, int row) {
  screen.rowsDrawn[row - 1] = false;
  screen.rowsPresented[row - 1] = false;
}
