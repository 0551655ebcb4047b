// The part of the grid that the terminal shows: all of it on a terminal of 25 rows by 80 columns
// or more; on a smaller one the part around the cursor, from `rowOffset` + 1 and `columnOffset`
// + 1 of the drawing's record on.
#pragma once

#include "console/screen_record.h"
#include "platform/drawing/terminal_drawing.h"

// How many grid rows and columns the terminal shows.
int VisibleRows(const TerminalDrawing& drawing);
int VisibleColumns(const TerminalDrawing& drawing);
// The first and last grid column and row the terminal shows (1-based grid numbers).
int FirstColumn(const TerminalDrawing& drawing);
int LastColumn(const TerminalDrawing& drawing);
int FirstRow(const TerminalDrawing& drawing);
int LastRow(const TerminalDrawing& drawing);

// The bytes of a move to the right between two grid columns of one row.
int RightBytes(const TerminalDrawing& drawing, int from, int to);

// Moves the part shown to the least offset that keeps the cursor of `screen` on the terminal (and
// row 25 while the key labels stand there, as long as the cursor's row stays on). A change of the
// part shown makes the drawing's record of what it shows invalid: the next drawing draws it all.
void FollowCursor(TerminalDrawing& drawing, const TextScreen& screen);
