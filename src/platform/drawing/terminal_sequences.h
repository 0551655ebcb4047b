// The control sequences that the terminal files write by name (the drawing's colours, erases,
// scrolls and cursor moves are built in terminal_output and terminal_moves). All are understood by
// every terminal in use: the VT100's, the VT220's and xterm's.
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

// The device status question (DSR 5); terminal_answers reads its answer.
inline constexpr char kStatusQuestion[] = "\x1b[5n";

// The plain pen (SGR 0).
inline constexpr char kPlainPen[] = "\x1b[m";

// The state the drawing relies on, set at the start whatever an earlier program left: origin mode
// off (DECOM), the scroll region the whole screen (DECSTBM, which also homes the cursor), insert
// mode off (IRM), ASCII designated to G0 and G1 and G0 shifted in.
inline constexpr char kOriginModeOff[] = "\x1b[?6l";
inline constexpr char kWholeScrollRegion[] = "\x1b[r";
inline constexpr char kInsertModeOff[] = "\x1b[4l";
inline constexpr char kAsciiCharacterSets[] = "\x1b(B\x1b)B\x0f";

// A DEC private mode set or reset (DECSET, DECRST), and the question for its setting (DECRQM).
inline std::string PrivateMode(int mode, bool set) {
  std::string text = kControlSequence;
  text += '?';
  text += std::to_string(mode);
  text += set ? 'h' : 'l';
  return text;
}
inline std::string AskPrivateMode(int mode) {
  std::string text = kControlSequence;
  text += '?';
  text += std::to_string(mode);
  text += "$p";
  return text;
}
// The questions for the cursor style and the graphic rendition (DECRQSS) and for the tab stops
// (DECTABSR).
inline constexpr char kAskCursorStyle[] = "\x1bP$q q\x1b\\";
inline constexpr char kAskRendition[] = "\x1bP$qm\x1b\\";
inline constexpr char kAskTabStops[] = "\x1b[2$w";

// The cursor's place saved and put back (DECSC, DECRC); the tab stop at the cursor cleared (TBC);
// a control sequence cut off by a crash abandoned (CAN).
inline constexpr char kSaveCursor[] =
    "\x1b"
    "7";
inline constexpr char kRestoreCursor[] =
    "\x1b"
    "8";
inline constexpr char kClearTabStop[] = "\x1b[g";
inline constexpr char kCancelSequence[] = "\x18";

inline constexpr char kBell[] = "\a";

// The cursor to `column` of its row (CHA).
inline std::string CursorToColumn(int column) {
  return kControlSequence + std::to_string(column) + "G";
}
