// Figure 5: the bytes the program sends its terminal for each screen change of a whole run (the
// title with the data path dialogue, the first page, each page change, the closing prompt, the
// end), beside the bytes ncurses sends for the same screens (ncurses_screens.c: every row put in
// with mvaddstr, then a refresh, which sends only the cells that changed). The program runs in a
// pseudo-terminal with its keys typed there; at each of its key waits the screen is read back
// through the terminal emulator, and ncurses is given those screens in turn, in a terminal of its
// own, and checked to show them alike. Once on a directory file whose names differ only in their
// last digits (STOCK00016 after STOCK00001), once on one of 255 names of the kinds a market data
// directory holds (scripts/make_examples.py --market). Goal: no screen change above ncurses, and
// the whole run at most 0.8 of its bytes. With --dump DIR each screen's bytes of both and the
// screen go to DIR.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

constexpr double kWholeRunGoal = 0.8;
constexpr int kMostSteps = 64;
const char* const kTerm = "xterm-256color";  // sixteen colours, as the program's palette has

struct Shown {
  std::size_t bytes = 0;  // sent since the screen before
  std::string cells;      // the screen as ncurses_screens.c reads it
  std::string sent;       // the bytes themselves
};

const char* gDumpDirectory = nullptr;  // --dump DIR: each screen's bytes, and the screen, there

char ColourDigit(int index) {
  return index >= 0 && index < 16 ? "0123456789abcdef"[index] : 'x';
}

std::string ScreenText(TerminalRun& run) {
  int row = 0, column = 0;
  CursorAt(run, row, column);
  std::string text = std::to_string(row) + " " + std::to_string(column) + " " +
                     (run.cursorVisible ? "1" : "0") + "\n";
  std::string attributes;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      ScreenCellView cell = CellAt(run, r, c);
      text += cell.text;
      attributes += ColourDigit(cell.foreground);
      attributes += ColourDigit(cell.background);
      attributes += cell.blink ? '1' : '0';
    }
    text += '\n';
    attributes += '\n';
  }
  return text + attributes;
}

// Runs `options` to its end, a blank typed at every key wait (an Enter at the first, which
// answers the dialogue), and notes the screen and the bytes at each wait and at the end. With
// `expected`, the run stops at a screen that differs from it (the last is not compared: ncurses'
// endwin gives the terminal back its own screen) and `alike` tells whether all were alike.
std::vector<Shown> RecordScreens(const RunOptions& options, const std::vector<Shown>* expected,
                                 bool& alike) {
  ProgramRun run(options);
  std::vector<Shown> screens;
  std::size_t before = 0;
  alike = true;
  for (int step = 0; step < kMostSteps; ++step) {
    bool waits = WaitForKeyRead(*run, 10000);
    if (!waits && !WaitForExit(*run, 10000)) return {};
    screens.push_back({run->output.size() - before, ScreenText(*run), run->output.substr(before)});
    before = run->output.size();
    if (!waits) break;
    if (expected != nullptr &&
        (screens.size() > expected->size() || screens.back().cells != (*expected)[step].cells)) {
      alike = false;
      break;
    }
    SendKeys(*run, step == 0 ? "\r" : " ");
  }
  if (expected != nullptr && screens.size() != expected->size()) alike = false;
  return screens;
}

void PrintComparison(const char* fixture, const std::vector<Shown>& program,
                     const std::vector<Shown>& curses, bool alike) {
  std::size_t programTotal = 0, cursesTotal = 0;
  int above = 0;
  double worst = 0;
  std::string list;
  for (std::size_t i = 0; i < program.size(); ++i) {
    programTotal += program[i].bytes;
    cursesTotal += curses[i].bytes;
    double ratio = static_cast<double>(program[i].bytes) / static_cast<double>(curses[i].bytes);
    above += program[i].bytes > curses[i].bytes;
    worst = std::max(worst, ratio);
    list.append(1, ' ').append(std::to_string(program[i].bytes));
    list.append(1, '/').append(std::to_string(curses[i].bytes));
  }
  std::printf(
      "5. screen bytes against ncurses, %s names: %zu screens, %d above ncurses (worst %.2f); "
      "whole run "
      "%zu / %zu bytes = %.2f  (goal: none above, whole run at most %.1f)%s\n"
      "   each screen, kavorin/ncurses (dialogue, pages, closing prompt, end):%s\n",
      fixture, program.size(), above, worst, programTotal, cursesTotal,
      static_cast<double>(programTotal) / static_cast<double>(cursesTotal), kWholeRunGoal,
      alike ? "" : "  [ncurses did not draw the same screens]", list.c_str());
}

int Compare(const char* fixture, const std::string& directory) {
  RunOptions options;
  options.directory = directory;
  options.term = kTerm;
  bool alike = true;
  std::vector<Shown> program = RecordScreens(options, nullptr, alike);
  std::string screensFile;
  for (const Shown& screen : program) screensFile += screen.cells;
  std::string cursesDirectory = MakeTempDirectory();
  WriteFile(cursesDirectory + "/screens", screensFile);
  options.directory = cursesDirectory;
  options.program = NCURSES_SCREENS_BINARY;
  std::vector<Shown> curses = program.empty() ? program : RecordScreens(options, &program, alike);
  RemoveTree(cursesDirectory);
  if (program.empty() || curses.size() != program.size()) {
    std::printf("5. screen bytes against ncurses, %s names: not measured, a run did not end\n",
                fixture);
    return 1;
  }
  PrintComparison(fixture, program, curses, alike);
  for (std::size_t i = 0; gDumpDirectory != nullptr && i < program.size(); ++i) {
    std::string name = std::string(gDumpDirectory) + "/" + fixture + "-" + std::to_string(i);
    WriteFile(name + ".kavorin", program[i].sent);
    WriteFile(name + ".ncurses", curses[i].sent);
    WriteFile(name + ".screen", program[i].cells);
  }
  return 0;
}

// A start directory whose directory file holds `count` entries that differ only in their digits.
std::string DigitsFixture(int count) {
  std::string directory = MakeTempDirectory();
  std::vector<MasterEntry> entries;
  for (int i = 1; i <= count; ++i) {
    char name[17], ticker[17];
    std::snprintf(name, sizeof name, "STOCK%05d", i);
    std::snprintf(ticker, sizeof ticker, "TK%05d", i);
    entries.push_back({i, 7, name, ticker, 850102, 1001229});
  }
  WriteFile(directory + "/default.pth", "data\\\r\n");
  std::filesystem::create_directory(directory + "/data");
  WriteFile(directory + "/data/master", MasterFile(count, entries));
  return directory;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--dump") gDumpDirectory = argv[2];
  std::string digits = DigitsFixture(45);
  int status = Compare("digits", digits);
  RemoveTree(digits);
  std::string market = MakeTempDirectory();
  std::filesystem::copy(MARKET_DIRECTORY, market, std::filesystem::copy_options::recursive);
  status |= Compare("market", market);
  RemoveTree(market);
  return status;
}
