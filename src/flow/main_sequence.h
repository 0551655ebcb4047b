// The one routine a run consists of.
#pragma once

// Runs the program from start to end and returns the process's exit status.
int RunProgram();
