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
#include <string>
#include <string_view>

#include "platform/signals.h"
#include "platform/terminal_answers.h"
#include "platform/terminal_draw.h"
#include "platform/terminal_input.h"
#include "platform/terminal_moves.h"
#include "platform/terminal_state.h"

namespace {

TextScreen gScreen;
Keyboard gKeyboard;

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
  // At once, and without flushing: keys typed before the start stay typed ahead.
  tcsetattr(console.ttyFd, TCSANOW, &raw);
}

// Whether the user's terminal, by its terminfo entry, erases in the current background colour.
bool ErasesInColour(const char* term) {
  if (term == nullptr) return false;
  unibi_term* entry = unibi_from_term(term);
  if (entry == nullptr) return false;
  bool erases = unibi_get_bool(entry, unibi_back_color_erase);
  unibi_destroy(entry);
  return erases;
}

void WriteToTerminal(const Console& console, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t written = write(console.ttyFd, text.data() + done, text.size() - done);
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
void PrepareScreen(Console& console) {
  tickit_term_print(console.term, DrawingStateText().c_str());
  TickitPen* plain = tickit_pen_new();
  tickit_term_setpen(console.term, plain);
  tickit_pen_unref(plain);
  tickit_term_clear(console.term);
  tickit_term_print(console.term, ProgramTabStops(console.answers, console.columns).c_str());
  console.atRow = 0;
  console.shownAttribute = -1;
  console.shownValid = false;
  console.cursorShown = false;
  console.cursorShape = 0;
}

void OpenTerminal(Console& console) {
  const char* term = std::getenv("TERM");
  console.erasesInColour = ErasesInColour(term);
  TakeRawKeyboard(console);
  // The questions go out before anything is changed, and their answers are in before the screen
  // is prepared: they tell the state the run found, to be given back at its end. The keyboard
  // is raw already, so that no answer is echoed.
  WriteToTerminal(console, StateQuestions() + kStatusQuestion);
  // The terminal library's own xterm driver speaks what every terminal in use understands,
  // the bright colours (SGR 90 to 97) included, whatever terminfo claims. It reads no descriptor
  // itself (the terminal's bytes are pushed to it), so it switches no keypad mode either.
  std::string termType = term != nullptr && std::strncmp(term, "xterm", 5) == 0 ? term : "xterm";
  struct TickitTermBuilder builder;
  std::memset(&builder, 0, sizeof builder);
  builder.termtype = termType.c_str();
  builder.open = TickitTermBuilder::TICKIT_OPEN_FDS;
  builder.input_fd = -1;
  builder.output_fd = -1;
  builder.output_func = DropLibraryStart;
  builder.output_buffersize = 16384;
  console.term = tickit_term_build(&builder);
  if (console.term == nullptr) {
    tcsetattr(console.ttyFd, TCSANOW, &console.savedModes);
    return;
  }
  tickit_term_flush(console.term);
  tickit_term_set_output_func(console.term, nullptr, nullptr);
  tickit_term_set_output_fd(console.term, console.ttyFd);
  tickit_term_set_utf8(console.term, console.utf8);
  console.keyScan.utf8 = console.utf8;
  tickit_term_bind_event(console.term, TICKIT_TERM_ON_KEY, TickitBindFlags(0), OnTerminalKey,
                         nullptr);
  ReadTerminalSize(console);
  TakeStartAnswers(console);
  PrepareScreen(console);
  tickit_term_flush(console.term);
}

}  // namespace

TextScreen& RunScreen() {
  return gScreen;
}
Keyboard& RunKeyboard() {
  return gKeyboard;
}
bool InputIsConsole() {
  return TheConsole().inputIsConsole;
}
bool OutputIsConsole() {
  return TheConsole().outputIsConsole;
}

void StartConsole() {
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
  gScreen.outputRedirected = !console.outputIsConsole;
  gKeyboard.source =
      console.inputIsConsole && console.term != nullptr ? KeySource::Terminal : KeySource::Input;
}

namespace {

// Puts the terminal's cursor where the model's stands and gives the terminal back as the start
// found it: the user's colours, tab stops, modes and cursor, and the keyboard's own modes. At the
// end the terminal library lets go of the terminal first (`tearDown`), so that nothing of it
// comes after.
void GiveTerminalBack(Console& console, bool tearDown) {
  TextScreen& screen = RunScreen();
  tickit_term_goto(console.term, std::max(std::min(screen.row, console.lines), 1) - 1,
                   std::min(screen.column, kScreenColumns) - 1);
  TickitPen* plain = tickit_pen_new();
  tickit_term_setpen(console.term, plain);
  tickit_pen_unref(plain);
  tickit_term_flush(console.term);
  if (tearDown) {
    tickit_term_teardown(console.term);
    tickit_term_flush(console.term);
  }
  WriteToTerminal(console, RestoreText(console.answers, console.shapeChanged, console.columns));
  tcsetattr(console.ttyFd, TCSADRAIN, &console.savedModes);
}

}  // namespace

void EndConsole() {
  Console& console = TheConsole();
  if (console.ended) return;
  console.ending = true;
  ReturnUntakenInput(RunKeyboard());
  TextScreen& screen = RunScreen();
  screen.cursorShown = false;
  DrawModel();
  console.ended = true;
  if (console.term == nullptr) return;
  GiveTerminalBack(console, true);
  tickit_term_unref(console.term);
  console.term = nullptr;
}

void TakeJobControlSignals() {
  int signal = TakeSuspendSignal();
  bool continued = TakeContinued();
  if (signal == 0 && !continued) return;
  Console& console = TheConsole();
  bool active = console.term != nullptr && !console.ended;
  if (signal != 0) {
    // A process in the background gives the terminal back as well, instead of stopping again.
    HoldTerminalStops(true);
    if (active) {
      DrawModel();
      GiveTerminalBack(console, false);
    }
    HoldTerminalStops(false);
    StopProcess(signal);
    TakeContinued();
  }
  if (!active) return;
  // Continued, by a shell's fg or by SIGCONT after any stop: the terminal may have been used by
  // another program meanwhile, so it is taken and drawn whole again.
  HoldTerminalStops(true);
  TakeRawKeyboard(console);
  ReadTerminalSize(console);
  PrepareScreen(console);
  DrawModel();
  HoldTerminalStops(false);
}

void ReadTerminalSize(Console& console) {
  tickit_term_refresh_size(console.term);
  tickit_term_get_size(console.term, &console.lines, &console.columns);
  // A terminal that tells no size (some pseudo-terminals say 0 by 0) is taken to be the PC's.
  if (console.lines <= 0 || console.columns <= 0) {
    console.lines = kScreenRows;
    console.columns = kScreenColumns;
  }
}

std::string CrashRestoreText(const Console& console) {
  return RestoreText(console.answers, console.shapeChanged, console.columns);
}

Console& TheConsole() {
  static Console console;
  return console;
}
