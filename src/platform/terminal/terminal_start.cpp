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
#include <string>
#include <string_view>

#include "platform/drawing/terminal_output.h"
#include "platform/keys/terminfo_keys.h"
#include "platform/terminal/keyboard_protocols.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_answers.h"
#include "platform/terminal/terminal_handover.h"
#include "platform/terminal/terminal_input.h"
#include "platform/terminal/terminal_present.h"
#include "platform/terminal/terminal_received.h"

namespace {

// A descriptor is the console when it is a terminal that is this session's controlling one.
bool IsControllingTerminal(int fd) {
  pid_t session = getsid(0);
  return isatty(fd) && session != -1 && tcgetsid(fd) == session;
}

// The extended string capability `name` of a terminfo entry, or empty.
std::string ExtendedString(unibi_term* entry, std::string_view name) {
  for (std::size_t i = 0; i < unibi_count_ext_str(entry); ++i) {
    const char* value = unibi_get_ext_str(entry, i);
    if (name == unibi_get_ext_str_name(entry, i) && value != nullptr) return value;
  }
  return "";
}

std::string StringOf(const char* value) {
  return value != nullptr ? value : "";
}

// What the user's terminal's terminfo entry tells: whether it erases in the current background
// colour (bce), the key sequences it sends, and the sequences of the modes a run changes. The
// entry is read once for all.
void ReadTerminfo(TerminalSession& session, const char* term) {
  unibi_term* entry = term != nullptr && term[0] != '\0' ? unibi_from_term(term) : nullptr;
  if (entry == nullptr) return;
  session.drawing.erasesInColour = unibi_get_bool(entry, unibi_back_color_erase);
  session.drawing.repeatsCharacters = unibi_get_str(entry, unibi_repeat_char) != nullptr;
  session.keys.sequences = TerminfoKeySequences(entry);
  // The keypad's transmit mode is switched only where the keys are read from the terminal.
  if (session.inputIsConsole) {
    session.terminfo.keypadOn = StringOf(unibi_get_str(entry, unibi_keypad_xmit));
    session.terminfo.keypadOff = StringOf(unibi_get_str(entry, unibi_keypad_local));
  }
  session.terminfo.ownCursor = ExtendedString(entry, "Se");
  unibi_destroy(entry);
}

void OpenTerminal(TerminalSession& session) {
  TerminalDrawing& drawing = session.drawing;
  const char* term = std::getenv("TERM");
  ReadTerminfo(session, term);
  session.keys.utf8 = drawing.utf8;
  // Ended in the background before it had the terminal: nothing of it is changed.
  if (!WaitForForeground(session)) return;
  TakeRawKeyboard(session);
  // The questions go out before anything is changed: their answers tell the state the run found,
  // to be given back at its end, and are read when first needed. The keyboard is raw already, so
  // that no answer is echoed. The keyboard protocols are asked for only when
  // the keys come from the terminal: with standard input redirected, Ctrl-C on the terminal must
  // stay the control character that stops the run, not a sequence that nobody reads. Their
  // answers come before the status answer; the first one switches its protocol on.
  std::string keyboardQuestions = session.inputIsConsole ? KeyboardProtocolQuestions(term) : "";
  drawing.ttyFd = session.ttyFd;
  Emit(drawing, StateQuestions(keyboardQuestions));
  SendDrawing(drawing);
  drawing.active = true;
  ReadTerminalSize(session);
  session.answersPending = true;
  PrepareScreen(session);
  SendDrawing(drawing);
}

}  // namespace

TerminalStart StartTerminal(TerminalSession& session) {
  TerminalDrawing& drawing = session.drawing;
  std::setlocale(LC_CTYPE, "");
  drawing.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  session.ttyFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (session.ttyFd >= 0) {
    session.inputIsConsole = IsControllingTerminal(STDIN_FILENO);
    session.outputIsConsole = IsControllingTerminal(STDOUT_FILENO);
    session.modesSaved = tcgetattr(session.ttyFd, &session.savedModes) == 0;
  }
  if (!InstallSignalHandlers(session.ttyFd, session.modesSaved ? &session.savedModes : nullptr)) {
    if (session.ttyFd >= 0) close(session.ttyFd);
    session.ttyFd = -1;
    session.ended = true;  // nothing to give back
    TerminalStart failed;
    failed.started = false;
    return failed;
  }
  if (session.ttyFd >= 0 && session.modesSaved) OpenTerminal(session);
  if (!drawing.active) {
    // A terminal that cannot be driven is treated like none: text and keys as plain bytes.
    session.inputIsConsole = false;
    session.outputIsConsole = false;
  }
  UpdateCrashRestore(session);
  struct stat output {};
  drawing.outputIsPipe = !session.outputIsConsole && fstat(STDOUT_FILENO, &output) == 0 &&
                         (S_ISFIFO(output.st_mode) || S_ISSOCK(output.st_mode));
  TerminalStart start;
  start.outputIsConsole = session.outputIsConsole;
  start.keySource =
      session.inputIsConsole && drawing.active ? KeySource::Terminal : KeySource::Input;
  start.stopSignal = PendingStopSignal();
  return start;
}

void EndTerminal(TerminalSession& session, TextScreen& screen) {
  if (session.ended) return;
  session.ending = true;
  screen.cursorShown = false;
  PresentScreen(session, screen, Presenting::Directly);
  session.ended = true;
  bool active = session.drawing.active;
  session.drawing.active = false;
  if (!active) return;
  AwaitStartAnswers(session);
  GiveBackEarlyKeys(session);
  GiveTerminalBack(session, screen);
}
