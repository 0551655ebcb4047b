// Taking keys from the type-ahead queue (keys.h), filling it from the key source when it runs
// empty; and the single-key read. Every wait for a key first shows the screen that the keys are
// typed into.
#pragma once

#include <optional>
#include <string>

#include "console/keys.h"
#include "console/text_screen.h"

// True when a key is waiting; takes in what the source has ready without blocking.
bool KeyWaiting(TextScreen& screen, Keyboard& keyboard);

// The next key in the queue, showing `screen` and waiting for one when it is empty; nothing once
// the source has ended (redirected input used up) or when there is none.
std::optional<Key> TakeKey(TextScreen& screen, Keyboard& keyboard);

// Empties the type-ahead queue, taking in and dropping every key the terminal has ready.
// Redirected input keeps what the run has not read yet.
void DiscardTypeAhead(TextScreen& screen, Keyboard& keyboard);

// The single-key read: shows `screen`, waits for one key without echoing it and returns its byte
// (0 for a known key without a character), passing over keys the program does not know. When
// the keys have run out the run ends here, as a normal end.
std::string ReadKey(TextScreen& screen, Keyboard& keyboard);
