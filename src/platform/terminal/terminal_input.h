// The key source of a run: what the terminal or redirected standard input has sent, put into the
// type-ahead queue as keys.
#pragma once

#include "console/keys.h"
#include "console/screen_record.h"
#include "platform/terminal/terminal_present.h"

// How long bytes that may begin a longer key (an Escape above all) wait for the rest of it before
// they are taken as they stand: a lone Escape as the Escape key.
inline constexpr int kKeySequenceWaitMs = 50;

// Takes in what the keyboard's source has ready; when `wait`, first presents `screen` (the model
// the keys are typed into) and waits until something comes; a resize meanwhile draws it again. A
// lone Escape on the terminal becomes a key once the short wait for the rest of a key sequence is
// over. Redirected input that is used up sets `inputEnded`. Gives the stop of a stop signal that
// arrives while waiting, SIGHUP's for a terminal that has gone away, and the stop of a
// presentation.
SessionStop PollKeys(TextScreen& screen, Keyboard& keyboard, bool wait);

// At the end of a run: redirected input from a file that can be positioned is put back to the
// first byte that the run has not taken.
void ReturnUntakenInput(Keyboard& keyboard);
