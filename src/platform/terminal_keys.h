// The table from the terminal library's key events to the program's keys.
#pragma once

#include <optional>
#include <string>

#include "console/keys.h"

// The key for a terminal key event (`isText`: a typed character, `name`: its UTF-8 text; else the
// event's key name such as "C-Left" or "F5"), or nothing for a key the program does not know:
// a typed character outside the PC character set, or a key name not in the table.
std::optional<Key> TranslateTerminalKey(bool isText, const std::string& name);
