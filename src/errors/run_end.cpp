#include "errors/run_end.h"

#include <chrono>
#include <thread>

#include "console/keyboard.h"
#include "console/text_screen.h"
#include "errors/message_table.h"
#include "files/channels.h"
#include "platform/terminal_draw.h"
#include "platform/terminal_start.h"

namespace {

// The pause before the key wait's discard, so that a key still bouncing from before the message
// does not end the wait.
constexpr std::chrono::milliseconds kKeyWaitPause{50};

constexpr int kHighestChannel = 255;

// A report goes to the console, or to standard error once standard output cannot take it.
void WriteReport(TextScreen& screen, const std::string& text) {
  if (StandardOutputFailed()) {
    WriteErrorOutput(text);
  } else {
    WriteConsoleText(screen, text);
  }
}

// Closes every open channel; a failure while closing one is reported and the rest are closed.
void CloseOpenChannels(TextScreen& screen) {
  for (int number = 1; number <= kHighestChannel; ++number) {
    if (!IsChannelOpen(number)) continue;
    try {
      CloseChannel(number);
    } catch (const RunStop& failure) {
      WriteReport(screen, ErrorReportText(failure.stopCode, failure.address));
    }
  }
}

void KeyWait(TextScreen& screen, Keyboard& keyboard) {
  WriteConsoleText(screen, "\r\n" + *LookupMessage(kHitAnyKeyId));
  PresentScreen();
  std::this_thread::sleep_for(kKeyWaitPause);
  DiscardTypeAhead(keyboard);
  TakeKey(keyboard);
  WriteConsoleText(screen, "\r\n");
}

int ExitStatus(const RunStop& stop) {
  if (stop.signal != 0) return 128 + stop.signal;
  if (stop.stopCode == kBreakStopCode) return 130;
  return stop.stopCode;
}

}  // namespace

std::string ErrorReportText(int number, std::uint32_t address) {
  return "\r\n" + ErrorMessage(number) + *LookupMessage(kInId) + *LookupMessage(kModuleId) +
         kModuleName + *LookupMessage(kAtAddressId) + FormatAddress(address) + "\r\n";
}

int FinishRun(const RunStop& stop) {
  RunStop ending = stop;
  TextScreen& screen = RunScreen();
  Keyboard& keyboard = RunKeyboard();
  bool failed = stop.signal == 0 && stop.stopCode != kNormalEndCode;
  try {
    if (failed && stop.stopCode == kBreakStopCode) {
      DiscardTypeAhead(keyboard);
      WriteConsoleText(screen, *LookupMessage(kBreakId));
    } else if (failed) {
      WriteReport(screen, ErrorReportText(stop.stopCode, stop.address));
    }
    CloseOpenChannels(screen);
    if (failed && InputIsConsole() && OutputIsConsole()) KeyWait(screen, keyboard);
  } catch (const RunStop& signalled) {
    // A stop signal while the ending waits for its key ends the wait.
    CloseOpenChannels(screen);
    if (signalled.signal != 0) ending = signalled;
  }
  screen.keyLabelRow = false;
  EndConsole();
  return ExitStatus(ending);
}
