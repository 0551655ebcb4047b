// The key source of a run: what the terminal or redirected standard input has sent, put into the
// type-ahead queue as keys.
#pragma once

#include <cstdint>

#include "console/keys.h"
#include "console/screen_record.h"

// How long the decoder waits for the rest of a key sequence before it takes what has come as it
// stands: a lone Escape, or Escape and a byte as an Alt key.
inline constexpr int kKeySequenceWaitMs = 50;

// The clock of the terminal's input, in milliseconds from a fixed start: what the waits of the
// key decoder are measured on.
std::int64_t InputClockMs();

// Takes in what the keyboard's source has ready; when `wait`, first shows `screen` (the model
// the keys are typed into) and waits until something comes; a resize meanwhile draws it again. A
// lone Escape on the terminal becomes a key once the short wait for the rest of a key sequence is
// over. Redirected input that is used up sets `inputEnded`; a terminal that has gone away ends the
// run as a hang-up would. Ends the run when a stop signal arrives while waiting.
void PollKeys(TextScreen& screen, Keyboard& keyboard, bool wait);

// At the end of a run: redirected input from a file that can be positioned is put back to the
// first byte that the run has not taken.
void ReturnUntakenInput(Keyboard& keyboard);
