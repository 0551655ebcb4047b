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

void TakeRawKeyboard(Console& console) {
  struct termios raw = console.savedModes;
  // Ctrl-C, Ctrl-Z, Ctrl-\, Ctrl-S and Ctrl-Q are keys here, not signals or flow control. When
  // the keys come from redirected input instead, the keyboard is read by nobody, and Ctrl-C stays
  // the way to stop a run that waits on that input.
  raw.c_lflag &= ~(ICANON | ECHO | IEXTEN);
  if (console.inputIsConsole) {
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
  tcsetattr(console.ttyFd, TCSAFLUSH, &raw);
}

// What the user's terminal can do for the drawing, by its terminfo entry: erase in the current
// background colour (bce), and repeat the last character (rep).
void ReadDrawingAbilities(Console& console, const char* term) {
  if (term == nullptr) return;
  unibi_term* entry = unibi_from_term(term);
  if (entry == nullptr) return;
  console.erasesInColour = unibi_get_bool(entry, unibi_back_color_erase);
  console.repeatsCharacters = unibi_get_str(entry, unibi_repeat_char) != nullptr;
  unibi_destroy(entry);
}

void OpenTerminal(Console& console) {
  const char* term = std::getenv("TERM");
  ReadDrawingAbilities(console, term);
  // The terminal library's own xterm driver speaks what every terminal in use understands,
  // the bright colours (SGR 90 to 97) included, whatever terminfo claims.
  std::string termType = term != nullptr && std::strncmp(term, "xterm", 5) == 0 ? term : "xterm";
  struct TickitTermBuilder builder;
  std::memset(&builder, 0, sizeof builder);
  builder.termtype = termType.c_str();
  builder.open = TickitTermBuilder::TICKIT_OPEN_FDS;
  builder.input_fd = console.ttyFd;
  builder.output_fd = console.ttyFd;
  builder.output_buffersize = 16384;
  console.term = tickit_term_build(&builder);
  if (console.term == nullptr) return;
  console.drawing = true;
  tickit_term_set_utf8(console.term, console.utf8);
  console.keyScan.utf8 = console.utf8;
  tickit_term_setctl_int(console.term, TICKIT_TERMCTL_ALTSCREEN, 0);
  tickit_term_setctl_int(console.term, TICKIT_TERMCTL_KEYPAD_APP, 0);
  tickit_term_print(console.term, kHideCursor);
  tickit_term_bind_event(console.term, TICKIT_TERM_ON_KEY, TickitBindFlags(0), OnTerminalKey,
                         nullptr);
  TakeRawKeyboard(console);
  ReadTerminalSize(console);
  // Whatever the terminal showed before is gone; beyond the 80 by 25 cells it stays blank.
  TickitPen* plain = tickit_pen_new();
  tickit_term_setpen(console.term, plain);
  tickit_pen_unref(plain);
  tickit_term_clear(console.term);
  tickit_term_print(console.term, ProgramTabStops().c_str());
  tickit_term_flush(console.term);
}

}  // namespace

TerminalStart StartTerminal() {
  Console& console = TheConsole();
  std::setlocale(LC_CTYPE, "");
  console.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  console.ttyFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (console.ttyFd >= 0) {
    console.inputIsConsole = IsControllingTerminal(STDIN_FILENO);
    console.outputIsConsole = IsControllingTerminal(STDOUT_FILENO);
    console.modesSaved = tcgetattr(console.ttyFd, &console.savedModes) == 0;
  }
  InstallSignalHandlers(console.ttyFd, console.modesSaved ? &console.savedModes : nullptr);
  if (console.ttyFd >= 0 && console.modesSaved) OpenTerminal(console);
  if (console.term == nullptr) {
    // A terminal that cannot be driven is treated like none: text and keys as plain bytes.
    console.inputIsConsole = false;
    console.outputIsConsole = false;
  }
  SetCrashRestoreText(CrashRestoreText(console).c_str());
  struct stat output {};
  console.outputIsPipe = !console.outputIsConsole && fstat(STDOUT_FILENO, &output) == 0 &&
                         (S_ISFIFO(output.st_mode) || S_ISSOCK(output.st_mode));
  return {console.outputIsConsole, console.inputIsConsole && console.term != nullptr
                                       ? KeySource::Terminal
                                       : KeySource::Input};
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
void DrainTerminalAnswers(Console& console) {
  tickit_term_print(console.term, kStatusQuestion);
  tickit_term_flush(console.term);
  std::string seen;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    struct pollfd tty = {console.ttyFd, POLLIN, 0};
    if (left.count() <= 0 || poll(&tty, 1, static_cast<int>(left.count())) <= 0) return;
    char bytes[512];
    ssize_t count = read(console.ttyFd, bytes, sizeof bytes);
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
  Console& console = TheConsole();
  if (console.ended) return;
  screen.cursorShown = false;
  DrawModel(screen);
  console.ended = true;
  if (console.term == nullptr) return;
  tickit_term_print(console.term, UsualTabStops(console.columns).c_str());
  tickit_term_goto(console.term, std::max(std::min(screen.row, console.lines), 1) - 1,
                   std::min(screen.column, kScreenColumns) - 1);
  TickitPen* plain = tickit_pen_new();
  tickit_term_setpen(console.term, plain);
  tickit_pen_unref(plain);
  DrainTerminalAnswers(console);
  if (console.shapeChanged) tickit_term_print(console.term, kTerminalsOwnCursor);
  tickit_term_print(console.term, kShowCursor);
  tickit_term_flush(console.term);
  tickit_term_teardown(console.term);
  tickit_term_flush(console.term);
  tcsetattr(console.ttyFd, TCSADRAIN, &console.savedModes);
  tickit_term_unref(console.term);
  console.term = nullptr;
}

void ReadTerminalSize(Console& console) {
  struct winsize size {};
  if (ioctl(console.ttyFd, TIOCGWINSZ, &size) == 0) {
    console.lines = size.ws_row;
    console.columns = size.ws_col;
  }
  if (console.term != nullptr) tickit_term_set_size(console.term, console.lines, console.columns);
  // A terminal that tells no size (some pseudo-terminals say 0 by 0) is taken to be the PC's.
  if (console.lines <= 0 || console.columns <= 0) {
    console.lines = kScreenRows;
    console.columns = kScreenColumns;
  }
}

std::string CrashRestoreText(const Console& console) {
  std::string text = std::string(kPlainPen) + kShowCursor + kMarginModeOff + kCursorKeysNormal +
                     kKeypadNumeric + UsualTabStops(console.columns);
  if (console.shapeChanged) text += kTerminalsOwnCursor;
  return text;
}

Console& TheConsole() {
  static Console console;
  return console;
}
