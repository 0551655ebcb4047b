// The terminal's start and end: whether standard input and output are the console, the keyboard
// taken raw and the terminal library set up at the start; at the end, the terminal's late answers
// drained and the terminal given back as it was. A crash puts it back through the signal layer.
#pragma once

#include <span>

#include "console/keys.h"
#include "console/screen_record.h"

// What the start found: whether standard output is the console (else the screen model writes
// its text as bytes to standard output), and where the keys come from.
struct TerminalStart {
  bool outputIsConsole = false;
  KeySource keySource = KeySource::Input;
  bool started = true;  // false: no file descriptor was left for the signal handling
};

// Opens the controlling terminal when there is one, notes whether standard input and standard
// output are that console, takes the keyboard raw, sets the terminal library up and installs the
// signal handlers. The terminal's tab stops go to the columns `tabStops` (ascending) while the
// program runs, so that one tab byte can move the cursor over blanks up to one of them. Without a
// terminal that can be driven the run goes on by the redirected rules: text and keys as plain
// bytes. When the signal handling cannot be had, nothing is changed and `started` is false.
TerminalStart StartTerminal(std::span<const int> tabStops);

// Gives the terminal back after drawing the last of `screen`: the visible cursor at the model's
// cursor in the user's own shape, colours reset, the usual tab stops, modes as they were, and
// the terminal's late answers to the start's questions taken in, so that the shell does not read
// them. The screen's content stays. Safe to call more than once.
void EndTerminal(TextScreen& screen);
