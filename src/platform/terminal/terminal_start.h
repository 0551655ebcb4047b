// The terminal's start and end: whether standard input and output are the console, the state the
// terminal is in asked, the keyboard taken raw and the terminal prepared for the drawing at the
// start; at the end, the terminal given back as the start found it. A crash and a stop from
// outside put it back through the signal layer.
#pragma once

#include "console/keys.h"
#include "console/screen_record.h"
#include "platform/terminal/terminal_session.h"

// What the start found: whether standard output is the console (else the screen model writes
// its text as bytes to standard output), and where the keys come from.
struct TerminalStart {
  bool outputIsConsole = false;
  KeySource keySource = KeySource::Input;
  bool started = true;  // false: no file descriptor was left for the signal handling
  // A stop signal that came while the terminal was started (it ends the wait for the terminal's
  // answers at once): the run ends by it before its first step. 0 for none.
  int stopSignal = 0;
};

// Opens the controlling terminal when there is one, notes whether standard input and standard
// output are that console, takes the keyboard raw (keys typed before stay typed ahead),
// asks the terminal its state and reads the answers, puts the terminal into the state the drawing
// relies on and installs the signal handlers. Without a terminal that can be driven the run goes
// on by the redirected rules: text and keys as plain bytes. When the signal handling cannot be
// had, nothing is changed and `started` is false.
TerminalStart StartTerminal(TerminalSession& session);

// Gives the terminal back after drawing the last of `screen`: the visible cursor at the model's
// cursor, and the colours, tab stops, cursor style and modes as the terminal told them at the
// start (its usual ones where it told nothing); a scroll region, origin or insert mode or
// character set left over from before the run stays reset. Nothing is read from the terminal,
// so keys typed behind the last key the run took stay for the shell; keys read during the start
// that the run did not take are given back to the terminal's input ahead of them, where the
// system allows it. The screen's content stays. Safe to call more than once.
void EndTerminal(TerminalSession& session, TextScreen& screen);
