// The terminal's input processing in its line settings, run forwards and backwards on bytes. The
// kernel applies it to each byte as it arrives: bytes typed before the program took the keyboard
// were turned by the settings it found (a CR that ICRNL made a LF, for instance), and bytes given
// back at the end should read as those settings would have left them.
#pragma once

#include <termios.h>

#include <string>
#include <string_view>

// The bytes as they were typed, from `processed` as the input flags `inputFlags` left them: with
// ICRNL (and not IGNCR) a LF is taken for the Enter that became it, with INLCR a CR for a LF when
// the settings could not have left a CR of its own. A byte that the settings dropped (IGNCR) or cut
// to seven bits (ISTRIP) cannot be had back and stays as it is.
std::string TypedBytes(std::string_view processed, tcflag_t inputFlags);

// The bytes as the input flags `inputFlags` turn `typed`: ISTRIP, then IGNCR, ICRNL and INLCR.
std::string ProcessedBytes(std::string_view typed, tcflag_t inputFlags);
