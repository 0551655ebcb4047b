// The one way a run fails or ends. Every failing operation calls RaiseError where it fails; the
// call unwinds to the program's entry, where the common ending (run_end.h) takes over. Nothing in
// between catches a RunStop.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

// Stop codes: 0 the normal end, 1 to 255 an error number, 0x800D a break stop.
inline constexpr std::uint16_t kNormalEndCode = 0;
inline constexpr std::uint16_t kBreakStopCode = 0x800D;

// What is thrown when a run begins to end. `signal` is set instead of a stop code when a signal
// from outside (SIGTERM, SIGHUP, SIGINT) ends the run.
struct RunStop {
  std::uint16_t stopCode = kNormalEndCode;
  std::uint32_t address = 0;  // the RaiseError call site, for the report
  int signal = 0;
};

// Ends the run with error `number` (1 to 255). Never returns.
[[noreturn]] void RaiseError(int number,
                             std::source_location site = std::source_location::current());

// Ends the run with "*Break*" (Ctrl-C or Ctrl-Break while a line is typed). Never returns.
[[noreturn]] void BreakStop();

// Ends the run normally: channels closed, no key wait, status 0. Never returns.
[[noreturn]] void EndRun();

// Ends the run because `signal` arrived from outside. Never returns.
[[noreturn]] void SignalStop(int signal);

// A number fixed for each call site of the same build: distinct sites give distinct numbers.
std::uint32_t CallSiteAddress(const std::source_location& site);

// The address as the report shows it: four upper-case hex digits, a colon, four more.
std::string FormatAddress(std::uint32_t address);
