#include "platform/terminal_start.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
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
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "platform/signals.h"
#include "platform/terminal_moves.h"
#include "platform/terminal_sequences.h"
#include "platform/terminal_state.h"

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
  tcsetattr(terminal.ttyFd, TCSAFLUSH, &raw);
}

// What the user's terminal can do for the drawing, by its terminfo entry: erase in the current
// background colour (bce), and repeat the last character (rep).
void ReadDrawingAbilities(TerminalState& terminal, const char* term) {
  if (term == nullptr) return;
  unibi_term* entry = unibi_from_term(term);
  if (entry == nullptr) return;
  terminal.erasesInColour = unibi_get_bool(entry, unibi_back_color_erase);
  terminal.repeatsCharacters = unibi_get_str(entry, unibi_repeat_char) != nullptr;
  unibi_destroy(entry);
}

// The screen goes out through the drawing's own output, so the first one need not wait for the
// terminal library: its terminal, and the key decoder with it, is built at the first key wait
// (BuildKeyDecoder), after the title is on the screen.
void OpenTerminal(TerminalState& terminal) {
  ReadDrawingAbilities(terminal, std::getenv("TERM"));
  TakeRawKeyboard(terminal);
  ReadTerminalSize(terminal);
  terminal.drawing = true;
  // Whatever the terminal showed before is gone; beyond the 80 by 25 cells it stays blank.
  Emit(terminal, kHideCursor);
  EraseScreen(terminal, -1);
  Emit(terminal, ProgramTabStops(terminal));
  SendDrawing(terminal);
}

}  // namespace

namespace {

// What the terminal library writes while it is built: its own questions, modes the program has no
// use for, and an erase of the cursor's row, which would spoil the screen already shown.
void DropLibraryStart(TickitTerm*, const char*, size_t, void*) {}

}  // namespace

bool BuildKeyDecoder(TerminalState& terminal) {
  if (terminal.term != nullptr) return true;
  const char* term = std::getenv("TERM");
  // The terminal library's own xterm driver reads the keys of every terminal in use.
  std::string termType = term != nullptr && std::strncmp(term, "xterm", 5) == 0 ? term : "xterm";
  struct TickitTermBuilder builder;
  std::memset(&builder, 0, sizeof builder);
  builder.termtype = termType.c_str();
  builder.open = TickitTermBuilder::TICKIT_OPEN_FDS;
  builder.input_fd = terminal.ttyFd;
  builder.output_fd = -1;
  builder.output_func = DropLibraryStart;
  builder.output_buffersize = 16384;
  terminal.term = tickit_term_build(&builder);
  if (terminal.term == nullptr) return false;
  // From here on its few writes (the end's) go to the terminal.
  tickit_term_flush(terminal.term);
  tickit_term_set_output_func(terminal.term, nullptr, nullptr);
  tickit_term_set_output_fd(terminal.term, terminal.ttyFd);
  tickit_term_set_size(terminal.term, terminal.lines, terminal.columns);
  tickit_term_set_utf8(terminal.term, terminal.utf8);
  terminal.keyScan.utf8 = terminal.utf8;
  tickit_term_setctl_int(terminal.term, TICKIT_TERMCTL_ALTSCREEN, 0);
  tickit_term_setctl_int(terminal.term, TICKIT_TERMCTL_KEYPAD_APP, 0);
  tickit_term_bind_event(terminal.term, TICKIT_TERM_ON_KEY, TickitBindFlags(0), OnTerminalKey,
                         nullptr);
  tickit_term_flush(terminal.term);
  return true;
}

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

// How long the end of a run waits for the terminal to answer its status question.
constexpr int kAnswerWaitMs = 200;

// Takes in whatever the terminal still has to say before the keyboard goes back to the shell:
// the answers to the questions of the start, which a terminal may send late, and which would
// otherwise be read as typed by the shell after the run (when standard input is not the
// terminal, nothing of the run reads them at all). A device status question goes last; since a
// terminal answers in order, its answer means that every earlier one has come. A terminal that
// does not answer costs the wait once, at the end.
void DrainTerminalAnswers(TerminalState& terminal) {
  tickit_term_print(terminal.term, kStatusQuestion);
  tickit_term_flush(terminal.term);
  std::string seen;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    struct pollfd tty = {terminal.ttyFd, POLLIN, 0};
    if (left.count() <= 0 || poll(&tty, 1, static_cast<int>(left.count())) <= 0) return;
    char bytes[512];
    ssize_t count = read(terminal.ttyFd, bytes, sizeof bytes);
    if (count <= 0) return;
    seen.append(bytes, static_cast<std::size_t>(count));
    if (seen.find(kStatusWell) != std::string::npos ||
        seen.find(kStatusFault) != std::string::npos) {
      return;
    }
    if (seen.size() > 64) seen.erase(0, seen.size() - 8);  // keep only what may start an answer
  }
}

}  // namespace

void EndTerminal(TextScreen& screen) {
  TerminalState& terminal = TheTerminal();
  if (terminal.ended) return;
  screen.cursorShown = false;
  DrawModel(screen);
  terminal.ended = true;
  if (!terminal.drawing || !BuildKeyDecoder(terminal)) return;
  tickit_term_print(terminal.term, UsualTabStops(terminal.columns).c_str());
  tickit_term_goto(terminal.term, std::max(std::min(screen.row, terminal.lines), 1) - 1,
                   std::min(screen.column, kScreenColumns) - 1);
  TickitPen* plain = tickit_pen_new();
  tickit_term_setpen(terminal.term, plain);
  tickit_pen_unref(plain);
  DrainTerminalAnswers(terminal);
  if (terminal.shapeChanged) tickit_term_print(terminal.term, kTerminalsOwnCursor);
  tickit_term_print(terminal.term, kShowCursor);
  tickit_term_flush(terminal.term);
  tickit_term_teardown(terminal.term);
  tickit_term_flush(terminal.term);
  tcsetattr(terminal.ttyFd, TCSADRAIN, &terminal.savedModes);
  tickit_term_unref(terminal.term);
  terminal.term = nullptr;
}

void ReadTerminalSize(TerminalState& terminal) {
  struct winsize size {};
  if (ioctl(terminal.ttyFd, TIOCGWINSZ, &size) == 0) {
    terminal.lines = size.ws_row;
    terminal.columns = size.ws_col;
  }
  if (terminal.term != nullptr)
    tickit_term_set_size(terminal.term, terminal.lines, terminal.columns);
  // A terminal that tells no size (some pseudo-terminals say 0 by 0) is taken to be the PC's.
  if (terminal.lines <= 0 || terminal.columns <= 0) {
    terminal.lines = kScreenRows;
    terminal.columns = kScreenColumns;
  }
}

std::string CrashRestoreText(const TerminalState& terminal) {
  std::string text = std::string(kPlainPen) + kShowCursor + kMarginModeOff + kCursorKeysNormal +
                     kKeypadNumeric + UsualTabStops(terminal.columns);
  if (terminal.shapeChanged) text += kTerminalsOwnCursor;
  return text;
}

TerminalState& TheTerminal() {
  static TerminalState terminal;
  return terminal;
}
