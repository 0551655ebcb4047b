#include "platform/terminal/terminal_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/terminal/terminal_session.h"

namespace {

// A terminal whose input reads byte for byte, as the run leaves it until its very end.
struct RawTerminal {
  RawTerminal() {
    struct termios raw {};
    cfmakeraw(&raw);
    openpty(&master, &slave, nullptr, &raw, nullptr);
  }
  ~RawTerminal() {
    close(master);
    close(slave);
  }
  void Type(const std::string& bytes) {
    [[maybe_unused]] ssize_t written = write(master, bytes.data(), bytes.size());
    for (int waiting = 0; waiting < static_cast<int>(bytes.size());) {
      usleep(1000);
      ioctl(slave, FIONREAD, &waiting);
    }
  }
  std::string Unread() {
    std::string bytes;
    struct pollfd fd = {slave, POLLIN, 0};
    char chunk[256];
    while (poll(&fd, 1, 0) > 0) {
      ssize_t count = read(slave, chunk, sizeof chunk);
      if (count <= 0) break;
      bytes.append(chunk, static_cast<std::size_t>(count));
    }
    return bytes;
  }
  int master = -1;
  int slave = -1;
};

bool MayPutInput(int fd) {
  char byte = 'p';
  return ioctl(fd, TIOCSTI, &byte) == 0;
}

}  // namespace

TEST(TerminalInput, KeysGivenBackComeBeforeWhatIsUnreadAndAsTheLineSettingsTakeThemIn) {
  {
    RawTerminal probe;
    if (!MayPutInput(probe.slave)) GTEST_SKIP() << "this process may not put input into a terminal";
  }
  RawTerminal tty;
  TerminalSession terminal;
  terminal.ttyFd = tty.slave;
  terminal.savedModes.c_iflag = ICRNL;  // the shell's: an Enter comes in as a LF
  // The run read y and Enter at its start and took neither.
  terminal.earlyKeys = {CharKey('y'), CharKey(13)};
  terminal.earlyKeyBytes = {"y", "\r"};
  // Behind them, unread: an Enter that came in through the line mode before the keyboard was
  // taken raw, then a and b.
  terminal.earlyBytes = 1;
  terminal.earlyInputFlags = ICRNL;
  tty.Type("\nab");
  GiveBackEarlyKeys(terminal);
  EXPECT_EQ(tty.Unread(), "y\n\nab");
  EXPECT_TRUE(terminal.earlyKeys.empty());
}
