// The terminal's output: the program's colours, erases, scrolls and absolute moves as the
// sequences every terminal in use understands (ECMA-48 with the xterm colour extensions), made
// here and gathered in the terminal record's batch, and the TickitTerm that takes each batch to
// the terminal. The library's own drawing calls are not used: its pen change lists every
// attribute it does not know yet, its move home takes a row number, and a frame that is drawn
// two ways to keep the shorter (terminal_draw.cpp) needs a batch of its own to measure. Nor
// does the library read the keys (key_decoder does) or write anything of its own: the questions
// and modes of its start and the resets of its teardown are dropped, so that the terminal is
// left in no mode the program does not need.
#include <poll.h>
#include <tickit.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

// What the library writes on its own, while it is built and when it is let go.
void DropLibraryOutput(TickitTerm*, const char*, size_t, void*) {}

// Where the TickitTerm's output buffer goes when it is flushed: all of it to the terminal
// descriptor `user`, through short writes and a terminal that takes no more for a while.
void WriteToTerminal(TickitTerm*, const char* bytes, size_t length, void* user) {
  if (bytes == nullptr) return;  // the library lets go of the output function
  int fd = *static_cast<const int*>(user);
  std::size_t done = 0;
  while (done < length) {
    ssize_t written = write(fd, bytes + done, length - done);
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

TickitTerm* NewTerminalWriter() {
  struct TickitTermBuilder builder;
  std::memset(&builder, 0, sizeof builder);
  // The xterm driver passes printed bytes on as they are; whatever the user's terminal is,
  // the program's sequences are its own.
  builder.termtype = "xterm";
  builder.open = TickitTermBuilder::TICKIT_OPEN_FDS;
  builder.input_fd = -1;  // no input: the library decodes no keys and switches no keypad mode
  builder.output_fd = -1;
  builder.output_func = DropLibraryOutput;  // its start goes here as it is built
  builder.output_buffersize = 16384;        // a whole page, so that it goes out in one write
  return tickit_term_build(&builder);
}

bool OpenTerminalWriter(TerminalState& terminal) {
  terminal.term = NewTerminalWriter();
  if (terminal.term == nullptr) return false;
  tickit_term_set_output_func(terminal.term, WriteToTerminal, &terminal.ttyFd);
  // The descriptor tells the library the terminal's size; the output function stays the way out.
  tickit_term_set_output_fd(terminal.term, terminal.ttyFd);
  return true;
}

void CloseTerminalWriter(TerminalState& terminal) {
  if (terminal.term == nullptr) return;
  tickit_term_set_output_func(terminal.term, DropLibraryOutput, nullptr);
  tickit_term_unref(terminal.term);
  terminal.term = nullptr;
}

void ReadTerminalSize(TerminalState& terminal) {
  if (terminal.term != nullptr) {
    tickit_term_refresh_size(terminal.term);
    tickit_term_get_size(terminal.term, &terminal.lines, &terminal.columns);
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
  if (terminal.term == nullptr) return;
  if (!terminal.out.empty()) {
    tickit_term_printn(terminal.term, terminal.out.data(), terminal.out.size());
    terminal.out.clear();
  }
  tickit_term_flush(terminal.term);
}
