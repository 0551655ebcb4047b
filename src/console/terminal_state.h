// What the terminal layer knows of the terminal, shared by its start, input and drawing.
#pragma once

#include <termios.h>
#include <tickit.h>
#include <array>
#include <string>
#include <string_view>

#include "console/key_sequence_guard.h"
#include "console/text_screen.h"

struct Console {
  int ttyFd = -1;
  TickitTerm* term = nullptr;
  bool inputIsConsole = false;
  bool outputIsConsole = false;
  bool utf8 = false;
  bool erasesInColour = false;  // erased cells take the current background (terminfo's bce)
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
  KeySequenceScan keyScan;  // where the terminal's input stands for the sequence guard
};

Console& TheConsole();

// The terminal library's key event handler: puts the key of the event at the end of the run's
// type-ahead queue, or drops the event when the program does not know its key.
int OnTerminalKey(TickitTerm* term, TickitEventFlags flags, void* info, void* user);

// Gives bytes that the terminal sent to the key decoder, past the sequence guard; the keys
// decoded go to the run's keyboard through OnTerminalKey.
void PushTerminalBytes(Console& console, std::string_view bytes);

// Lets the decoder take a key sequence whose wait for more bytes is over as it stands. Returns
// the milliseconds it still waits for the rest of one, or -1 when nothing is pending.
int CheckKeyWait(Console& console);

// The terminal's colours for a cell attribute: palette indexes 0 to 15 for the foreground (8 to
// 15 the bright entries), 0 to 7 for the background, and blink.
struct TerminalPen {
  int foreground;
  int background;
  bool blink;
};
TerminalPen PenForAttribute(CellAttribute attribute);

// Asks the terminal its size; one that tells none counts as 80 by 25.
void ReadTerminalSize(Console& console);

// Sends the pen of `attribute` unless it is the one last sent.
void SetPen(Console& console, CellAttribute attribute);

// Sends the model's changes to the terminal (and redirected output to standard output) without
// looking at signals; the common ending uses it directly.
void DrawModel();

// The columns where the listing's items start, set as the terminal's tab stops while the
// program runs, so that one tab byte moves the cursor over the blanks between two items.
inline constexpr int kTabStops[] = {10, 30, 40, 50, 60, 62, 70};

// Cursor moves (terminal_moves.cpp). MoveTo takes the terminal's cursor to (row, column) the
// shortest way it knows and notes where it stands; the others give the bytes of a move to the
// right within a row, the move itself, whether a row is reached by one line feed, and the bytes
// of an erase of `count` cells.
int MoveRightBytes(int from, int to);
std::string MoveRight(int from, int to);
bool ByLineFeed(const Console& console, int row);
void MoveTo(Console& console, int row, int column);
int EraseBytes(int count);

// The sequences that set the program's tab stops, and that put back the usual ones (every eighth
// column) on a terminal `columns` wide.
std::string ProgramTabStops();
std::string UsualTabStops(int columns);

// What a crash writes to the terminal: colours reset, cursor shown, keypad and margin modes off,
// the usual tab stops and, once it was changed, the terminal's own cursor shape.
std::string CrashRestoreText(const Console& console);
