// The one way a run fails or ends. Every failing operation calls RaiseError where it fails; the
// call unwinds to the program's entry, where the common ending (run_end.h) takes over. Nothing in
// between catches a RunStop.
#pragma once

#include <cstdint>
#include <string>
#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>

// Where a call was made in the source.
using CallSite = std::source_location;
#else
// A standard library without std::source_location (libstdc++ 12 under clang 14, which the fuzz
// build uses): the compiler's builtins give the same file, line and column.
struct CallSite {
  static constexpr CallSite current(const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE(),
                                    unsigned column = __builtin_COLUMN()) noexcept {
    return {file, line, column};
  }
  constexpr const char* file_name() const noexcept { return file; }
  constexpr unsigned line() const noexcept { return lineNumber; }
  constexpr unsigned column() const noexcept { return columnNumber; }

  const char* file;
  unsigned lineNumber;
  unsigned columnNumber;
};
#endif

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
[[noreturn]] void RaiseError(int number, CallSite site = CallSite::current());

// Ends the run with "*Break*" (Ctrl-C or Ctrl-Break while a line is typed). Never returns.
[[noreturn]] void BreakStop();

// Ends the run normally: channels closed, no key wait, status 0. Never returns.
[[noreturn]] void EndRun();

// Ends the run because `signal` arrived from outside. Never returns.
[[noreturn]] void SignalStop(int signal);

// A number fixed for each call site of the same build: distinct sites give distinct numbers.
std::uint32_t CallSiteAddress(const CallSite& site);

// The address as the report shows it: four upper-case hex digits, a colon, four more.
std::string FormatAddress(std::uint32_t address);
