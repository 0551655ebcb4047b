// Taking keys from the type-ahead queue (keys.h), filling it from the key source when it runs
// empty; and the single-key read.
#pragma once

#include <optional>
#include <string>

#include "console/keys.h"

// True when a key is waiting; takes in what the source has ready without blocking.
bool KeyWaiting(Keyboard& keyboard);

// The next key in the queue, waiting for one when it is empty; nothing once the source has
// ended (redirected input used up).
std::optional<Key> TakeKey(Keyboard& keyboard);

// Empties the type-ahead queue, taking in and dropping what the source has ready.
void DiscardTypeAhead(Keyboard& keyboard);

// The single-key read: waits for one key without showing anything and returns its byte (0 for a
// known key without a character), passing over keys the program does not know. When redirected
// input has run out the run ends here.
std::string ReadKey();
