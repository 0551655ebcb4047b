// Moving the terminal's cursor the shortest way, and the tab stops that make moves short
// (private to the terminal files).
#pragma once

#include <string>

#include "platform/terminal/terminal_state.h"

// Cursor moves. Moves within a row use the program's tab stops where that is shorter. MoveTo takes
// the terminal's cursor to (row, column) the shortest way it knows and notes where it stands; the
// others give the bytes of a move to the right within a row, the move itself, whether a row is
// reached by one line feed, and the bytes of an erase of `count` cells.
int MoveRightBytes(const TerminalState& terminal, int from, int to);
std::string MoveRight(const TerminalState& terminal, int from, int to);
bool ByLineFeed(const TerminalState& terminal, int row);
void MoveTo(TerminalState& terminal, int row, int column);
int EraseBytes(int count);

// The sequences that set the program's tab stops (`tabStops` of the terminal's record; the
// terminal's own cleared as SetProgramTabStops says).
std::string ProgramTabStops(const TerminalState& terminal);
