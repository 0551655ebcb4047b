// The console's part of the end of a run: the report where the user will see it, the screen shown
// before a wait, and the terminal given back.
#pragma once

#include <string>

#include "console/keys.h"
#include "console/screen_record.h"

// Writes the report `text` on the console; once standard output has refused a write, on standard
// error instead, after what the screen has made is shown.
void WriteReport(TextScreen& screen, const std::string& text);

// Shows `screen` on the terminal as it stands, as before every wait for a key.
void ShowScreen(TextScreen& screen);

// Gives the console back at the very end: redirected input that the run has not taken is put
// back for the next reader, the key-label row no longer kept in sight, the last of `screen`
// drawn and the terminal given back as the start found it. Safe to call more than once.
void EndConsole(TextScreen& screen, Keyboard& keyboard);
