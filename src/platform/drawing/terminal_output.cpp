// The terminal's output: the program's colours, erases and scrolls as the sequences every
// terminal in use understands (ECMA-48 with the xterm colour extensions), made here and gathered
// in the drawing's batch, which goes to the terminal in one write at each present (a frame drawn
// two ways to keep the shorter, terminal_draw.cpp, is measured in a batch of its own).
#include "platform/drawing/terminal_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace {

// The PC's colour numbers against the terminal's: blue and red (and cyan and brown) trade places.
constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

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

TerminalPen PenForAttribute(CellAttribute attribute) {
  return {kTerminalColour[attribute & 7] + (attribute & 8), kTerminalColour[(attribute >> 4) & 7],
          (attribute & kBlinkBit) != 0};
}

void SetPen(TerminalDrawing& drawing, CellAttribute attribute) {
  if (drawing.shownAttribute == attribute) return;
  TerminalPen pen = PenForAttribute(attribute);
  std::string parameters;
  auto add = [&parameters](int parameter) {
    if (!parameters.empty()) parameters += ';';
    parameters += Number(parameter);
  };
  if (drawing.shownAttribute < 0) {
    add(0);  // whatever else the pen had (bold, underline) goes
    if (pen.blink) add(5);
    add(ForegroundParameter(pen.foreground));
    add(40 + pen.background);
  } else {
    TerminalPen before = PenForAttribute(static_cast<CellAttribute>(drawing.shownAttribute));
    if (before.blink != pen.blink) add(pen.blink ? 5 : 25);
    if (before.foreground != pen.foreground) add(ForegroundParameter(pen.foreground));
    if (before.background != pen.background) add(40 + pen.background);
  }
  Emit(drawing, "\x1b[" + parameters + "m");
  drawing.shownAttribute = attribute;
}

void EraseScreen(TerminalDrawing& drawing, int attribute) {
  if (attribute < 0) {
    Emit(drawing, "\x1b[m");
    drawing.shownAttribute = -1;
  } else {
    SetPen(drawing, static_cast<CellAttribute>(attribute));
  }
  Emit(drawing, "\x1b[2J");
}

void ScrollTerminalRows(TerminalDrawing& drawing, int top, int bottom) {
  if (top == 1 && bottom == drawing.lines) {
    Emit(drawing, "\x1b[S");
    return;
  }
  Emit(drawing, ScrollInRegion(top, bottom, 1));
}

void EraseTerminalRows(TerminalDrawing& drawing, int top, int bottom) {
  Emit(drawing, ScrollInRegion(top, bottom, bottom - top + 1));
}

void SendDrawing(TerminalDrawing& drawing) {
  if (drawing.ttyFd < 0) return;
  WriteToTerminal(drawing.ttyFd, drawing.out);
  drawing.out.clear();
}
