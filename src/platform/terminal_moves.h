// Moving the terminal's cursor the shortest way, and the tab stops that make moves short
// (private to the terminal files).
#pragma once

#include <string>

#include "platform/terminal_state.h"

// Cursor moves. Moves within a row use the program's tab stops where that is shorter. MoveTo takes
// the terminal's cursor to grid (row, column) the shortest way it knows and notes where it
// stands; ByLineFeed tells whether a grid row is reached by one line feed. MoveRightBytes and
// MoveRight give the bytes of a move to the right within a row, and the move itself, in the
// terminal's columns; EraseBytes those of an erase of `count` cells.
int MoveRightBytes(const TerminalState& terminal, int from, int to);
std::string MoveRight(const TerminalState& terminal, int from, int to);
bool ByLineFeed(const TerminalState& terminal, int row);
void MoveTo(TerminalState& terminal, int row, int column);
int EraseBytes(int count);

// The sequences that set the program's tab stops, and that put back the usual ones (every eighth
// column) on a terminal `columns` wide.
std::string ProgramTabStops(const TerminalState& terminal);
std::string UsualTabStops(int columns);
