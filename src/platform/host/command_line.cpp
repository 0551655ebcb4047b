/*
 * Settles the argument list before a run: an empty result lets it go on, a number is the status to
 * end with. A lone known option goes through Answer, which derives the status from whether the
 * text got out; anything else falls through to the complaint and usage. All text goes straight to
 * the descriptors through WriteAll, with no stdio buffer to flush.
 */
#include "platform/host/command_line.h"

#include <unistd.h>

#include <string>
#include <string_view>

#ifndef KAVORIN_VERSION
#error "KAVORIN_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace {

constexpr char kUsage[] =
    "Usage: kavorin [--help | --version]\n"
    "List the entries of a Computrac/MetaStock data directory.\n"
    "\n"
    "kavorin reads the data path from default.pth in the current directory, shows it\n"
    "and lets you change it, then lists the directory file master of that path on an\n"
    "80 by 25 screen, fifteen entries to a page, and appends each entry shown to the\n"
    "log dte.fle in the current directory. It takes no arguments.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the name and version and exit\n"
    "\n"
    "Exit status: 0 after a normal run, the error number (1 to 255) after an error\n"
    "stop, 130 after Ctrl-C at a prompt, 128 plus N when signal N ended the run, 2\n"
    "for a wrong argument. The manual, kavorin(1), lists them all: man kavorin\n";

// Joined at compile time, so KAVORIN_VERSION must be a quoted string literal.
constexpr char kVersion[] = "kavorin " KAVORIN_VERSION "\n";

// A write may take only part: of 300 bytes, 100 taken leaves 200 for the next pass. A result of 0
// counts as failure, else the loop could spin forever.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t wrote = write(fd, text.data(), text.size());
    if (wrote <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

int Answer(std::string_view text) {
  if (WriteAll(STDOUT_FILENO, text)) return 0;
  WriteAll(STDERR_FILENO, "kavorin: cannot write to standard output\n");
  return 1;
}

}  // namespace

std::optional<int> AnswerCommandLine(int argc, const char* const* argv) {
  // Also covers an argc of 0, where argv[1] must not be read.
  if (argc < 2) return std::nullopt;
  std::string_view first = argv[1];
  // An option followed by anything is as wrong as any other argument: nothing is guessed.
  if (argc == 2 && (first == "--help" || first == "-h")) return Answer(kUsage);
  if (argc == 2 && first == "--version") return Answer(kVersion);
  // Blames the extra argument after a known option: both "--help x" and "x --help" name x.
  std::string_view wrong = argc > 2 && (first == "--help" || first == "-h" || first == "--version")
                               ? std::string_view(argv[2])
                               : first;
  std::string line = "kavorin: unexpected argument '" + std::string(wrong) + "'\n";
  WriteAll(STDERR_FILENO, line);
  WriteAll(STDERR_FILENO, kUsage);
  return 2;
}
