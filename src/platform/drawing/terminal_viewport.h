// The part of the grid that the terminal shows (private to the terminal files): all of it on a
// terminal of 25 rows by 80 columns or more; on a smaller one the part around the cursor, from
// `rowOffset` + 1 and `columnOffset` + 1 of the terminal's record on.
#pragma once

#include "console/screen_record.h"
#include "platform/terminal/terminal_state.h"

// How many grid rows and columns the terminal shows.
int VisibleRows(const TerminalState& terminal);
int VisibleColumns(const TerminalState& terminal);
// The first and last grid column and row the terminal shows (1-based grid numbers).
int FirstColumn(const TerminalState& terminal);
int LastColumn(const TerminalState& terminal);
int FirstRow(const TerminalState& terminal);
int LastRow(const TerminalState& terminal);

// The bytes of a move to the right between two grid columns of one row.
int RightBytes(const TerminalState& terminal, int from, int to);

// Moves the part shown to the least offset that keeps the cursor of `screen` on the terminal (and
// row 25 while the key labels stand there, as long as the cursor's row stays on). A change of the
// part shown makes the terminal's record of what it shows invalid: the next drawing draws it all.
void FollowCursor(TerminalState& terminal, const TextScreen& screen);
