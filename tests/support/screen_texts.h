// The program's texts as the tests expect to find them on the screen, typed out here on their
// own (never taken from the program's sources), and the helpers that make whole rows of them.
#pragma once

#include <string>

inline const std::string kTitle = "                        LISTING OF COMPUTRAC/METASTOCK FILES";
inline const std::string kHitAnyKey = "Hit any key to return to system";
inline const std::string kHeader =
    "RECORD # NAME                FILE      S-DAT     E-DATE    FIELDS    TICKER     ";

// The data path dialogue, row by row.
inline const std::string kLabel = "                      Current Default Path is --> ";
inline const std::string kQuestion = "                              Change the default path? ";
inline const std::string kAnswerPrompt =
    "                            Press <Y> or <ENTER> for no? ";
inline const std::string kHeading = "                             Enter Complete Data Path: ";
inline const std::string kExamples = "                           Examples:   a: or c:\\datfiles\\";
inline const std::string kPathPrompt = "                                  Enter Path...";

inline std::string Blank(int n) {
  return std::string(n, ' ');
}

// `text` padded with blanks, or cut, to `width` columns: a whole row of the screen.
inline std::string Fit(std::string text, int width = 80) {
  text.resize(width, ' ');
  return text;
}
