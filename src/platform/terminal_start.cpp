#include "platform/terminal_start.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <termios.h>
#include <tickit.h>
// unibilium's header declares its functions without C linkage.
extern "C" {
#include <unibilium.h>
}
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "platform/keyboard_protocols.h"
#include "platform/signals.h"
#include "platform/terminal_answers.h"
#include "platform/terminal_moves.h"
#include "platform/terminal_sequences.h"
#include "platform/terminal_state.h"
#include "platform/terminfo_keys.h"

namespace {

// A descriptor is the console when it is a terminal that is this session's controlling one.
bool IsControllingTerminal(int fd) {
  pid_t session = getsid(0);
  return isatty(fd) && session != -1 && tcgetsid(fd) == session;
}

}  // namespace

namespace {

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
  terminal.keys.sequences = TerminfoKeySequences(entry);
  unibi_destroy(entry);
}

void WriteToTerminal(const TerminalState& terminal, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t written = write(terminal.ttyFd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

// What the terminal library writes while it is built: its own questions and a margin mode the
// program has no use for. Nothing of it goes to the terminal.
void DropLibraryStart(TickitTerm*, const char*, size_t, void*) {}

// Puts the terminal into the state that the drawing relies on and clears it: whatever the
// terminal showed before is gone; beyond the 80 by 25 cells it stays blank.
void PrepareScreen(TerminalState& terminal) {
  tickit_term_print(terminal.term, DrawingStateText().c_str());
  TickitPen* plain = tickit_pen_new();
  tickit_term_setpen(terminal.term, plain);
  tickit_pen_unref(plain);
  tickit_term_clear(terminal.term);
  tickit_term_print(terminal.term, ProgramTabStops(terminal).c_str());
  terminal.atRow = 0;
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
  WriteToTerminal(terminal, StateQuestions(keyboardQuestions));
  // The terminal library's own xterm driver speaks what every terminal in use understands,
  // the bright colours (SGR 90 to 97) included, whatever terminfo claims. It only draws: it reads
  // no descriptor (the keys are read and decoded in terminal_input and key_decoder), so it
  // switches no keypad mode either.
  std::string termType = term != nullptr && std::strncmp(term, "xterm", 5) == 0 ? term : "xterm";
  struct TickitTermBuilder builder;
  std::memset(&builder, 0, sizeof builder);
  builder.termtype = termType.c_str();
  builder.open = TickitTermBuilder::TICKIT_OPEN_FDS;
  builder.input_fd = -1;
  builder.output_fd = -1;
  builder.output_func = DropLibraryStart;
  builder.output_buffersize = 16384;
  terminal.term = tickit_term_build(&builder);
  if (terminal.term == nullptr) {
    tcsetattr(terminal.ttyFd, TCSANOW, &terminal.savedModes);
    return;
  }
  tickit_term_flush(terminal.term);
  tickit_term_set_output_func(terminal.term, nullptr, nullptr);
  tickit_term_set_output_fd(terminal.term, terminal.ttyFd);
  tickit_term_set_utf8(terminal.term, terminal.utf8);
  ReadTerminalSize(terminal);
  TakeStartAnswers(terminal);
  PrepareScreen(terminal);
  tickit_term_flush(terminal.term);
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
  if (terminal.term == nullptr) {
    // A terminal that cannot be driven is treated like none: text and keys as plain bytes.
    terminal.inputIsConsole = false;
    terminal.outputIsConsole = false;
  }
  SetCrashRestoreText(CrashRestoreText(terminal).c_str());
  return {terminal.outputIsConsole, terminal.inputIsConsole && terminal.term != nullptr
                                        ? KeySource::Terminal
                                        : KeySource::Input};
}

namespace {

// Puts the terminal's cursor where the model's stands (unless a report was written behind it) and
// gives the terminal back as the start found it: the user's colours, tab stops, modes and cursor,
// and the keyboard's own modes. At the end the terminal library lets go of the terminal first
// (`tearDown`), so that nothing of it comes after.
void GiveTerminalBack(TerminalState& terminal, const TextScreen& screen, bool tearDown) {
  if (!terminal.cursorBehindReport) {
    tickit_term_goto(terminal.term, std::max(std::min(screen.row, terminal.lines), 1) - 1,
                     std::min(screen.column, kScreenColumns) - 1);
  }
  TickitPen* plain = tickit_pen_new();
  tickit_term_setpen(terminal.term, plain);
  tickit_pen_unref(plain);
  tickit_term_flush(terminal.term);
  if (tearDown) {
    tickit_term_teardown(terminal.term);
    tickit_term_flush(terminal.term);
  }
  WriteToTerminal(terminal, CrashRestoreText(terminal));
  terminal.keys.unambiguous = false;  // the keyboard protocol has been given back
  tcsetattr(terminal.ttyFd, TCSADRAIN, &terminal.savedModes);
}

}  // namespace

void EndTerminal(TextScreen& screen) {
  TerminalState& terminal = TheTerminal();
  if (terminal.ended) return;
  terminal.ending = true;
  screen.cursorShown = false;
  DrawModel(screen);
  terminal.ended = true;
  if (terminal.term == nullptr) return;
  GiveTerminalBack(terminal, screen, true);
  tickit_term_unref(terminal.term);
  terminal.term = nullptr;
}

bool TakeJobControlSignals(TextScreen& screen) {
  int signal = TakeSuspendSignal();
  bool continued = TakeContinued();
  if (signal == 0 && !continued) return false;
  TerminalState& terminal = TheTerminal();
  bool active = terminal.term != nullptr && !terminal.ended;
  if (signal != 0) {
    // A process in the background gives the terminal back as well, instead of stopping again.
    HoldTerminalStops(true);
    if (active) GiveTerminalBack(terminal, screen, false);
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
    tickit_term_print(terminal.term, terminal.keyboardSwitchOn.c_str());
    terminal.keys.unambiguous = true;
  }
  tickit_term_flush(terminal.term);
  HoldTerminalStops(false);
  return true;
}

void ReadTerminalSize(TerminalState& terminal) {
  tickit_term_refresh_size(terminal.term);
  tickit_term_get_size(terminal.term, &terminal.lines, &terminal.columns);
  // A terminal that tells no size (some pseudo-terminals say 0 by 0) is taken to be the PC's.
  if (terminal.lines <= 0 || terminal.columns <= 0) {
    terminal.lines = kScreenRows;
    terminal.columns = kScreenColumns;
  }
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
