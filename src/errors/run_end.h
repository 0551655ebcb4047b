// The common ending of every run: the report, the closing of the channels, the key wait, the
// terminal given back, and the exit status.
#pragma once

#include "errors/error_stop.h"

// Runs the ending for `stop` and returns the process's exit status: 0 for the normal end (also
// when redirected input runs out), the error number after an error stop, 130 after a break stop,
// 128 plus the signal's number after a stop signal from outside.
int FinishRun(const RunStop& stop);

// The report line of error `number` raised at `address`, as it goes to the console.
std::string ErrorReportText(int number, std::uint32_t address);
