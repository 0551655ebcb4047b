// Setting the text screen up rather than writing to it: clearing, the colours, the cursor's place,
// the text viewport and the key-label row on row 25. Arguments out of range raise error 5
// (illegal function call) before anything changes.
#pragma once

#include "console/screen_record.h"

// Blanks the viewport's rows and row 25 (the key labels there when shown) in the current colours;
// the cursor goes to column 1 of the viewport's top row.
void ClearViewport(TextScreen& screen);

// Blanks rows 1 to 24 and row 25 likewise; the cursor goes to column 1 of the viewport's top row.
void ClearWholeScreen(TextScreen& screen);

// The colours of what is written next: foreground 0 to 31 (16 to 31 the 16 colours blinking),
// background 0 to 15 (of which only 0 to 7 exist; 8 to 15 give 0 to 7).
void SetColours(TextScreen& screen, int foreground, int background);

// Puts the cursor at (row, column): a row of the viewport, or row 25 while it holds no key
// labels; column 1 to 80.
void MoveCursor(TextScreen& screen, int row, int column);

// Makes rows top..bottom the text viewport and puts the cursor at its top row, column 1. With
// output redirected there is no viewport to set, and nothing changes.
void SetViewport(TextScreen& screen, int top, int bottom);

// Switches the key-label row on or off and draws row 25 again.
void ToggleKeyLabelRow(TextScreen& screen);
