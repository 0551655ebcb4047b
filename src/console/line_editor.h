// The line editor of prompted input: one line typed and edited in place on the screen, from the
// cursor on, with the PC editing keys.
#pragma once

#include <cstddef>
#include <string>

#include "console/keyboard.h"
#include "console/text_screen.h"

// The longest entry the editor takes; characters beyond it are refused with the bell.
inline constexpr std::size_t kMaxEntryLength = 255;

// Lets the user type one entry, echoed from the screen cursor on, and returns its bytes when
// Enter is pressed; the screen cursor is then back where it stood at Enter. Keys come from
// `keyboard` in the order pressed. Ctrl-C and Ctrl-Break move the cursor to the end of the entry
// and end the run through BreakStop; when the keys run out (redirected input used up) the cursor
// moves to the end of the entry and error 62 is raised.
std::string RunLineEditor(TextScreen& screen, Keyboard& keyboard);
