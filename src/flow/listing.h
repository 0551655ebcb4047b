// The directory listing and its pager.
#pragma once

#include <string>

#include "console/keys.h"
#include "console/text_screen.h"

// The columns where the listing's items start: the name, the data file, the start and end
// dates, the header word "FIELDS" and the field count two columns right of it, the ticker.
inline constexpr int kNameColumn = 10;
inline constexpr int kFileColumn = 30;
inline constexpr int kStartDateColumn = 40;
inline constexpr int kEndDateColumn = 50;
inline constexpr int kFieldsHeaderColumn = 60;
inline constexpr int kFieldCountColumn = 62;
inline constexpr int kTickerColumn = 70;
// Where the glyphs of a row's items start, in order: the record number's first digit, the name,
// the data file, the dates' and the field count's first digits (a number's text begins with the
// blank of its sign, one column before), the ticker. The listing's screen says it is laid out in
// them (TextScreen::tabStops): the terminal has them as its tab stops while it is shown.
inline constexpr int kListingGlyphColumns[] = {2,
                                               kNameColumn,
                                               kFileColumn,
                                               kStartDateColumn + 1,
                                               kEndDateColumn + 1,
                                               kFieldCountColumn + 1,
                                               kTickerColumn};

// Lists the directory file of `dataPath` on `screen` fifteen entries to a page, logging every
// entry shown, waiting for a key from `keyboard` after each full page (Escape ends the list), and
// ends with the closing prompt and its key. Fails as opening or reading the directory file, or
// writing the log, fails.
void ShowListing(TextScreen& screen, Keyboard& keyboard, const std::string& dataPath);
