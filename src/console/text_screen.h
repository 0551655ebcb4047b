// The model of the PC colour text screen, and every rule of where written text lands. It runs
// without a terminal: the terminal session (platform/terminal/terminal_present.h) shows the grid
// and the pending scrolls and bells recorded here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen_record.h"

// Writing to the screen (screen_setup.h holds what sets it up: clearing, colours, the cursor's
// place, the viewport, the key-label row).
// One text item by the fit rule, then a line end when `lineEnd`.
void WriteText(TextScreen& screen, std::string_view text, bool lineEnd);
// A number's text and one blank as one item by the fit rule.
void WriteNumber(TextScreen& screen, std::string_view numberText);
void MoveToColumn(TextScreen& screen, int n);
// The bytes one by one, with no fit rule and no line end (prompts and echo).
void WriteChars(TextScreen& screen, std::string_view bytes);
// Writes one character: control codes act, every other code is stored at the cursor.
void WriteCharacter(TextScreen& screen, std::uint8_t code);
void LineEnd(TextScreen& screen);

// Plain console output, as the error report uses it: from the cursor, ignoring the viewport and
// the colours (cells keep their attribute), CR and LF as on a teletype, wrapping after column 80
// and scrolling all 25 rows when it runs past the last. With output redirected the bytes go to
// `redirectedBytes` unchanged.
void WriteConsoleText(TextScreen& screen, const std::string& bytes);
