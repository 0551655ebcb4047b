// The command line. The program takes no arguments; it knows only the options that tell about
// it, and answers them before the terminal or any file is touched.
#pragma once

#include <optional>

// --help or -h writes the usage to standard output, --version the name and the version; the
// status to end with is returned: 0, or 1 when standard output cannot take the text. Any other
// argument writes one line naming it, and the usage, to standard error and returns 2. Without
// arguments nothing is written and the result is empty: the run goes on.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv);
