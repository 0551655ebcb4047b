// The drawing's record: what the terminal is known to show of the grid, where its cursor stands,
// the part of the grid a smaller terminal shows, the pen last sent and the batch of bytes made
// for the terminal; and the redirected output's state. The terminal session fills in what the
// terminal is (its descriptor, size and abilities) and hands the record to the drawing.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "console/screen_record.h"

struct TerminalDrawing {
  // The terminal the batch is written to; -1: none, and the batch stays in `out`.
  int ttyFd = -1;
  bool active = false;  // the grid is shown on the terminal (from the start until the end)
  bool utf8 = false;
  bool erasesInColour = false;     // erased cells take the current background (terminfo's bce)
  bool repeatsCharacters = false;  // REP repeats the last character written (terminfo's rep)
  int lines = 0;
  int columns = 0;
  // The program's tab stops that the terminal has now, ascending; empty while it has its own,
  // and the moves then use no tab.
  std::vector<int> tabStops;
  // What the terminal shows of the grid; `shownValid` false means nothing is known.
  std::array<std::array<ScreenCell, kScreenColumns>, kScreenRows> shown{};
  bool shownValid = false;
  std::array<bool, kScreenRows> staleRows{};  // rows to draw whole at the next present
  // The screen's marks of rows drawn (TextScreen::rowsDrawn) hold for this record: a row so marked
  // stands in `shown` as in the grid. False until a drawing has set them, and while `shown` is
  // not the record they were set against.
  bool rowsDrawnHold = false;
  // The grid and the cursor as the last drawing left them: a drawing before a host call that
  // finds them so again has nothing to do (`presentedValid` false: none yet). A row the screen
  // marks as presented (TextScreen::rowsPresented) stands here as in the grid.
  std::array<std::array<ScreenCell, kScreenColumns>, kScreenRows> presented{};
  int presentedRow = 0;
  int presentedColumn = 0;
  bool presentedCursor = false;
  bool presentedValid = false;
  int shownAttribute = -1;  // the pen last sent, or -1
  bool cursorShown = false;
  // The cursor's style may be changed: the end can give the terminal its own back.
  bool setsCursorStyle = true;
  int cursorShape = 0;        // 0 the terminal's own, else the DECSCUSR shape last set
  bool shapeChanged = false;  // a shape was set: the end gives the terminal's own back
  // Where the terminal's cursor stands after what was sent, 1-based (column 81: just behind the
  // last column); 0 when not known.
  int atRow = 0;
  int atColumn = 0;
  // The first row and column of the grid the terminal shows, less one: a terminal smaller than
  // the grid shows the part around the cursor.
  int rowOffset = 0;
  int columnOffset = 0;
  // The bytes made for the terminal and not yet written to it (terminal_output.h).
  std::string out;
  bool outputIsPipe = false;  // standard output is redirected to a pipe or a socket
  bool outputFailed = false;  // a write to redirected standard output has failed
};
