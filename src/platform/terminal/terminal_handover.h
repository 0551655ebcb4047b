// The terminal handed over between the shell and the run: taken for the run (the keyboard raw,
// the screen prepared for the drawing, its size read), and given back as the start found it, at
// the end and around a job-control stop. The text that gives it back is made in one place, here,
// for the end and for a crash alike.
#pragma once

#include <string>
#include <vector>

#include "console/screen_record.h"
#include "platform/terminal/terminal_session.h"

// Takes the keyboard raw: Ctrl-C, Ctrl-Z, Ctrl-\, Ctrl-S and Ctrl-Q become keys when the keys come
// from the terminal; keys typed before stay typed ahead, and are counted (`earlyBytes`) with the
// line settings they came in through, to be read back as typed.
void TakeRawKeyboard(TerminalSession& session);

// Stops the run, as often as it takes, until it is in the terminal's foreground; false when a stop
// signal came first, and the run is still in the background.
bool WaitForForeground(const TerminalSession& session);

// Reads the terminal's size into the drawing; one that tells none counts as 80 by 25.
void ReadTerminalSize(TerminalSession& session);

// The sequences that set the program's tab stops (the drawing's `tabStops`), the terminal's own
// cleared as SetProgramTabStops says.
std::string ProgramTabStops(const TerminalSession& session);

// Puts the terminal into the state that the drawing relies on and clears it: whatever the
// terminal showed before is gone; beyond the 80 by 25 cells it stays blank.
void PrepareScreen(TerminalSession& session);

// After a change of the terminal's size: reads the size, erases the terminal and puts the
// program's tab stops back where they are set; the next drawing draws all of the grid that the
// terminal shows.
void DrawAnew(TerminalSession& session);

// Makes the program's tab stops on the terminal the columns `wanted` (ascending; empty: none of
// the program's): sets them where none are set, gives the terminal its own back where they are
// set and no longer wanted (GiveBackTabStops). The drawing's `tabStops` follow. The bytes join the
// drawing's batch; true when any were added. Nothing is done without a terminal to draw on.
bool FollowTabStops(TerminalSession& session, const std::vector<int>& wanted);

// What gives the terminal back as the start found it (the keyboard protocol popped first, then
// RestoreText); UpdateCrashRestore hands it to the signal layer, for a crash to write, and is
// called whenever something it depends on has changed.
std::string CrashRestoreText(const TerminalSession& session);
void UpdateCrashRestore(const TerminalSession& session);

// Puts the terminal's cursor where the model's stands (unless a report was written behind it) and
// gives the terminal back: the user's colours, tab stops, modes and cursor, and the keyboard's own
// modes.
void GiveTerminalBack(TerminalSession& session, const TextScreen& screen);

// Takes the terminal again after it was given back for a while (a job-control stop): the
// keyboard raw, the size read, the screen prepared, the keyboard protocol switched on again.
void TakeTerminalAgain(TerminalSession& session);
