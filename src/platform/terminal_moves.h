// Moving the terminal's cursor the shortest way, and the tab stops that make moves short
// (private to the terminal files).
#pragma once

#include <string>

#include "platform/terminal_state.h"

// The columns where the glyphs of the listing's items start (a number's first digit stands one
// behind its sign's blank), set as the terminal's tab stops while the program runs, so that one
// tab byte moves the cursor over the blanks before an item.
inline constexpr int kTabStops[] = {2, 10, 30, 41, 51, 63, 70};

// Cursor moves (terminal_moves.cpp). MoveTo takes the terminal's cursor to grid (row, column)
// the shortest way it knows and notes where it stands; ByLineFeed tells whether a grid row is
// reached by one line feed. MoveRightBytes and MoveRight give the bytes of a move to the right
// within a row, and the move itself, in the terminal's columns; EraseBytes those of an erase of
// `count` cells.
int MoveRightBytes(int from, int to);
std::string MoveRight(int from, int to);
bool ByLineFeed(const Console& console, int row);
void MoveTo(Console& console, int row, int column);
int EraseBytes(int count);

// The sequences that set the program's tab stops, and that put back the usual ones (every eighth
// column) on a terminal `columns` wide.
std::string ProgramTabStops();
std::string UsualTabStops(int columns);
