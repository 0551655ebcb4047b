// The directory listing and its pager.
#pragma once

#include <string>

#include "console/keys.h"
#include "console/text_screen.h"

// Lists the directory file of `dataPath` on `screen` fifteen entries to a page, logging every
// entry shown, waiting for a key from `keyboard` after each full page (Escape ends the list), and
// ends with the closing prompt and its key. Fails as opening or reading the directory file, or
// writing the log, fails.
void ShowListing(TextScreen& screen, Keyboard& keyboard, const std::string& dataPath);
