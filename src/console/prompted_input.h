// Prompted line input: a prompt, one edited line, and the line turned into a string.
#pragma once

#include <string>

#include "console/keyboard.h"
#include "console/text_screen.h"

// Writes `prompt` (and "? " when `askMark`), lets the user type and edit one line, and returns
// it converted into a string. A line that does not make one string is refused with "Redo from
// start" and asked for again. Ctrl-C ends the run with a break stop; the end of redirected input
// raises error 62.
std::string PromptedInput(TextScreen& screen, Keyboard& keyboard, const std::string& prompt,
                          bool askMark);
