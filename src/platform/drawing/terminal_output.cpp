// The terminal's output: the program's colours, erases, scrolls and absolute moves as the
// sequences every terminal in use understands (ECMA-48 with the xterm colour extensions), made
// here and gathered in the terminal record's batch, which goes to the terminal in one write at
// each present (a frame drawn two ways to keep the shorter, terminal_draw.cpp, is measured in a
// batch of its own); and the terminal's size as its driver tells it.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/terminal/terminal_state.h"

namespace {

std::string Number(int value) {
  return std::to_string(value);
}

// The SGR parameter of a pen's foreground: 30-37 for the first eight entries, 90-97 for the
// bright ones.
int ForegroundParameter(int index) {
  return index < 8 ? 30 + index : 90 + index - 8;
}

// A scroll region around rows top..bottom, `count` rows scrolled up inside it, the region back
// to the whole screen; the last moves the cursor home, which the callers note.
std::string ScrollInRegion(int top, int bottom, int count) {
  std::string by = count > 1 ? Number(count) : "";
  return "\x1b[" + Number(top) + ";" + Number(bottom) + "r\x1b[" + by + "S\x1b[r";
}

// Writes `bytes` to the terminal descriptor `fd`, all of them, through short writes, signals and
// a terminal that takes no more for a while.
void WriteToTerminal(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EAGAIN) {
      struct pollfd tty = {fd, POLLOUT, 0};
      poll(&tty, 1, -1);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // the terminal has gone away; its hang-up ends the run at the next wait
    }
  }
}

}  // namespace

void ReadTerminalSize(TerminalState& terminal) {
  struct winsize size {};
  if (terminal.ttyFd >= 0 && ioctl(terminal.ttyFd, TIOCGWINSZ, &size) == 0) {
    terminal.lines = size.ws_row;
    terminal.columns = size.ws_col;
  }
  // A terminal that tells no size (some pseudo-terminals say 0 by 0) is taken to be the PC's.
  if (terminal.lines <= 0 || terminal.columns <= 0) {
    terminal.lines = kScreenRows;
    terminal.columns = kScreenColumns;
  }
}

void Emit(TerminalState& terminal, std::string_view bytes) {
  terminal.out.append(bytes);
}

void SetPen(TerminalState& terminal, CellAttribute attribute) {
  if (terminal.shownAttribute == attribute) return;
  TerminalPen pen = PenForAttribute(attribute);
  std::string parameters;
  auto add = [&parameters](int parameter) {
    if (!parameters.empty()) parameters += ';';
    parameters += Number(parameter);
  };
  if (terminal.shownAttribute < 0) {
    add(0);  // whatever else the pen had (bold, underline) goes
    if (pen.blink) add(5);
    add(ForegroundParameter(pen.foreground));
    add(40 + pen.background);
  } else {
    TerminalPen before = PenForAttribute(static_cast<CellAttribute>(terminal.shownAttribute));
    if (before.blink != pen.blink) add(pen.blink ? 5 : 25);
    if (before.foreground != pen.foreground) add(ForegroundParameter(pen.foreground));
    if (before.background != pen.background) add(40 + pen.background);
  }
  Emit(terminal, "\x1b[" + parameters + "m");
  terminal.shownAttribute = attribute;
}

void EraseScreen(TerminalState& terminal, int attribute) {
  if (attribute < 0) {
    Emit(terminal, "\x1b[m");
    terminal.shownAttribute = -1;
  } else {
    SetPen(terminal, static_cast<CellAttribute>(attribute));
  }
  Emit(terminal, "\x1b[2J");
}

void ScrollTerminalRows(TerminalState& terminal, int top, int bottom) {
  if (top == 1 && bottom == terminal.lines) {
    Emit(terminal, "\x1b[S");
    return;
  }
  Emit(terminal, ScrollInRegion(top, bottom, 1));
}

void EraseTerminalRows(TerminalState& terminal, int top, int bottom) {
  Emit(terminal, ScrollInRegion(top, bottom, bottom - top + 1));
}

void GotoTerminal(TerminalState& terminal, int row, int column) {
  if (row == 1 && column == 1) {
    Emit(terminal, "\x1b[H");
  } else if (column == 1) {
    Emit(terminal, "\x1b[" + Number(row) + "H");
  } else {
    Emit(terminal, "\x1b[" + Number(row) + ";" + Number(column) + "H");
  }
}

void SendDrawing(TerminalState& terminal) {
  if (terminal.ttyFd < 0) return;
  WriteToTerminal(terminal.ttyFd, terminal.out);
  terminal.out.clear();
}
