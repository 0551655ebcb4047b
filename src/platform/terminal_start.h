// The terminal's start and end: whether standard input and output are the console, the keyboard
// taken raw and the terminal library set up at the start; at the end, the terminal's late answers
// drained and the terminal given back as it was. A crash puts it back through the signal layer.
#pragma once

#include "console/keys.h"
#include "console/text_screen.h"

// The screen model and the keyboard of this run.
TextScreen& RunScreen();
Keyboard& RunKeyboard();

// Opens the controlling terminal when there is one, notes whether standard input and standard
// output are that console, takes the keyboard raw and installs the signal handlers. Without a
// terminal the run goes on by the redirected rules.
void StartConsole();

// True when standard input / standard output is the console.
bool InputIsConsole();
bool OutputIsConsole();

// Gives the terminal back: the visible cursor at the model's cursor in the user's own shape,
// colours reset, modes as they were. The screen's content stays. Safe to call more than once.
void EndConsole();
