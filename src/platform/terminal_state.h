// What the terminal files share (private to platform/): the record of what is known of the
// terminal, and the operations that one of them defines for the others.
#pragma once

#include <termios.h>
#include <termkey.h>
#include <tickit.h>
#include <array>
#include <cstdint>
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
  std::vector<int> tabStops;  // the program's tab stops, ascending
  // The key decoder, which the input layer drives itself: the terminal library is given no input.
  TermKey* keys = nullptr;
  std::int64_t keyWaitSince = -1;  // when the decoder began its wait, on the input clock; or -1
  char eraseKey[2] = {0x7f, 0};    // the byte the terminal sends for Backspace: its erase byte
  KeySequenceScan keyScan;         // where the terminal's input stands for the sequence guard
};

TerminalState& TheTerminal();

// The key decoder for terminals of type `termType`, taking UTF-8 or single bytes as
// `terminal.utf8` says, Backspace as `terminal.eraseKey`. False when the library has none.
bool OpenKeyDecoder(TerminalState& terminal, const char* termType);
void CloseKeyDecoder(TerminalState& terminal);

// Gives bytes that the terminal sent at `nowMs` on the input clock to the key decoder, past the
// sequence guard; the keys decoded go to the end of `queue` (events of the terminal that are no
// key the program knows are dropped). Bytes that leave the decoder waiting for the rest of a key
// start its wait anew.
void PushTerminalBytes(TerminalState& terminal, std::string_view bytes, std::int64_t nowMs,
                       std::deque<Key>& queue);

// At `nowMs`: when the decoder's wait for the rest of a key sequence is over, lets it take what
// it has as it stands, and the guard give back what it held; keys so taken go to `queue`.
// Returns the milliseconds that the wait still lasts, or -1 when nothing is pending.
int CheckKeyWait(TerminalState& terminal, std::int64_t nowMs, std::deque<Key>& queue);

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

// Sends the pen of `attribute` unless it is the one last sent.
void SetPen(TerminalState& terminal, CellAttribute attribute);

// Sends the changes of `screen` to the terminal (and its redirected output to standard output)
// without looking at signals; the terminal's end uses it directly.
void DrawModel(TextScreen& screen);

// What a crash writes to the terminal: colours reset, cursor shown, keypad and margin modes off,
// the usual tab stops and, once it was changed, the terminal's own cursor shape.
std::string CrashRestoreText(const TerminalState& terminal);
