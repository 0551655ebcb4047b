#include "platform/terminal/terminal_handover.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "platform/drawing/terminal_draw.h"
#include "platform/drawing/terminal_moves.h"
#include "platform/drawing/terminal_output.h"
#include "platform/drawing/terminal_sequences.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_answers.h"

void TakeRawKeyboard(TerminalSession& session) {
  struct termios raw = session.savedModes;
  // Ctrl-C, Ctrl-Z, Ctrl-\, Ctrl-S and Ctrl-Q are keys here, not signals or flow control. When
  // the keys come from redirected input instead, the keyboard is read by nobody, and Ctrl-C stays
  // the way to stop a run that waits on that input.
  raw.c_lflag &= ~(ICANON | ECHO | IEXTEN);
  if (session.inputIsConsole) {
    raw.c_lflag &= ~ISIG;
  } else {
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;  // neither a core dump nor a stop with the terminal taken
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  }
  raw.c_iflag &= ~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  // Output goes out as the program makes it: the drawing ends a row with CR LF itself. With the
  // driver's output processing on, a pseudo-terminal would take every LF and tab as a write of
  // its own.
  raw.c_oflag &= ~OPOST;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // The bytes waiting now came in through the settings the terminal has until the change: a CR
  // typed may stand there as a LF, and is read back as typed.
  struct termios found {};
  session.earlyInputFlags = tcgetattr(session.ttyFd, &found) == 0 ? found.c_iflag : 0;
  // At once, and without flushing: keys typed before the start stay typed ahead. Leaving the
  // line mode makes all of them readable, a line not yet ended too.
  tcsetattr(session.ttyFd, TCSANOW, &raw);
  int waiting = 0;
  session.earlyBytes = ioctl(session.ttyFd, FIONREAD, &waiting) == 0 ? waiting : 0;
}

// A run started in the background, or continued there, stops until it is in the foreground: the
// terminal belongs to the shell until then. A stop signal ends the wait (a shell's kill of a
// stopped job continues it as well): the run ends there.
bool WaitForForeground(const TerminalSession& session) {
  for (;;) {
    pid_t foreground = tcgetpgrp(session.ttyFd);
    if (foreground < 0 || foreground == getpgrp()) return true;
    if (PendingStopSignal() != 0) return false;
    StopProcess(SIGTTOU);
  }
}

void ReadTerminalSize(TerminalSession& session) {
  TerminalDrawing& drawing = session.drawing;
  struct winsize size {};
  if (session.ttyFd >= 0 && ioctl(session.ttyFd, TIOCGWINSZ, &size) == 0) {
    drawing.lines = size.ws_row;
    drawing.columns = size.ws_col;
  }
  // A terminal that tells no size (some pseudo-terminals say 0 by 0) is taken to be the PC's.
  if (drawing.lines <= 0 || drawing.columns <= 0) {
    drawing.lines = kScreenRows;
    drawing.columns = kScreenColumns;
  }
}

std::string ProgramTabStops(const TerminalSession& session) {
  return SetProgramTabStops(session.answers, session.drawing.tabStops, session.drawing.columns);
}

void PrepareScreen(TerminalSession& session) {
  TerminalDrawing& drawing = session.drawing;
  Emit(drawing, DrawingStateText());
  // The keys as the terminfo entry lists them: many terminals send those only in keypad transmit
  // mode (empty where the keys do not come from the terminal).
  Emit(drawing, session.terminfo.keypadOn);
  EraseForRedraw(drawing);
  drawing.rowOffset = 0;
  drawing.columnOffset = 0;
  drawing.cursorShown = false;
  drawing.cursorShape = 0;
}

void DrawAnew(TerminalSession& session) {
  ReadTerminalSize(session);
  EraseForRedraw(session.drawing);
  // A terminal that changes its width may set its tab stops anew.
  if (!session.drawing.tabStops.empty()) Emit(session.drawing, ProgramTabStops(session));
  UpdateCrashRestore(session);
}

bool FollowTabStops(TerminalSession& session, const std::vector<int>& wanted) {
  TerminalDrawing& drawing = session.drawing;
  if (!drawing.active || drawing.tabStops == wanted) return false;
  if (!drawing.tabStops.empty()) {
    Emit(drawing, GiveBackTabStops(session.answers, drawing.tabStops, drawing.columns));
  }
  drawing.tabStops = wanted;
  if (!wanted.empty()) Emit(drawing, ProgramTabStops(session));
  // The stops are set by moving the cursor along its row: the next move goes by row and column,
  // and a drawing before a host call goes out even where the grid is as it left it.
  drawing.atRow = 0;
  drawing.presentedValid = false;
  return true;
}

std::string CrashRestoreText(const TerminalSession& session) {
  const TerminalDrawing& drawing = session.drawing;
  // A keyboard protocol pushed on top of the terminal's state is popped first.
  return session.keyboardGiveBack + RestoreText(session.answers, session.terminfo, drawing.tabStops,
                                                drawing.shapeChanged, drawing.columns);
}

void UpdateCrashRestore(const TerminalSession& session) {
  SetCrashRestoreText(CrashRestoreText(session).c_str());
}

void GiveTerminalBack(TerminalSession& session, const TextScreen& screen) {
  TerminalDrawing& drawing = session.drawing;
  if (!session.cursorBehindReport) {
    int row = std::max(std::min(screen.row - drawing.rowOffset, drawing.lines), 1);
    int column = std::max(std::min(screen.column, kScreenColumns) - drawing.columnOffset, 1);
    // Where the last drawing left the cursor there already, it stays.
    if (drawing.atRow - drawing.rowOffset != row ||
        drawing.atColumn - drawing.columnOffset != column) {
      GotoTerminal(drawing, row, column);
    }
  }
  // The restore begins with the plain pen.
  drawing.shownAttribute = -1;
  Emit(drawing, CrashRestoreText(session));
  SendDrawing(drawing);
  // The terminal has its own tab stops again: taken again, it gets the program's where its rows
  // still want them, at the next drawing; a crash from now on gives back none.
  drawing.tabStops.clear();
  UpdateCrashRestore(session);
  session.keys.unambiguous = false;  // the keyboard protocol has been given back
  // At once: the bytes written so far were processed as they were written, so the modes that
  // come back change nothing of them; waiting for the terminal to take them all gains nothing.
  tcsetattr(session.ttyFd, TCSANOW, &session.savedModes);
}

void TakeTerminalAgain(TerminalSession& session) {
  TakeRawKeyboard(session);
  ReadTerminalSize(session);
  PrepareScreen(session);
  if (!session.keyboardSwitchOn.empty()) {
    Emit(session.drawing, session.keyboardSwitchOn);
    session.keys.unambiguous = true;
  }
  SendDrawing(session.drawing);
}
