// The bytes of the drawing: colours, erases, scrolls and absolute moves as the sequences every
// terminal in use understands (ECMA-48 with the xterm colour extensions), gathered in the
// terminal's own buffer and written to the terminal with plain writes. The terminal library is not
// in this path, so the first screen can go out before the library's key decoder is built.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/terminal_sequences.h"
#include "platform/terminal_state.h"

namespace {

std::string Number(int value) {
  return std::to_string(value);
}

// The SGR parameter of a pen's foreground: 30-37 for the first eight entries, 90-97 for the
// bright ones.
int ForegroundParameter(int index) {
  return index < 8 ? 30 + index : 90 + index - 8;
}

}  // namespace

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
  // A scroll region around the band, one scroll up inside it, the region back to the whole
  // screen; the last moves the cursor home, which the caller notes.
  if (top == 1 && bottom == terminal.lines) {
    Emit(terminal, "\x1b[S");
    return;
  }
  Emit(terminal, "\x1b[" + Number(top) + ";" + Number(bottom) + "r\x1b[S\x1b[r");
}

void EraseTerminalRows(TerminalState& terminal, int top, int bottom) {
  int count = bottom - top + 1;
  std::string text = kControlSequence;
  text += Number(top);
  text += ';';
  text += Number(bottom);
  text += "r\x1b[";
  if (count > 1) text += Number(count);
  text += "S\x1b[r";
  Emit(terminal, text);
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
  std::size_t done = 0;
  while (done < terminal.out.size()) {
    ssize_t written = write(terminal.ttyFd, terminal.out.data() + done, terminal.out.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EAGAIN) {
      struct pollfd tty = {terminal.ttyFd, POLLOUT, 0};
      poll(&tty, 1, -1);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // the terminal has gone away; its hang-up ends the run at the next wait
    }
  }
  terminal.out.clear();
}
