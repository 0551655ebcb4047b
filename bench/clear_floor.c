/* The least a program can do to show an 80x25 screen, as the yardstick of the start-up
   benchmark: one write that sets white on red, homes the cursor and clears the terminal, then
   exit. */
#include <unistd.h>

int main(void) {
  static const char kClear[] = "\x1b[0;97;41m\x1b[H\x1b[2J";
  return write(STDOUT_FILENO, kClear, sizeof kClear - 1) == sizeof kClear - 1 ? 0 : 1;
}
