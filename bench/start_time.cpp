// Figure 3: the time from the start of the process to its complete title screen, against a
// program that does nothing but clear an 80x25 terminal in white on red. Both run in a
// pseudo-terminal whose output goes through a terminal emulator; the clock stops when the
// emulator shows the complete screen. The program runs where there is no default.pth, so it stops
// at its report right under the title and waits for a key there. The figure is the median over
// the repetitions of the program's time over the floor's time in the same repetition. An
// argument names another build of the program to measure in its place.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

constexpr int kRepetitions = 21;
constexpr double kGoal = 1.5;
constexpr int kRed = 1;  // the terminal's palette index of the PC's red
const std::string kTitle = "                        LISTING OF COMPUTRAC/METASTOCK FILES";

void Answer(const char* bytes, size_t length, void* user) {
  [[maybe_unused]] ssize_t written = write(*static_cast<int*>(user), bytes, length);
}

std::string RowText(VTermScreen* screen, int row) {
  char text[4 * 80 + 1] = {};
  VTermRect rect = {row - 1, row, 0, 80};
  size_t length = vterm_screen_get_text(screen, text, sizeof text - 1, rect);
  return std::string(text, length);
}

bool RedAt(VTermScreen* screen, int row, int column) {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &cell);
  return VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx == kRed;
}

// The screen is complete when both corners are red and, where a title is expected, row 6 holds it.
bool ScreenComplete(VTermScreen* screen, const std::string& title) {
  if (!RedAt(screen, 1, 1) || !RedAt(screen, 25, 80)) return false;
  return title.empty() || RowText(screen, 6).rfind(title, 0) == 0;
}

// Seconds from before the fork to the complete screen; a negative value when it never came.
double SecondsToScreen(const char* binary, const std::string& directory, const std::string& title) {
  struct winsize size = {25, 80, 0, 0};
  int master = -1;
  double start = NowSeconds();
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(120);
    setenv("TERM", "xterm", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execl(binary, binary, static_cast<char*>(nullptr));
    _exit(127);
  }
  VTerm* vterm = vterm_new(25, 80);
  vterm_set_utf8(vterm, 1);
  vterm_output_set_callback(vterm, Answer, &master);
  VTermScreen* screen = vterm_obtain_screen(vterm);
  vterm_screen_reset(screen, 1);
  double seconds = -1;
  char bytes[16384];
  for (;;) {
    struct pollfd fd = {master, POLLIN, 0};
    if (poll(&fd, 1, 5000) <= 0) break;
    ssize_t got = read(master, bytes, sizeof bytes);
    if (got <= 0) break;
    vterm_input_write(vterm, bytes, static_cast<size_t>(got));
    if (ScreenComplete(screen, title)) {
      seconds = NowSeconds() - start;
      break;
    }
  }
  kill(pid, SIGKILL);  // the program waits for a key under its report
  waitpid(pid, nullptr, 0);
  close(master);
  vterm_free(vterm);
  return seconds;
}

int MeasureStart(const std::string& program, const std::string& directory) {
  std::vector<double> programTimes, floorTimes, ratios;
  for (int repetition = 0; repetition < kRepetitions; ++repetition) {
    // The two sides take turns in going first.
    bool floorFirst = repetition % 2 == 0;
    double a = floorFirst ? SecondsToScreen(CLEAR_FLOOR_BINARY, directory, "") : 0;
    double b = SecondsToScreen(program.c_str(), directory, kTitle);
    if (!floorFirst) a = SecondsToScreen(CLEAR_FLOOR_BINARY, directory, "");
    if (a < 0 || b < 0) {
      std::printf("3. start to title screen: not measured, a screen did not come\n");
      return 1;
    }
    floorTimes.push_back(a);
    programTimes.push_back(b);
    ratios.push_back(b / a);
  }
  std::printf(
      "3. start to complete title screen: %.2f ms, clearing floor %.2f ms: ratio %.2f  "
      "(goal: at most %.1f)\n",
      Median(programTimes) * 1e3, Median(floorTimes) * 1e3, Median(ratios), kGoal);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = argc > 1 ? AbsolutePath(argv[1]) : KAVORIN_BINARY;
  std::string directory = MakeTempDirectory();  // no default.pth here
  int status = MeasureStart(program, directory);
  RemoveTree(directory);
  return status;
}
