// The terminal's output: the program's colours, erases and scrolls as the sequences every
// terminal in use understands, gathered in the drawing's batch, and the batch written to the
// terminal.
#pragma once

#include <string_view>

#include "console/screen_record.h"
#include "platform/drawing/terminal_drawing.h"

// The terminal's colours for a cell attribute: palette indexes 0 to 15 for the foreground (8 to
// 15 the bright entries), 0 to 7 for the background, and blink.
struct TerminalPen {
  int foreground;
  int background;
  bool blink;
};
TerminalPen PenForAttribute(CellAttribute attribute);

// Emit adds bytes to the batch; SetPen adds the colours of `attribute` unless they are the ones
// last sent (-1 in `shownAttribute`: nothing known); SendDrawing writes the batch to the terminal,
// all of it, and keeps it when there is no terminal. EraseScreen blanks the whole terminal in
// `attribute` (-1: the terminal's own colours).
inline void Emit(TerminalDrawing& drawing, std::string_view bytes) {
  drawing.out.append(bytes);
}
void SetPen(TerminalDrawing& drawing, CellAttribute attribute);
void SendDrawing(TerminalDrawing& drawing);
void EraseScreen(TerminalDrawing& drawing, int attribute);
// Scrolls terminal rows top..bottom (1-based) up by one row, filling the freed row in the pen
// last set.
void ScrollTerminalRows(TerminalDrawing& drawing, int top, int bottom);
// Blanks terminal rows top..bottom in the pen last set (on a terminal that erases in colour), by
// scrolling them all out inside a scroll region; the cursor goes home.
void EraseTerminalRows(TerminalDrawing& drawing, int top, int bottom);
