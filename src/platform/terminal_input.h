// The key source of a run: what the terminal or redirected standard input has sent, put into the
// type-ahead queue as keys.
#pragma once

#include "console/keys.h"
#include "console/screen_record.h"

// Takes in what the keyboard's source has ready; when `wait`, first shows `screen` (the model
// the keys are typed into) and waits until something comes; a resize meanwhile draws it again. A
// lone Escape on the terminal becomes a key once the short wait for the rest of a key sequence is
// over. Redirected input that is used up sets `inputEnded`; a terminal that has gone away ends the
// run as a hang-up would. Ends the run when a stop signal arrives while waiting.
void PollKeys(TextScreen& screen, Keyboard& keyboard, bool wait);
