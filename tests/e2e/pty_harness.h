// Runs the real program in a pseudo-terminal and reads its screen back through a terminal
// emulator, cell by cell. Defined in pty_harness.cpp (the process and the terminal), with the
// waits in pty_harness_progress.cpp, the read-back in pty_harness_screen.cpp and the test's files
// in pty_harness_files.cpp.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;

struct ScreenCellView {
  std::string text;     // UTF-8 of the cell, " " when empty
  int foreground = -1;  // terminal palette index, -1 for the default colour
  int background = -1;
  bool blink = false;
};

struct RunOptions {
  std::string directory;  // where the program starts
  int rows = 25;
  int columns = 80;
  std::string term = "xterm";
  std::string locale = "C.UTF-8";
  std::string stdinFile;   // empty: the terminal; else redirected from this file
  std::string stdoutFile;  // empty: the terminal; else redirected to this file
  // What the terminal received before the program started (a state another program left).
  std::string terminalStateBefore;
  long fileSizeLimit = -1;    // bytes, as ulimit -f sets it; -1 for none
  bool coresAllowed = false;  // the core size limit raised to its hard limit (ulimit -c)
  // Limits of the program's process, as ulimit -v and -n set them; 0 leaves the test's own.
  std::size_t addressSpaceLimit = 0;  // bytes
  int fileLimit = 0;                  // descriptors
  bool stdoutPipe = false;  // standard output to a pipe whose read end is the run's `stdoutRead`
  std::vector<std::string> arguments;  // the command line behind the program's name
  std::string program;                 // what runs instead of the program (a shell), if set
  // Typed on the terminal before the program starts, and taken in by the terminal's line
  // settings then: the shell's usual line mode, or byte by byte (stty -icanon) when not
  // `canonical`.
  std::string typedBefore;
  bool canonical = true;
  bool silentTerminal = false;  // the terminal answers none of the program's questions
  // The terminal's output is full when the program starts: its first write waits until the test
  // reads (Pump and the waits do).
  bool outputFull = false;
};

struct TerminalRun {
  pid_t pid = -1;
  int master = -1;
  VTerm* vterm = nullptr;
  VTermScreen* screen = nullptr;
  std::string output;  // every byte the program sent to the terminal
  bool exited = false;
  int status = -1;  // exit status, or 128 + signal when killed
  int signal = 0;   // the signal that ended it (WIFSIGNALED), 0 when it exited
  bool coreDumped = false;
  // The process whose reads tell that it waits for a key: the run's own, or the program started
  // by the shell that `RunOptions::program` named.
  pid_t watched = -1;
  int scrolls = 0;  // rectangle moves the terminal was asked for
  bool cursorVisible = true;
  int cursorShape = 0;  // 0: never set; else the emulator's shape number
  bool altScreen = false;
  bool reverseScreen = false;
  struct termios modesBefore {};
  int stdoutRead = -1;  // with RunOptions::stdoutPipe, non-blocking
  // Keys were sent that the program has not been seen to read yet; and the bytes it had read by
  // then.
  bool keysInFlight = false;
  long long readBefore = 0;
  bool silent = false;  // RunOptions::silentTerminal
};

// Starts the program; the returned run must be finished with StopRun.
TerminalRun* StartRun(const RunOptions& options);
void StopRun(TerminalRun* run);

// A run that is stopped (killed if still running) when it goes out of scope.
struct ProgramRun {
  explicit ProgramRun(const RunOptions& options) : run(StartRun(options)) {}
  ~ProgramRun() { StopRun(run); }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;
  TerminalRun& operator*() { return *run; }
  TerminalRun* operator->() { return run; }
  TerminalRun* run;
};

// Feeds what the program wrote so far into the emulator, waiting up to `ms` for more.
void Pump(TerminalRun& run, int ms);
// Sends bytes as typed on the terminal's keyboard.
void SendKeys(TerminalRun& run, const std::string& bytes);
// True when the program waits for input without a time limit (a key, at a prompt, a page wait or
// the key wait), having taken up the keys sent to it, and everything it wrote has been fed into
// the emulator: the frame on the screen is complete. Looks once, without waiting.
bool WaitsForKey(TerminalRun& run);
// What a wait gives up on: a program that has stalled, that is `ms` have passed in which it has
// read and written no byte, used no processor time and not been ready to run. A program that gets
// on, however slowly on a loaded machine, is waited for (the test's own time limit stops one that
// runs on forever). WatchProgress starts a watch; Stalled looks once and is true when the program
// has stalled (the moment it got on last is kept in the watch).
struct ProgressWatch {
  int ms = 5000;
  long long since = -1;  // when the program was last seen to get on
  long long read = -1, written = -1, processor = -1;
};
ProgressWatch WatchProgress(TerminalRun& run, int ms = 5000);
bool Stalled(TerminalRun& run, ProgressWatch& watch);

// The waits: each pumps until what it waits for has come, and gives up when the program stalls
// for `ms` (ProgressWatch).
// Until the program waits for a key (WaitsForKey) or has ended; true when it waits.
bool WaitForKeyRead(TerminalRun& run, int ms = 5000);
// Until `row` (1-based) starts with `text` at `column` with the frame complete: the program waits
// for a key or has ended.
bool WaitForText(TerminalRun& run, int row, int column, const std::string& text, int ms = 5000);
// Until the program ends; then `status` holds its exit status.
bool WaitForExit(TerminalRun& run, int ms = 5000);
// Until the program is stopped (by SIGTSTP or the like).
bool WaitForStop(TerminalRun& run, int ms = 5000);

// Changes the terminal's size, as a user dragging the window would.
void ResizeTerminal(TerminalRun& run, int rows, int columns);

std::string RowText(TerminalRun& run, int row);  // the 80 cells of a row, trailing blanks kept
std::vector<std::string> ScreenRows(TerminalRun& run);  // all rows
ScreenCellView CellAt(TerminalRun& run, int row, int column);
void CursorAt(TerminalRun& run, int& row, int& column);  // 1-based
// The terminal's tab stops, as the emulator has them now: the columns that Tabs from column 1
// take the cursor to in turn, up to the last column (where a Tab stops, stop or not).
std::vector<int> TabColumns(TerminalRun& run);
struct termios CurrentModes(TerminalRun& run);
// The bytes typed or answered on the terminal that nothing has read yet: what a shell would read
// after the run.
int UnreadTerminalInput(TerminalRun& run);
// Those bytes themselves, read from the terminal once the run is over.
std::string UnreadTerminalBytes(TerminalRun& run);
// Expects the terminal as the program found it: the same termios modes, the cursor shown, the
// normal screen.
void ExpectModesGivenBack(TerminalRun& run);

// One entry record of a directory file, as a test writes it.
struct MasterEntry {
  int fileNumber = 1;
  int fieldCount = 7;
  std::string name;    // padded with blanks to 16 bytes
  std::string ticker;  // padded with blanks to 16 bytes
  float startDate = 850102;
  float endDate = 1001229;
};
// The bytes of a directory file: the header with `count`, then the entries.
std::string MasterFile(int count, const std::vector<MasterEntry>& entries);

// A fresh empty directory under the test temp folder.
std::string MakeTempDirectory();
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
// The text of /proc/<pid>/<name>, "" once the process has gone (also while it is being read,
// where a stream would throw).
std::string ProcessFileText(pid_t pid, const char* name);
