// What the start asks the terminal about the state it is in, the answers read back, and the
// bytes that put that state back at every end of a run. The terminal's tab stops are its own as
// well: the program sets its own while it runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The DEC private modes that a run changes: asked at the start, set for the drawing, and put back
// as answered at every end; where the terminal gives no answer, to the mode's usual setting. A
// mode that a later part of the program switches (a keyboard protocol, say) is added here, and is
// then asked and given back with the others; a protocol that is pushed and popped instead (no
// DEC mode) is pushed beside DrawingStateText and popped at the start of RestoreText.
// A mode is given back only where the run may have left it otherwise than it is to be given back:
// `left` says what the run leaves of it.
enum class ModeLeft : std::uint8_t {
  Off,       // switched off at the start (DrawingStateText) and never again
  On,        // switched on at the start and never again
  ByKeypad,  // switched by the keypad's transmit mode, which is given back before the modes
  ByStyle,   // switched on some terminals by a cursor style the run set
  Changing,  // switched while the run goes on
};
struct RestoredMode {
  int number;
  bool usuallySet;  // the setting of a terminal that does not answer
  ModeLeft left;
};
inline constexpr RestoredMode kRestoredModes[] = {
    {1, false, ModeLeft::ByKeypad},   // cursor keys: switched by the keypad's transmit mode
    {5, false, ModeLeft::Off},        // reverse screen: off while the program draws its colours
    {7, true, ModeLeft::On},          // autowrap: on, as the drawing and the error report expect
    {12, false, ModeLeft::ByStyle},   // cursor blink: a blinking cursor shape switches it
    {25, true, ModeLeft::Changing},   // cursor shown: hidden while writing, at single-key waits
    {66, false, ModeLeft::ByKeypad},  // keypad: switched by the keypad's transmit mode
};
inline constexpr int kRestoredModeCount = sizeof kRestoredModes / sizeof kRestoredModes[0];

// A DEC private mode's state as the terminal reports it (DECRPM): no answer yet, set, reset, or
// one that cannot be changed or is not known (nothing to put back).
enum ModeAnswer { kNoAnswer = 0, kModeSet = 1, kModeReset = 2, kModeFixed = 3 };

struct TerminalAnswers {
  std::array<int, kRestoredModeCount> modes{};  // ModeAnswer of each mode of kRestoredModes
  int cursorStyle = -1;                         // DECSCUSR number, -1 unanswered
  std::string rendition;                        // the SGR parameters answered, empty unanswered
  std::vector<int> tabStops;                    // columns of the tab stops answered
  bool tabStopsAnswered = false;
  bool statusAnswered = false;  // the status question, asked last, has its answer
};

// What the terminal's terminfo entry tells of the modes a run changes: the sequences that switch
// the keypad's transmit mode on and off (smkx, rmkx: many terminals send the key sequences of
// their entry only in that mode; empty where the keys do not come from the terminal, which then
// keeps its own mode), and the one that gives the terminal its own cursor back (Se).
struct TerminfoModes {
  std::string keypadOn;
  std::string keypadOff;
  std::string ownCursor;
};

// Whether the run may change the cursor's style: only where it can give the style back, as the
// terminal answered it or by the entry's own-cursor sequence.
bool CursorStyleCanChange(const TerminalAnswers& answers, const TerminfoModes& terminfo);

// The style that gives back the cursor a terminal of type `term` answered as `answered`. kitty
// answers its own cursor (set by style 0) as 1 and a blinking block set by style 1 as 0.
int CursorStyleToGiveBack(int answered, const char* term);

// The questions of the start, sent before anything is changed: each listed mode (DECRQM), the
// cursor style and the graphic rendition (DECRQSS), the tab stops (DECTABSR), then
// `otherQuestions` (those of the keyboard protocols); last the status question (DSR): a terminal
// answers in order, so its answer is the last one to come.
std::string StateQuestions(std::string_view otherQuestions);

// Takes one answer of the terminal, whole as the key decoder read it (its introducer in the
// seven- or the eight-bit form, a string with its terminator), into `answers` when it answers one
// of the start's questions; any other answer leaves them as they are.
void TakeStateAnswer(std::string_view answer, TerminalAnswers& answers);

// What the start sends before its first clear, so that the drawing finds the terminal as it
// expects: the scroll region the whole screen, origin and insert mode off, reverse screen off,
// autowrap on, ASCII designated and shifted in, the cursor hidden.
std::string DrawingStateText();

// The sequences that clear every tab stop and set the usual ones (every eighth column) on a
// terminal `columns` wide.
std::string UsualTabStops(int columns);

// The sequences that set `programStops` as the terminal's tab stops on a terminal `columns` wide.
// The terminal's own are cleared first: one by one where it has told them, and only in the
// program's 80 columns, so that stops it keeps beyond them (which no cursor move may reach to set
// them again once the terminal is narrower) stay; else all at once.
std::string SetProgramTabStops(const TerminalAnswers& answers, const std::vector<int>& programStops,
                               int columns);

// The sequences that give the terminal its own tab stops back where `programStops` are set:
// those cleared and the terminal's own set again, or, where it told none, one every eighth
// column. They move the cursor along its row.
std::string GiveBackTabStops(const TerminalAnswers& answers, const std::vector<int>& programStops,
                             int columns);

// The bytes that give the terminal back as it was before the run: the colours, the tab stops
// where the program's `programStops` are set (GiveBackTabStops, the cursor saved and put back
// around them), the keypad's transmit mode off, the modes of kRestoredModes that the run may
// have left otherwise than answered, and the cursor style once `shapeChanged`. A cursor style
// that was never answered is given back by the entry's own-cursor sequence. The cursor stays
// where it is.
std::string RestoreText(const TerminalAnswers& answers, const TerminfoModes& terminfo,
                        const std::vector<int>& programStops, bool shapeChanged, int columns);
