// What the terminal files share (private to platform/): the record of what is known of the
// terminal, and the operations that one of them defines for the others.
#pragma once

#include <termios.h>
#include <tickit.h>
#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "console/screen_record.h"
#include "platform/key_sequence_guard.h"

struct TerminalState {
  int ttyFd = -1;
  TickitTerm* term = nullptr;
  bool inputIsConsole = false;
  bool outputIsConsole = false;
  bool outputIsPipe = false;  // standard output is redirected to a pipe or a socket
  bool utf8 = false;
  bool erasesInColour = false;     // erased cells take the current background (terminfo's bce)
  bool repeatsCharacters = false;  // REP repeats the last character written (terminfo's rep)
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
  // Where the terminal's cursor stands after what was sent, 1-based (column 81: just behind the
  // last column); 0 when not known.
  int atRow = 0;
  int atColumn = 0;
  std::vector<int> tabStops;  // the program's tab stops, ascending
  KeySequenceScan keyScan;    // where the terminal's input stands for the sequence guard
  // The drawing's bytes not yet written to the terminal (terminal_output.cpp).
  std::string out;
  bool drawing = false;  // the grid is shown on the terminal
  // The first row and column of the grid the terminal shows, less one: a terminal smaller than
  // the grid shows the part around the cursor.
  int rowOffset = 0;
  int columnOffset = 0;
  // The run's screen model, once it was presented: what a host call shows before it waits.
  TextScreen* screen = nullptr;
  // The queue that the decoder's key events go to while bytes are being pushed to it.
  std::deque<Key>* keysInto = nullptr;
};

TerminalState& TheTerminal();

// The terminal library's key event handler: puts the key of the event at the end of the queue
// that bytes are being pushed for (`keysInto`), or drops the event when the program does not know
// its key.
int OnTerminalKey(TickitTerm* term, TickitEventFlags flags, void* info, void* user);

// Gives bytes that the terminal sent to the key decoder, past the sequence guard; the keys
// decoded go to `queue` through OnTerminalKey.
void PushTerminalBytes(TerminalState& terminal, std::string_view bytes, std::deque<Key>& queue);

// Lets the decoder take a key sequence whose wait for more bytes is over as it stands. Returns
// the milliseconds it still waits for the rest of one, or -1 when nothing is pending. A key so
// taken goes to `queue`.
int CheckKeyWait(TerminalState& terminal, std::deque<Key>& queue);

// The terminal's colours for a cell attribute: palette indexes 0 to 15 for the foreground (8 to
// 15 the bright entries), 0 to 7 for the background, and blink.
struct TerminalPen {
  int foreground;
  int background;
  bool blink;
};
TerminalPen PenForAttribute(CellAttribute attribute);

// Asks the terminal its size; one that tells none counts as 80 by 25.
void ReadTerminalSize(TerminalState& terminal);

// The drawing's output (terminal_output.cpp). Emit adds bytes; SetPen adds the colours of
// `attribute` unless they are the ones last sent (-1 in `shownAttribute`: nothing known);
// SendDrawing writes what was added to the terminal, and keeps it when there is no terminal
// descriptor. EraseScreen blanks the whole terminal in `attribute` (-1: the terminal's own
// colours).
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

// Builds the terminal library's terminal, the key decoder of the terminal's input, unless it is
// there (terminal_start.cpp). False when it cannot be built.
bool BuildKeyDecoder(TerminalState& terminal);

// After a change of the terminal's size: reads the size, erases the terminal and puts the tab
// stops back; the next DrawModel draws all of the grid that the terminal shows.
void DrawAnew(TerminalState& terminal);

// Sends the changes of `screen` to the terminal (and its redirected output to standard output)
// without looking at signals; the terminal's end uses it directly.
void DrawModel(TextScreen& screen);

// What a crash writes to the terminal: colours reset, cursor shown, keypad and margin modes off,
// the usual tab stops and, once it was changed, the terminal's own cursor shape.
std::string CrashRestoreText(const TerminalState& terminal);
