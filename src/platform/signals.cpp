/*
 * Stop and resize handlers only set a flag and write a byte to a pipe, whose read end a waiter can
 * poll before asking which signal came. A crash handler instead writes a prepared text to the
 * terminal, puts back the saved modes and raises the same signal again with its default action.
 * Text and modes must therefore be stored beforehand.
 */
#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

namespace {

volatile sig_atomic_t gStopSignal = 0;
volatile sig_atomic_t gResized = 0;
int gWakePipe[2] = {-1, -1};
int gTtyFd = -1;
struct termios gSavedModes;
bool gHaveSavedModes = false;
char gCrashText[1024] = "";

void WakeWaiter() {
  if (gWakePipe[1] >= 0) {
    char byte = 1;
    // The pipe does not block: when it is full the write fails, but the bytes already there still
    // wake the reader.
    [[maybe_unused]] ssize_t written = write(gWakePipe[1], &byte, 1);
  }
}

void OnStopSignal(int signal) {
  // The first stop signal wins: SIGTERM followed by SIGINT still reports SIGTERM.
  if (gStopSignal == 0) gStopSignal = signal;
  WakeWaiter();
}

void OnResize(int) {
  gResized = 1;
  WakeWaiter();
}

// Only async-signal-safe calls: write, tcsetattr, signal, raise.
void OnCrash(int signal) {
  if (gTtyFd >= 0) {
    [[maybe_unused]] ssize_t written = write(gTtyFd, gCrashText, strlen(gCrashText));
    if (gHaveSavedModes) tcsetattr(gTtyFd, TCSANOW, &gSavedModes);
  }
  ::signal(signal, SIG_DFL);
  raise(signal);
}

void Install(int signal, void (*handler)(int), int flags) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

bool InstallSignalHandlers(int ttyFd, const void* savedModes) {
  if (gWakePipe[0] < 0 && pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    gWakePipe[0] = gWakePipe[1] = -1;
    return false;
  }
  gTtyFd = ttyFd;
  if (savedModes != nullptr) {
    std::memcpy(&gSavedModes, savedModes, sizeof gSavedModes);
    gHaveSavedModes = true;
  }
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) Install(signal, OnStopSignal, 0);
  Install(SIGWINCH, OnResize, SA_RESTART);
  for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
    Install(signal, OnCrash, SA_RESETHAND);
  }
  ::signal(SIGPIPE, SIG_IGN);
  return true;
}

void SetCrashRestoreText(const char* text) {
  std::strncpy(gCrashText, text, sizeof gCrashText - 1);
  gCrashText[sizeof gCrashText - 1] = '\0';
}

int SignalWakeFd() {
  return gWakePipe[0];
}

int PendingStopSignal() {
  // Emptied before the flag is read, so a signal landing in between leaves a byte for the next
  // poll. A resize's byte goes too, but its flag stays for TakeResize.
  if (gWakePipe[0] >= 0) {
    char drain[64];
    while (read(gWakePipe[0], drain, sizeof drain) > 0) {
    }
  }
  return gStopSignal;
}

bool TakeResize() {
  if (gResized == 0) return false;
  gResized = 0;
  return true;
}
