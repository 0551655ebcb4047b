// The control sequences that the terminal files write themselves, beside what the terminal library
// writes for them (colours, clearing, scrolling, cursor addressing). All are understood by every
// terminal in use: the VT100's, the VT220's and xterm's.
#pragma once

#include <string>

inline constexpr char kControlSequence[] = "\x1b[";  // CSI, the start of a control sequence

// The cursor: hidden while the program draws, shown again when it waits for a line (DECTCEM).
inline constexpr char kHideCursor[] = "\x1b[?25l";
inline constexpr char kShowCursor[] = "\x1b[?25h";
// Its shape (DECSCUSR): a blinking block for insert mode, a blinking underline otherwise, as on
// the PC; and the terminal's own shape given back at the end.
inline constexpr char kBlockCursor[] = "\x1b[1 q";
inline constexpr char kUnderlineCursor[] = "\x1b[3 q";
inline constexpr char kTerminalsOwnCursor[] = "\x1b[0 q";

// Tab stops (TBC 3, HTS): all cleared, then one set at the cursor's column.
inline constexpr char kClearTabStops[] = "\x1b[3g";
inline constexpr char kSetTabStop[] = "\x1bH";

// The device status question (DSR 5) and its two answers: all well, or a fault.
inline constexpr char kStatusQuestion[] = "\x1b[5n";
inline constexpr char kStatusWell[] = "\x1b[0n";
inline constexpr char kStatusFault[] = "\x1b[3n";

// What a crash puts back beyond the cursor and the tab stops: the plain pen (SGR 0), the left and
// right margin mode off (DECLRMM), the cursor keys and the keypad in their normal modes (DECCKM,
// DECKPNM).
inline constexpr char kPlainPen[] = "\x1b[m";
inline constexpr char kMarginModeOff[] = "\x1b[?69l";
inline constexpr char kCursorKeysNormal[] = "\x1b[?1l";
inline constexpr char kKeypadNumeric[] = "\x1b>";

inline constexpr char kBell[] = "\a";

// The cursor to `column` of its row (CHA).
inline std::string CursorToColumn(int column) {
  return kControlSequence + std::to_string(column) + "G";
}

// Erases `count` cells from the cursor on in the current pen, leaving the cursor where it is
// (ECH).
inline std::string EraseCells(int count) {
  return kControlSequence + std::to_string(count) + "X";
}
