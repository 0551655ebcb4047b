// The directory listing and its pager.
#pragma once

#include <string>

#include "console/text_screen.h"

// Lists the directory file of `dataPath` fifteen entries to a page, logging every entry shown,
// and ends with the closing prompt. Fails as opening or reading the directory file, or writing
// the log, fails.
void ShowListing(TextScreen& screen, const std::string& dataPath);
