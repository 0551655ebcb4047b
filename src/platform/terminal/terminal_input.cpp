// Reading keys: redirected standard input byte by byte, or the terminal's bytes through the key
// decoder, with a short wait that tells a lone Escape from the start of a key sequence.
#include "platform/terminal/terminal_input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drawing/terminal_output.h"
#include "platform/host/host_errors.h"
#include "platform/terminal/keyboard_protocols.h"
#include "platform/terminal/line_settings.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_answers.h"
#include "platform/terminal/terminal_handover.h"
#include "platform/terminal/terminal_present.h"
#include "platform/terminal/terminal_received.h"

namespace {

// Waits until `fd`, or a signal, has something, or `timeoutMs` passes (-1: no limit). Returns
// the events of `fd`. A stop signal that has arrived goes to `stop`; on a job-control signal the
// run is stopped and continued, and `screen` then drawn whole again.
short WaitReadable(TerminalSession& session, TextScreen& screen, int fd, int timeoutMs,
                   SessionStop& stop) {
  struct pollfd fds[2] = {{fd, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
  int count = fds[1].fd >= 0 ? 2 : 1;
  int ready = poll(fds, count, timeoutMs);
  // A stop signal ends the wait, one that came while the run was stopped too.
  bool takenAgain = TakeJobControlSignals(session, screen);
  if (int signal = PendingStopSignal()) {
    stop = {signal};
    return 0;
  }
  if (takenAgain) {
    stop = PresentScreen(session, screen, Presenting::Directly);
    return 0;
  }
  return ready > 0 ? fds[0].revents : 0;
}

// Redirected input is read one byte, one key, at a time: what the run does not take stays in a
// pipe for whatever reads it next (and a file's position stays behind the last byte taken).
SessionStop PollInputBytes(TerminalSession& session, TextScreen& screen, Keyboard& keyboard,
                           bool wait) {
  while (!keyboard.inputEnded) {
    SessionStop stop;
    short events = WaitReadable(session, screen, STDIN_FILENO, wait ? -1 : 0, stop);
    if (StopsRun(stop)) return stop;
    if (!events) {
      if (!wait) return {};
      continue;
    }
    unsigned char byte = 0;
    ssize_t count = read(STDIN_FILENO, &byte, 1);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) {
      keyboard.inputEnded = true;
      return {};
    }
    keyboard.queue.push_back(Key{KeyName::Char, byte});
    return {};
  }
  return {};
}

// The text of a small file of the system's (up to 4 KiB), or empty where it cannot be read.
std::string SystemFileText(const char* path) {
  int fd = RetryInterrupted([&] { return open(path, O_RDONLY | O_CLOEXEC); });
  if (fd < 0) return "";
  char text[4096];
  std::size_t held = 0;
  for (;;) {
    ssize_t count = read(fd, text + held, sizeof text - held);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    held += static_cast<std::size_t>(count);
    if (held == sizeof text) break;
  }
  close(fd);
  return std::string(text, held);
}

// Whether the system lets the program put bytes into its terminal's input: Linux from 6.2 may
// allow it only to a process with CAP_SYS_ADMIN (dev.tty.legacy_tiocsti = 0).
bool InputCanBeGivenBack() {
  std::string legacy = SystemFileText("/proc/sys/dev/tty/legacy_tiocsti");
  if (legacy.empty() || std::strtol(legacy.c_str(), nullptr, 10) != 0) return true;
  std::string status = SystemFileText("/proc/self/status");
  std::size_t line = status.find("\nCapEff:");
  if (line == std::string::npos) return false;
  constexpr unsigned long long kSysAdmin = 1ull << 21;
  return (std::strtoull(status.c_str() + line + 8, nullptr, 16) & kSysAdmin) != 0;
}

// What the terminal has sent and nobody has read yet, without waiting.
std::string TakeUnreadInput(int fd) {
  std::string bytes;
  struct pollfd tty = {fd, POLLIN, 0};
  while (poll(&tty, 1, 0) > 0 && (tty.revents & POLLIN)) {
    char chunk[256];
    ssize_t count = read(fd, chunk, sizeof chunk);
    if (count <= 0) break;
    bytes.append(chunk, static_cast<std::size_t>(count));
  }
  return bytes;
}

// The terminal is read one byte at a time, and only until the decoder has a key: what is typed
// behind the key that ends the run stays in the terminal for the program that reads it next.
SessionStop PollTerminal(TerminalSession& session, TextScreen& screen, Keyboard& keyboard,
                         bool wait) {
  AwaitStartAnswers(session);
  // Keys typed before or during the start come first, one each time the keyboard asks, so that
  // those it never takes are still known at the end.
  if (!session.earlyKeys.empty()) {
    keyboard.queue.push_back(session.earlyKeys.front());
    session.earlyKeys.pop_front();
    session.earlyKeyBytes.pop_front();
    return {};
  }
  // Bytes that may begin a longer key wait a moment for the rest, afresh after each new byte;
  // then they are taken as they stand (a lone Escape as the Escape key).
  for (;;) {
    bool pending = KeyPending(session.keys);
    if (!keyboard.queue.empty() && !pending) return {};
    int timeout = pending ? kKeySequenceWaitMs : (wait ? -1 : 0);
    SessionStop stop;
    short events = WaitReadable(session, screen, session.ttyFd, timeout, stop);
    if (StopsRun(stop)) return stop;
    if (events & POLLIN) {
      if (!TakeTerminalInput(session, keyboard.queue)) return {SIGHUP};
    } else if (events & (POLLHUP | POLLERR)) {
      return {SIGHUP};  // the terminal has gone away
    } else if (pending) {
      EndKeyWait(session, keyboard.queue);
    } else if (!wait) {
      return {};  // nothing is ready
    }
    // A resize while waiting draws the whole grid again.
    stop = PresentScreen(session, screen, Presenting::Directly);
    if (StopsRun(stop)) return stop;
  }
}

}  // namespace

SessionStop PollKeysFor(TerminalSession& session, TextScreen& screen, Keyboard& keyboard,
                        int timeoutMs) {
  bool terminal = keyboard.source == KeySource::Terminal;
  if (terminal) AwaitStartAnswers(session);
  // The wait lasts its whole time: keys typed meanwhile, a resize or a stop and continue do not
  // make it shorter.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    int leftMs = static_cast<int>(std::max<long long>(left.count(), 0));
    SessionStop stop;
    short events = WaitReadable(session, screen, terminal ? session.ttyFd : -1, leftMs, stop);
    if (StopsRun(stop)) return stop;
    if (events & POLLIN) {
      if (!TakeTerminalInput(session, keyboard.queue)) return {SIGHUP};
    } else if (events & (POLLHUP | POLLERR)) {
      return {SIGHUP};  // the terminal has gone away
    }
    if (leftMs == 0) return {};
  }
}

void ReturnUntakenInput(Keyboard& keyboard) {
  if (keyboard.source != KeySource::Input || keyboard.queue.empty()) return;
  // Bytes read but not taken go back to a file that can be positioned.
  lseek(STDIN_FILENO, -static_cast<off_t>(keyboard.queue.size()), SEEK_CUR);
  keyboard.queue.clear();
}

void GiveBackEarlyKeys(TerminalSession& session) {
  std::string typed;
  for (const std::string& bytes : session.earlyKeyBytes) typed += bytes;
  session.earlyKeys.clear();
  session.earlyKeyBytes.clear();
  if (typed.empty() || !InputCanBeGivenBack()) return;
  // A byte given back goes behind those still unread, so these are taken first and given back
  // behind the keys: the next program reads everything in the order typed.
  std::string unread = TakeUnreadInput(session.ttyFd);
  std::size_t early = std::min(unread.size(), static_cast<std::size_t>(session.earlyBytes));
  typed += TypedBytes(unread.substr(0, early), session.earlyInputFlags) + unread.substr(early);
  session.earlyBytes = 0;
  // The keyboard is still raw: the bytes are neither echoed nor turned again, so they are given
  // the turns that the line settings the run found would have given them.
  for (char byte : ProcessedBytes(typed, session.savedModes.c_iflag)) {
    if (ioctl(session.ttyFd, TIOCSTI, &byte) != 0) return;  // EIO, EPERM: not allowed here
  }
}

SessionStop PollKeys(TerminalSession& session, TextScreen& screen, Keyboard& keyboard, bool wait) {
  if (wait) {
    SessionStop stop = PresentScreen(session, screen, Presenting::AtKeyWait);
    if (StopsRun(stop)) return stop;
  }
  switch (keyboard.source) {
    case KeySource::None:
      return {};
    case KeySource::Input:
      return PollInputBytes(session, screen, keyboard, wait);
    case KeySource::Terminal:
      return PollTerminal(session, screen, keyboard, wait);
  }
  return {};
}
