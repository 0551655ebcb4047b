#include "platform/terminal/terminal_start.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <termios.h>
// unibilium's header declares its functions without C linkage.
extern "C" {
#include <unibilium.h>
}
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "platform/drawing/terminal_moves.h"
#include "platform/drawing/terminal_sequences.h"
#include "platform/keys/terminfo_keys.h"
#include "platform/terminal/keyboard_protocols.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_answers.h"
#include "platform/terminal/terminal_present.h"
#include "platform/terminal/terminal_state.h"

namespace {

// A descriptor is the console when it is a terminal that is this session's controlling one.
bool IsControllingTerminal(int fd) {
  pid_t session = getsid(0);
  return isatty(fd) && session != -1 && tcgetsid(fd) == session;
}

void TakeRawKeyboard(TerminalState& terminal) {
  struct termios raw = terminal.savedModes;
  // Ctrl-C, Ctrl-Z, Ctrl-\, Ctrl-S and Ctrl-Q are keys here, not signals or flow control. When
  // the keys come from redirected input instead, the keyboard is read by nobody, and Ctrl-C stays
  // the way to stop a run that waits on that input.
  raw.c_lflag &= ~(ICANON | ECHO | IEXTEN);
  if (terminal.inputIsConsole) {
    raw.c_lflag &= ~ISIG;
  } else {
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;  // neither a core dump nor a stop with the terminal taken
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  }
  raw.c_iflag &= ~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  // Output keeps its usual processing: the drawing moves to the next row with a bare LF.
  raw.c_oflag |= OPOST | ONLCR;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // At once, and without flushing: keys typed before the start stay typed ahead.
  tcsetattr(terminal.ttyFd, TCSANOW, &raw);
}

// What the user's terminal's terminfo entry tells: whether it erases in the current background
// colour (bce), and the key sequences it sends. The entry is read once for both.
void ReadTerminfo(TerminalState& terminal, const char* term) {
  unibi_term* entry = term != nullptr && term[0] != '\0' ? unibi_from_term(term) : nullptr;
  if (entry == nullptr) return;
  terminal.erasesInColour = unibi_get_bool(entry, unibi_back_color_erase);
  terminal.repeatsCharacters = unibi_get_str(entry, unibi_repeat_char) != nullptr;
  terminal.keys.sequences = TerminfoKeySequences(entry);
  unibi_destroy(entry);
}

// Puts the terminal into the state that the drawing relies on and clears it: whatever the
// terminal showed before is gone; beyond the 80 by 25 cells it stays blank.
void PrepareScreen(TerminalState& terminal) {
  Emit(terminal, DrawingStateText());
  EraseScreen(terminal, -1);
  Emit(terminal, ProgramTabStops(terminal));
  terminal.atRow = 0;
  terminal.rowOffset = 0;
  terminal.columnOffset = 0;
  terminal.shownAttribute = -1;
  terminal.shownValid = false;
  terminal.cursorShown = false;
  terminal.cursorShape = 0;
}

// A run started in the background, or continued there, stops until it is in the foreground: the
// terminal belongs to the shell until then.
void WaitForForeground(const TerminalState& terminal) {
  for (;;) {
    pid_t foreground = tcgetpgrp(terminal.ttyFd);
    if (foreground < 0 || foreground == getpgrp()) return;
    StopProcess(SIGTTOU);
  }
}

void OpenTerminal(TerminalState& terminal) {
  const char* term = std::getenv("TERM");
  ReadTerminfo(terminal, term);
  terminal.keys.utf8 = terminal.utf8;
  WaitForForeground(terminal);
  TakeRawKeyboard(terminal);
  // The questions go out before anything is changed, and their answers are in before the screen
  // is prepared: they tell the state the run found, to be given back at its end. The keyboard
  // is raw already, so that no answer is echoed. The keyboard protocols are asked for only when
  // the keys come from the terminal: with standard input redirected, Ctrl-C on the terminal must
  // stay the control character that stops the run, not a sequence that nobody reads. Their
  // answers come before the status answer; the first one switches its protocol on.
  std::string keyboardQuestions = terminal.inputIsConsole ? KeyboardProtocolQuestions(term) : "";
  Emit(terminal, StateQuestions(keyboardQuestions));
  SendDrawing(terminal);
  terminal.drawing = true;
  ReadTerminalSize(terminal);
  TakeStartAnswers(terminal);
  PrepareScreen(terminal);
  SendDrawing(terminal);
}

}  // namespace

TerminalStart StartTerminal(std::span<const int> tabStops) {
  TerminalState& terminal = TheTerminal();
  terminal.tabStops.assign(tabStops.begin(), tabStops.end());
  std::setlocale(LC_CTYPE, "");
  terminal.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  terminal.ttyFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal.ttyFd >= 0) {
    terminal.inputIsConsole = IsControllingTerminal(STDIN_FILENO);
    terminal.outputIsConsole = IsControllingTerminal(STDOUT_FILENO);
    terminal.modesSaved = tcgetattr(terminal.ttyFd, &terminal.savedModes) == 0;
  }
  if (!InstallSignalHandlers(terminal.ttyFd,
                             terminal.modesSaved ? &terminal.savedModes : nullptr)) {
    if (terminal.ttyFd >= 0) close(terminal.ttyFd);
    terminal.ttyFd = -1;
    terminal.ended = true;  // nothing to give back
    TerminalStart failed;
    failed.started = false;
    return failed;
  }
  if (terminal.ttyFd >= 0 && terminal.modesSaved) OpenTerminal(terminal);
  if (!terminal.drawing) {
    // A terminal that cannot be driven is treated like none: text and keys as plain bytes.
    terminal.inputIsConsole = false;
    terminal.outputIsConsole = false;
  }
  SetCrashRestoreText(CrashRestoreText(terminal).c_str());
  struct stat output {};
  terminal.outputIsPipe = !terminal.outputIsConsole && fstat(STDOUT_FILENO, &output) == 0 &&
                          (S_ISFIFO(output.st_mode) || S_ISSOCK(output.st_mode));
  return {terminal.outputIsConsole,
          terminal.inputIsConsole && terminal.drawing ? KeySource::Terminal : KeySource::Input};
}

namespace {

// Puts the terminal's cursor where the model's stands (unless a report was written behind it) and
// gives the terminal back as the start found it: the user's colours, tab stops, modes and cursor,
// and the keyboard's own modes.
void GiveTerminalBack(TerminalState& terminal, const TextScreen& screen) {
  if (!terminal.cursorBehindReport) {
    int row = std::max(std::min(screen.row - terminal.rowOffset, terminal.lines), 1);
    int column = std::max(std::min(screen.column, kScreenColumns) - terminal.columnOffset, 1);
    GotoTerminal(terminal, row, column);
  }
  Emit(terminal, kPlainPen);
  terminal.shownAttribute = -1;
  Emit(terminal, CrashRestoreText(terminal));
  SendDrawing(terminal);
  terminal.keys.unambiguous = false;  // the keyboard protocol has been given back
  tcsetattr(terminal.ttyFd, TCSADRAIN, &terminal.savedModes);
}

}  // namespace

void EndTerminal(TextScreen& screen) {
  TerminalState& terminal = TheTerminal();
  if (terminal.ended) return;
  terminal.ending = true;
  screen.cursorShown = false;
  PresentScreen(screen, Presenting::Directly);
  terminal.ended = true;
  if (!terminal.drawing) return;
  GiveTerminalBack(terminal, screen);
}

bool TakeJobControlSignals(TextScreen& screen) {
  int signal = TakeSuspendSignal();
  bool continued = TakeContinued();
  if (signal == 0 && !continued) return false;
  TerminalState& terminal = TheTerminal();
  bool active = terminal.drawing && !terminal.ended;
  if (signal != 0) {
    // A process in the background gives the terminal back as well, instead of stopping again.
    HoldTerminalStops(true);
    if (active) GiveTerminalBack(terminal, screen);
    HoldTerminalStops(false);
    StopProcess(signal);
  }
  if (!active) return false;
  WaitForForeground(terminal);
  TakeContinued();
  // Continued, by a shell's fg or by SIGCONT after any stop: the terminal may have been used by
  // another program meanwhile, so it is taken and prepared again, to be drawn whole.
  HoldTerminalStops(true);
  TakeRawKeyboard(terminal);
  ReadTerminalSize(terminal);
  PrepareScreen(terminal);
  if (!terminal.keyboardSwitchOn.empty()) {
    Emit(terminal, terminal.keyboardSwitchOn);
    terminal.keys.unambiguous = true;
  }
  SendDrawing(terminal);
  HoldTerminalStops(false);
  return true;
}

std::string CrashRestoreText(const TerminalState& terminal) {
  // A keyboard protocol pushed on top of the terminal's state is popped first.
  return terminal.keyboardGiveBack +
         RestoreText(terminal.answers, terminal.tabStops, terminal.shapeChanged, terminal.columns);
}

TerminalState& TheTerminal() {
  static TerminalState terminal;
  return terminal;
}
