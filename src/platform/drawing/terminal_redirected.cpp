// Output with standard output redirected: the bytes the screen made go to standard output as they
// stand, until a write fails.
#include "platform/drawing/terminal_redirected.h"

#include <unistd.h>

#include <cerrno>
#include <string>

int WriteRedirectedOutput(TerminalDrawing& drawing, TextScreen& screen, std::size_t count) {
  std::string bytes = screen.redirectedBytes.substr(0, count);
  screen.redirectedBytes.erase(0, count);
  if (drawing.outputFailed) return 0;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      drawing.outputFailed = true;
      return written < 0 ? errno : EIO;
    }
    done += static_cast<std::size_t>(written);
  }
  return 0;
}
