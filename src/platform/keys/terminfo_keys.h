// The key sequences that a terminal type sends, read from its terminfo entry.
#pragma once

#include <string>
#include <vector>

#include "platform/keys/terminal_keys.h"

struct KeySequence {
  std::string bytes;
  KeyPress press;
};

// The sequences of the terminfo entry of `term` (as TERM names it) for the keys the program can
// tell apart, sorted by their bytes; empty without an entry. Only sequences that begin with
// Escape are taken: a terminal's single bytes mean the same on every terminal.
std::vector<KeySequence> TerminfoKeySequences(const char* term);
// The same from an entry already read.
struct unibi_term;
std::vector<KeySequence> TerminfoKeySequences(const unibi_term* entry);
