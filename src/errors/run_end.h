// The common ending of every run: the report, the closing of the channels, the key wait, the
// terminal given back, and the exit status.
#pragma once

#include <chrono>

#include "console/keys.h"
#include "console/text_screen.h"
#include "errors/error_stop.h"

// Runs the ending for `stop` on the run's screen and keyboard and returns the process's exit
// status: 0 for the normal end (also when redirected input runs out), the error number after an
// error stop, 130 after a break stop, 128 plus the signal's number after a stop signal from
// outside. After an error stop at the console it waits for a key, dropping what is typed within
// `keyWaitPause` of the report. Gives the terminal back last.
int FinishRun(const RunStop& stop, TextScreen& screen, Keyboard& keyboard,
              std::chrono::milliseconds keyWaitPause);

// The report line of error `number` raised at `address`, as it goes to the console.
std::string ErrorReportText(int number, std::uint32_t address);
