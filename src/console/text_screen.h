// The model of the PC colour text screen: 25 rows of 80 cells, the colours, the cursor and the
// text viewport, with every rule of where text lands. It runs without a terminal: the terminal
// layer (terminal.h) shows the grid and the pending scrolls and bells recorded here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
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
  int row = 1;
  int column = 1;  // 1 to 81; 81 means the row is full
  int foreground = kWhite;
  int background = kBlack;
  CellAttribute attribute = kPlainAttribute;
  TextViewport viewport;
  bool keyLabelRow = false;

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

// Screen operations. Arguments out of range raise error 5 before anything changes.
void ClearViewport(TextScreen& screen);  // blanks the viewport rows and row 25; cursor to (top, 1)
void ClearWholeScreen(TextScreen& screen);  // blanks rows 1 to 25; cursor to (top, 1)
void SetColours(TextScreen& screen, int foreground, int background);  // 0-31, 0-15
void MoveCursor(TextScreen& screen, int row, int column);
void SetViewport(TextScreen& screen, int top, int bottom);  // cursor to (top, 1)
// One text item by the fit rule, then a line end when `lineEnd`.
void WriteText(TextScreen& screen, const std::string& text, bool lineEnd);
// A number's text and one blank as one item by the fit rule.
void WriteNumber(TextScreen& screen, const std::string& numberText);
void MoveToColumn(TextScreen& screen, int n);
// The bytes one by one, with no fit rule and no line end (prompts and echo).
void WriteChars(TextScreen& screen, const std::string& bytes);
// Writes one character: control codes act, every other code is stored at the cursor.
void WriteCharacter(TextScreen& screen, std::uint8_t code);
void LineEnd(TextScreen& screen);
// Switches the key-label row on or off and redraws row 25.
void ToggleKeyLabelRow(TextScreen& screen);

// Plain console output, as the error report uses it: from the cursor, ignoring the viewport and
// the colours (cells keep their attribute), CR and LF as on a teletype, wrapping after column 80
// and scrolling all 25 rows when it runs past the last. With output redirected the bytes go to
// `redirectedBytes` unchanged.
void WriteConsoleText(TextScreen& screen, const std::string& bytes);
