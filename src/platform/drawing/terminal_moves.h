// Moving the terminal's cursor: the shortest way to a cell of the grid, with the tab stops that
// make moves short, and the absolute move to a cell of the terminal.
#pragma once

#include <string>

#include "platform/drawing/terminal_drawing.h"

// Moves within a row use the program's tab stops where that is shorter. MoveTo takes the
// terminal's cursor to grid (row, column) the shortest way it knows and notes where it stands;
// the others give the bytes of a move to the right within a row, the move itself (or add it to
// the batch, EmitMoveRight), whether a row is reached by one line feed, and the bytes of an erase
// of `count` cells.
int MoveRightBytes(const TerminalDrawing& drawing, int from, int to);
std::string MoveRight(const TerminalDrawing& drawing, int from, int to);
void EmitMoveRight(TerminalDrawing& drawing, int from, int to);
bool ByLineFeed(const TerminalDrawing& drawing, int row);
void MoveTo(TerminalDrawing& drawing, int row, int column);
inline int EraseBytes(int count) {
  return count < 10 ? 4 : 5;  // ESC [ count X
}

// Add to the batch: an erase of `count` cells from the cursor on in the current pen, leaving the
// cursor where it is (ECH); `count` repeats of the last character written (REP).
void EmitEraseCells(TerminalDrawing& drawing, int count);
void EmitRepeat(TerminalDrawing& drawing, int count);

// The terminal's cursor to terminal row and column (1-based) in absolute terms; where it then
// stands is not noted.
void GotoTerminal(TerminalDrawing& drawing, int row, int column);
