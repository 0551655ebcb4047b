// Figure 1: the bytes the program sends to the terminal to draw one full page of fifteen one-row
// entries, and to change to the next page, each against the non-blank cells of what it shows;
// and the bytes of the whole run, from the start to the grey end screen, against the non-blank
// cells of every screen it waits at. The real program runs in a pseudo-terminal with its keys
// typed there; the screen is read back through the terminal emulator. With --dump DIR the byte
// streams of the first page and the page change are written to DIR for a look.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "bench_support.h"

namespace {

constexpr int kEntries = 30;  // two full pages
constexpr double kGoal = 1.25;
const std::string kQuestionPrompt = "                            Press <Y> or <ENTER> for no? ";

// The cells in rows first..last that show something other than a blank.
int NonBlankCells(TerminalRun& run, int first, int last) {
  int cells = 0;
  for (int row = first; row <= last; ++row) {
    for (int column = 1; column <= 80; ++column) cells += CellAt(run, row, column).text != " ";
  }
  return cells;
}

// The bytes sent after `keys` until row 20 shows the entry numbered `lastShown`, and the
// program is still (at its page wait).
std::size_t BytesAfterKeys(TerminalRun& run, const std::string& keys, int lastShown) {
  std::size_t before = run.output.size();
  SendKeys(run, keys);
  std::string number = " ";
  number += std::to_string(lastShown);
  if (!WaitForText(run, 20, 1, number)) return 0;
  Pump(run, 300);
  return run.output.size() - before;
}

void Dump(const char* directory, const char* name, const std::string& bytes) {
  if (directory == nullptr) return;
  std::ofstream(std::string(directory) + "/" + name, std::ios::binary) << bytes;
}

int MeasurePages(const ListingFixture& fixture, const char* dumpDirectory) {
  RunOptions options;
  options.directory = fixture.directory;
  ProgramRun run(options);
  if (!WaitForText(*run, 13, 1, kQuestionPrompt)) {
    std::printf("1. terminal bytes per page: not measured, the dialogue did not come\n");
    return 1;
  }
  Pump(*run, 300);  // the terminal's answers to the start-up questions are taken in
  int dialogueCells = NonBlankCells(*run, 1, 25);
  std::size_t before = run->output.size();
  std::size_t firstBytes = BytesAfterKeys(*run, "\r", 14);
  Dump(dumpDirectory, "first_page", run->output.substr(before));
  int firstCells = NonBlankCells(*run, 1, 25);
  before = run->output.size();
  std::size_t changeBytes = BytesAfterKeys(*run, " ", 29);
  Dump(dumpDirectory, "page_change", run->output.substr(before));
  int changeCells = NonBlankCells(*run, 6, 21);
  if (firstBytes == 0 || changeBytes == 0) {
    std::printf("1. terminal bytes per page: not measured, a page did not come\n");
    return 1;
  }
  // The third wait, the closing prompt, then the end.
  SendKeys(*run, " ");
  if (!WaitForText(*run, 25, 32, "PRESS ANY KEY")) {
    std::printf("1. terminal bytes per page: not measured, the closing prompt did not come\n");
    return 1;
  }
  int closingCells = NonBlankCells(*run, 1, 25);
  SendKeys(*run, "\r");
  if (!WaitForExit(*run)) {
    std::printf("1. terminal bytes per page: not measured, the run did not end\n");
    return 1;
  }
  int runCells = dialogueCells + firstCells + NonBlankCells(*run, 1, 25) + closingCells;
  double firstRatio = static_cast<double>(firstBytes) / firstCells;
  double changeRatio = static_cast<double>(changeBytes) / changeCells;
  std::printf(
      "1. terminal bytes per page: first page %zu bytes / %d non-blank cells = %.2f; "
      "page change %zu bytes / %d cells of the list area = %.2f  (goal: at most %.2f)\n",
      firstBytes, firstCells, firstRatio, changeBytes, changeCells, changeRatio, kGoal);
  std::printf(
      "1. terminal bytes of the whole run: %zu bytes / %d non-blank cells of the screens shown "
      "(dialogue, two pages, the blank end) = %.2f\n",
      run->output.size(), runCells, static_cast<double>(run->output.size()) / runCells);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* dumpDirectory = argc == 3 && std::strcmp(argv[1], "--dump") == 0 ? argv[2] : nullptr;
  ListingFixture fixture = MakeListingFixture(kEntries);
  int status = MeasurePages(fixture, dumpDirectory);
  RemoveTree(fixture.directory);
  return status;
}
