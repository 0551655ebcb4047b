// What the harness's own files share among themselves: the clock, the reaping of the program, the
// taking in of what it wrote, and its read count.
#pragma once

#include <sys/types.h>

#include "e2e/pty_harness.h"

long long NowMs();
// Reaps the program when it has ended (waitpid with `options`), filling in how it ended.
void ReapIfDone(TerminalRun& run, int options);
// Takes in what the program has written, without waiting; true when there was something.
bool TakeOutput(TerminalRun& run);
// The bytes the process has read so far from any descriptor; -1 once it has gone.
long long BytesRead(pid_t pid);
