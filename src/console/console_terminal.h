// The console on the terminal, through the keyboard's terminal session: the screen shown before a
// wait for a key or for the host, the keys taken in, the report where the user will see it, and
// the terminal given back at the end. A stop that the terminal meets here ends the run. Without a
// session (`keyboard.session` null) nothing is shown and no key read.
#pragma once

#include <chrono>
#include <string>

#include "console/keys.h"
#include "console/screen_record.h"

// Shows `screen` on the terminal as it stands, as before every wait for a key. Ends the run when
// a stop signal has arrived, and stops it first when a job-control stop has (continued, the whole
// screen is drawn). A write to redirected standard output that fails ends the run: a closed pipe
// as SIGPIPE would (status 141, no report), any other failure with its error number.
void ShowScreen(TextScreen& screen, Keyboard& keyboard);

// Shows what `screen` has made before file work that may wait (a slow disk, a network share):
// with output redirected to a pipe, the lines ended so far. Signals are left to the next key wait.
// Ends the run as ShowScreen does when standard output fails.
void ShowScreenBeforeFiles(TextScreen& screen, Keyboard& keyboard);

// Shows `screen` and pauses for `pause` while file work waits for the host (a file that another
// program keeps locked), taking in the keys typed meanwhile for the next key wait; a key ends the
// pause early. Ends the run on a stop signal as ShowScreen does, and with "*Break*" when the break
// (Ctrl-C or Ctrl-Break) is typed, which is taken. Without a session, no pause.
void PauseForFiles(TextScreen& screen, Keyboard& keyboard, std::chrono::milliseconds pause);

// Takes into `keyboard`'s queue what its source has ready; when `wait`, first shows `screen` and
// waits until something comes. Ends the run on a stop signal, a terminal that has gone away (as
// SIGHUP would) and as ShowScreen does.
void TakeInKeys(TextScreen& screen, Keyboard& keyboard, bool wait);

// Writes the report `text` on the console; once standard output has refused a write, on standard
// error instead, after what the screen has made is shown.
void WriteReport(TextScreen& screen, Keyboard& keyboard, const std::string& text);

// Gives the console back at the very end: redirected input that the run has not taken is put
// back for the next reader, the key-label row no longer kept in sight, the last of `screen`
// drawn and the terminal given back as the start found it. Safe to call more than once.
void EndConsole(TextScreen& screen, Keyboard& keyboard);
