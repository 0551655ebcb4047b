#include "errors/run_end.h"

#include <chrono>
#include <csignal>
#include <thread>

#include "console/console_terminal.h"
#include "console/keyboard.h"
#include "console/text_screen.h"
#include "errors/message_table.h"
#include "files/channels.h"

namespace {

// Closes every open channel; a failure while closing one is reported and the rest are closed.
void CloseOpenChannels(TextScreen& screen, Keyboard& keyboard) {
  while (AnyChannelOpen()) {
    try {
      ShowScreenBeforeFiles(screen, keyboard);
      CloseAllChannels();
      return;
    } catch (const RunStop& failure) {
      WriteReport(screen, keyboard, ErrorReportText(failure.stopCode, failure.address));
    }
  }
}

// The pause before the discard lets a key still bouncing from before the message go with the
// type-ahead instead of ending the wait.
void KeyWait(TextScreen& screen, Keyboard& keyboard, std::chrono::milliseconds pause) {
  WriteConsoleText(screen, "\r\n" + *LookupMessage(kHitAnyKeyId));
  ShowScreen(screen, keyboard);
  if (pause.count() > 0) std::this_thread::sleep_for(pause);
  DiscardTypeAhead(screen, keyboard);
  TakeKey(screen, keyboard);
  WriteConsoleText(screen, "\r\n");
}

ProcessEnd EndOf(const RunStop& stop) {
  // The break key stops the run as an interrupt from the terminal stops other programs.
  int signal = stop.signal != 0 ? stop.signal : stop.stopCode == kBreakStopCode ? SIGINT : 0;
  if (signal != 0) return {128 + signal, signal};
  return {stop.stopCode, 0};
}

}  // namespace

std::string ErrorReportText(int number, std::uint32_t address) {
  return "\r\n" + ErrorMessage(number) + *LookupMessage(kInId) + *LookupMessage(kModuleId) +
         kModuleName + *LookupMessage(kAtAddressId) + FormatAddress(address) + "\r\n";
}

ProcessEnd FinishRun(const RunStop& stop, TextScreen& screen, Keyboard& keyboard,
                     std::chrono::milliseconds keyWaitPause) {
  RunStop ending = stop;
  bool failed = stop.signal == 0 && stop.stopCode != kNormalEndCode;
  try {
    if (failed && stop.stopCode == kBreakStopCode) {
      DiscardTypeAhead(screen, keyboard);
      WriteConsoleText(screen, *LookupMessage(kBreakId));
    } else if (failed) {
      WriteReport(screen, keyboard, ErrorReportText(stop.stopCode, stop.address));
    }
    CloseOpenChannels(screen, keyboard);
    // The wait is for a user at the console who would otherwise not see the report.
    bool atConsole = keyboard.source == KeySource::Terminal && !screen.outputRedirected;
    if (failed && atConsole) KeyWait(screen, keyboard, keyWaitPause);
  } catch (const RunStop& signalled) {
    // A stop signal while the ending waits for its key ends the wait.
    CloseOpenChannels(screen, keyboard);
    if (signalled.signal != 0) ending = signalled;
  }
  EndConsole(screen, keyboard);
  return EndOf(ending);
}
