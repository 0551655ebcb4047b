// The console: shows the screen model on the controlling terminal and reads its keys. Nothing
// else in the program touches the terminal.
#pragma once

#include "console/keyboard.h"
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

// Sends every change of the model since the last call to the terminal, and redirected output to
// standard output. Ends the run when a stop signal has arrived.
void PresentScreen();

// Takes in what the key source has ready; when `wait`, first waits until something comes.
// Ends the run when a stop signal arrives while waiting.
void PollKeys(Keyboard& keyboard, bool wait);

// Gives the terminal back: the visible cursor at the model's cursor in the user's own shape,
// colours reset, modes as they were. The screen's content stays. Safe to call more than once.
void EndConsole();
