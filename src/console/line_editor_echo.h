// The line editor's record and its echo on the screen (private to the line editor). The entry is
// shown from the place where the cursor stood when editing began and runs on over row ends like
// any text; the editor keeps track of which entry index the screen cursor stands on and reaches
// every other index by single steps, so a scroll caused by the entry's own wrapping moves the
// entry and the cursor together and changes nothing here.
#pragma once

#include <cstddef>
#include <string>

#include "console/keyboard.h"
#include "console/text_screen.h"

// The line being edited: its bytes, the index where the next character goes (0 to the length),
// and whether typed characters push the rest right (on) or overwrite it (off).
struct EntryLine {
  std::string bytes;
  std::size_t cursor = 0;
  bool insertMode = false;
};

struct LineEditor {
  TextScreen& screen;
  Keyboard& keyboard;
  EntryLine entry;
  std::size_t shownAt = 0;  // the entry index the screen cursor stands on
  // With standard output redirected there is no screen to edit on: the entry goes out once, as
  // it stands when editing ends.
  bool echo = true;
};

// Moves the screen cursor onto entry index `index`, one cell at a time.
void StepCursorTo(LineEditor& editor, std::size_t index);

// Puts the screen cursor on the cursor index, on a real cell: on a full row, the byte at the
// cursor index (a blank at the end of the entry) is written again so that the row wraps, and the
// cursor steps back on it. Nothing without echo.
void PlaceEntryCursor(LineEditor& editor);

// Shows the entry again from index `from` on, blanks what an entry of `oldLength` bytes covered
// beyond the new end, and puts the cursor back on the cursor index. Nothing without echo.
void RewriteEntry(LineEditor& editor, std::size_t from, std::size_t oldLength);

void RingBell(LineEditor& editor);
