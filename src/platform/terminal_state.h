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
#include "platform/terminal_answers.h"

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
  bool ending = false;        // the end has begun: a failed write no longer stops the run
  bool outputFailed = false;  // a write to redirected standard output has failed
  // What the terminal told of its state before the run, and the scan of its input for that.
  TerminalAnswers answers;
  AnswerScan answerScan;
  // Keys typed before or during the start, decoded while the answers were read; they go to the
  // keyboard's queue at its first read.
  std::deque<Key> earlyKeys;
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
