#include "platform/terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "platform/drawing/terminal_sequences.h"

namespace {

volatile sig_atomic_t gStopSignal = 0;
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gSuspendSignal = 0;
volatile sig_atomic_t gContinued = 0;
int gWakePipe[2] = {-1, -1};
volatile sig_atomic_t gWakeWritten = 0;  // a byte may wait in the pipe: set before it is written
int gTtyFd = -1;
struct termios gSavedModes;
bool gHaveSavedModes = false;
// The restore text is bounded by what the terminal can tell within one answer (the key decoder
// gives up on a string answer of 2048 bytes): at most about 1000 tab stops of 10 bytes each to set
// again, the colours and the modes.
char gCrashText[16384] = "";
// The crash handler's own stack: a crash that is the stack running out leaves none to run on.
alignas(16) char gCrashStack[64 * 1024];

void WakeWaiter() {
  if (gWakePipe[1] >= 0) {
    char byte = 1;
    gWakeWritten = 1;
    [[maybe_unused]] ssize_t written = write(gWakePipe[1], &byte, 1);
  }
}

void OnStopSignal(int signal) {
  if (gStopSignal == 0) gStopSignal = signal;
  WakeWaiter();
}

void OnResize(int) {
  gResized = 1;
  WakeWaiter();
}

void OnSuspend(int signal) {
  gSuspendSignal = signal;
  WakeWaiter();
}

void OnContinue(int) {
  gContinued = 1;
  WakeWaiter();
}

// The signals whose default would end the process without a core: each ends the run through the
// common ending instead, so that the terminal is given back, with 128 plus its number.
constexpr int kStopSignals[] = {
    SIGHUP,    SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
    SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// The faults of the program itself: the terminal is put back at once, then the signal takes its
// course (a core where the system keeps one).
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kSuspendSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// Only async-signal-safe calls: write, tcsetattr, signal, raise.
void OnCrash(int signal) {
  if (gTtyFd >= 0) {
    // A sequence cut off in the middle by the crash would swallow the first bytes of the restore.
    [[maybe_unused]] ssize_t cancelled = write(gTtyFd, kCancelSequence, 1);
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
  for (int signal : kStopSignals) Install(signal, OnStopSignal, 0);
  // The real-time signals end a process by default as well.
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) Install(signal, OnStopSignal, 0);
  // Not restarted: a read or a mode change of a process in the background fails at once, where
  // restarting it would raise the signal again and again; the stop then comes at the next wait.
  for (int signal : kSuspendSignals) Install(signal, OnSuspend, 0);
  Install(SIGCONT, OnContinue, SA_RESTART);
  Install(SIGWINCH, OnResize, SA_RESTART);
  stack_t crashStack{};
  crashStack.ss_sp = gCrashStack;
  crashStack.ss_size = sizeof gCrashStack;
  int onStack = sigaltstack(&crashStack, nullptr) == 0 ? SA_ONSTACK : 0;
  for (int signal : kCrashSignals) Install(signal, OnCrash, SA_RESETHAND | onStack);
  // A closed pipe on standard output and a file size limit come back as failed writes.
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  return true;
}

int TakeSuspendSignal() {
  int signal = gSuspendSignal;
  gSuspendSignal = 0;
  return signal;
}

bool TakeContinued() {
  if (gContinued == 0) return false;
  gContinued = 0;
  return true;
}

void StopProcess(int) {
  // SIGSTOP, not the stop signal itself: the kernel drops a stop signal's default action for a
  // process group without a parent in the session (a program started straight in a terminal
  // window, or by a test), and the user would be left with a program that does not stop.
  raise(SIGSTOP);
}

void HoldTerminalStops(bool hold) {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTTOU);
  sigprocmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &stops, nullptr);
}

void SetCrashRestoreText(const char* text) {
  // Only the text and its end are written: the untouched rest of the buffer costs no memory.
  std::size_t length = strnlen(text, sizeof gCrashText - 1);
  std::memcpy(gCrashText, text, length);
  gCrashText[length] = '\0';
}

int SignalWakeFd() {
  return gWakePipe[0];
}

int PendingStopSignal() {
  // Drained only after a handler wrote to it: most looks at the signals find none, and cost no
  // call then. A byte written after the mark is cleared marks it again.
  if (gWakePipe[0] >= 0 && gWakeWritten != 0) {
    gWakeWritten = 0;
    char drain[64];
    while (read(gWakePipe[0], drain, sizeof drain) > 0) {
    }
  }
  return gStopSignal;
}

void EndBySignal(int signal) {
#ifdef __linux__
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
  struct rlimit noCore = {0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  ::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
}

bool TakeResize() {
  if (gResized == 0) return false;
  gResized = 0;
  return true;
}
