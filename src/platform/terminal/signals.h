// The signals a run reacts to. Handlers only note what arrived (and wake a waiting key read
// through a pipe), except for a crash, where the terminal is put back with async-signal-safe
// calls before the signal takes its course.
#pragma once

// Installs the handlers. `crashRestore` is written to `ttyFd` and `savedModes` (a termios) put
// back on a crash; ttyFd may be -1. False, with no handler installed, when the pipe through which
// a signal wakes a waiting key read cannot be had (no file descriptor left): a run without it
// would not notice a stop signal while it waits.
bool InstallSignalHandlers(int ttyFd, const void* savedModes);

// Updates the bytes a crash writes to the terminal (at most 16383 bytes). The signal layer keeps
// them, with the terminal's descriptor and saved modes, in static storage of its own: a crash
// handler can reach no record, and may only make async-signal-safe calls. Nothing else of the run
// is kept outside the records that main.cpp hands down.
void SetCrashRestoreText(const char* text);

// The read end of the pipe that a signal writes a byte into, for poll; drained by TakeSignal.
int SignalWakeFd();

// The stop signal that has arrived (SIGTERM, SIGHUP, SIGINT, SIGQUIT and every other whose
// default would end the process), or 0.
int PendingStopSignal();

// The job-control stop (SIGTSTP, SIGTTIN or SIGTTOU) that has arrived, or 0; once.
int TakeSuspendSignal();

// True once after the process has been continued (SIGCONT).
bool TakeContinued();

// Stops the process, as `signal` asked; returns when it is continued.
void StopProcess(int signal);

// While held, writes and mode changes of a process in the background reach the terminal instead
// of stopping the process (SIGTTOU blocked).
void HoldTerminalStops(bool hold);

// True once after the terminal has changed its size.
bool TakeResize();

// Ends the process by `signal`, once the run's ending has given the terminal back and closed the
// files: the signal's own action is put back, it is unblocked and raised, so that the parent sees
// the process stopped by it. No core is written (the program's state at that point tells
// nothing of why the signal came). Returns only where the signal does not end the process.
void EndBySignal(int signal);
