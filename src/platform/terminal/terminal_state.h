// What the terminal files share (private to platform/): the record of what is known of the
// terminal, and the operations that one of them defines for the others.
#pragma once

#include <termios.h>

#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "console/screen_record.h"
#include "platform/keys/key_decoder.h"
#include "platform/terminal/terminal_answers.h"

struct TerminalState {
  // The terminal the program's bytes go to and whose size it reads (terminal_output.cpp); -1 when
  // there is none.
  int ttyFd = -1;
  bool drawing = false;  // the grid is shown on the terminal
  bool inputIsConsole = false;
  bool outputIsConsole = false;
  bool utf8 = false;
  bool erasesInColour = false;     // erased cells take the current background (terminfo's bce)
  bool repeatsCharacters = false;  // REP repeats the last character written (terminfo's rep)
  bool outputIsPipe = false;       // standard output is redirected to a pipe or a socket
  struct termios savedModes {};
  bool modesSaved = false;
  int lines = 0;
  int columns = 0;
  // What the terminal shows of the grid; `shownValid` false means nothing is known.
  std::array<std::array<ScreenCell, kScreenColumns>, kScreenRows> shown{};
  bool shownValid = false;
  std::array<bool, kScreenRows> staleRows{};  // rows to draw whole at the next present
  int shownAttribute = -1;                    // the pen last sent, or -1
  bool cursorShown = false;
  int cursorShape = 0;  // 0 the terminal's own, else the DECSCUSR shape last set
  bool shapeChanged = false;
  bool ended = false;
  bool ending = false;        // the end has begun: a failed write no longer stops the run
  bool outputFailed = false;  // a write to redirected standard output has failed
  // A report went to the terminal through standard error: the terminal's cursor stands behind it,
  // where whatever comes after the run goes on, and the end leaves it there.
  bool cursorBehindReport = false;
  // What the terminal told of its state before the run.
  TerminalAnswers answers;
  // Keys typed before or during the start, decoded while the answers were read; they go to the
  // keyboard's queue at its first read.
  std::deque<Key> earlyKeys;
  // Where the terminal's cursor stands after what was sent, 1-based (column 81: just behind the
  // last column); 0 when not known.
  int atRow = 0;
  int atColumn = 0;
  std::vector<int> tabStops;  // the program's tab stops, ascending
  KeyDecoder keys;            // where the terminal's input stands, and its key sequences
  // The keyboard protocol switched on (keyboard_protocols.h), if any: the sequence that did it
  // (to send again after the terminal was given back for a while) and the one that gives it back.
  std::string keyboardSwitchOn;
  std::string keyboardGiveBack;
  // The bytes made for the terminal and not yet written to it (terminal_output.cpp).
  std::string out;
  // The first row and column of the grid the terminal shows, less one: a terminal smaller than
  // the grid shows the part around the cursor.
  int rowOffset = 0;
  int columnOffset = 0;
  // The screen model was presented: from then on it is shown before host calls as well.
  bool presented = false;
};

TerminalState& TheTerminal();

// Gives bytes that the terminal sent to the key decoder: the keys go to the end of `queue` (a key
// the program does not know as well, for the key wait of a stop); an answer tells of the state the
// run found (`answers`) or of a keyboard protocol, which it then switches on.
void PushTerminalBytes(TerminalState& terminal, std::string_view bytes, std::deque<Key>& queue);

// The wait for the rest of a key sequence is over: what is held back is taken as it stands, its
// keys going to `queue`.
void EndKeyWait(TerminalState& terminal, std::deque<Key>& queue);

// The terminal's colours for a cell attribute: palette indexes 0 to 15 for the foreground (8 to
// 15 the bright entries), 0 to 7 for the background, and blink.
struct TerminalPen {
  int foreground;
  int background;
  bool blink;
};
TerminalPen PenForAttribute(CellAttribute attribute);

// Asks the terminal `ttyFd` its size; one that tells none counts as 80 by 25. Without a terminal
// the size stays as it was set.
void ReadTerminalSize(TerminalState& terminal);

// The terminal's output, the drawing's and the start's and end's (terminal_output.cpp). Emit adds
// bytes to the batch; SetPen adds the colours of `attribute` unless they are the ones last sent
// (-1 in `shownAttribute`: nothing known); SendDrawing writes the batch to `ttyFd` and empties it
// (what a terminal that has gone away does not take is lost), and keeps it when there is none.
// EraseScreen blanks the whole terminal in `attribute` (-1: the terminal's own colours).
void Emit(TerminalState& terminal, std::string_view bytes);
void SetPen(TerminalState& terminal, CellAttribute attribute);
void SendDrawing(TerminalState& terminal);
void EraseScreen(TerminalState& terminal, int attribute);
// Scrolls terminal rows top..bottom (1-based) up by one row, filling the freed row in the pen
// last set.
void ScrollTerminalRows(TerminalState& terminal, int top, int bottom);
// Blanks terminal rows top..bottom in the pen last set (on a terminal that erases in colour), by
// scrolling them all out inside a scroll region; the cursor goes home.
void EraseTerminalRows(TerminalState& terminal, int top, int bottom);
// The terminal's cursor to terminal row and column (1-based) in absolute terms.
void GotoTerminal(TerminalState& terminal, int row, int column);

// After a change of the terminal's size: reads the size, erases the terminal and puts the tab
// stops back; the next drawing draws all of the grid that the terminal shows.
void DrawAnew(TerminalState& terminal);

// What a crash writes to the terminal: the terminal given back as the start found it.
std::string CrashRestoreText(const TerminalState& terminal);

// Reads the answers to the start's questions: the terminal's input one byte at a time up to the
// answer to the status question, which comes last, so that no byte behind it is read; keys typed
// before or during the start go to `earlyKeys`. A terminal that does not answer costs a short
// wait, once.
void TakeStartAnswers(TerminalState& terminal);

// Acts on a job-control signal that has arrived: a stop (SIGTSTP, SIGTTIN, SIGTTOU) gives the
// terminal back with the cursor at `screen`'s and stops the process; once continued (also after
// a stop from outside), the keyboard is taken raw again and the terminal prepared as at the
// start. Returns true then: `screen` must be drawn whole again.
bool TakeJobControlSignals(TextScreen& screen);
