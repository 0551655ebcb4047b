// The common ending of every run: the report, the closing of the channels, the key wait, the
// terminal given back, and the exit status.
#pragma once

#include <chrono>

#include "console/keys.h"
#include "console/text_screen.h"
#include "errors/error_stop.h"

// How the process ends once the run has: with the exit status `status`, or, when `signal` is not
// 0, by that signal, as a shell expects of a program that a signal stopped (a loop then stops
// too). `status` is then what a shell shows for the signal, 128 plus its number.
struct ProcessEnd {
  int status = 0;
  int signal = 0;
};

// Runs the ending for `stop` on the run's screen and keyboard and tells how the process ends: with
// 0 for the normal end (also when redirected input runs out), with the error number after an
// error stop, by SIGINT after a break stop, by the signal after a stop signal from outside (SIGPIPE
// for a closed pipe on standard output). After an error stop at the console it waits for a key,
// dropping what is typed within `keyWaitPause` of the report. Gives the terminal back last.
ProcessEnd FinishRun(const RunStop& stop, TextScreen& screen, Keyboard& keyboard,
                     std::chrono::milliseconds keyWaitPause);

// The report line of error `number` raised at `address`, as it goes to the console.
std::string ErrorReportText(int number, std::uint32_t address);
