/*
 * Joins the screen and the key queue to the terminal session that the keyboard holds. Showing,
 * pausing and polling pass the stop they get back to EndRunOn, so a signal or a failed write ends
 * the run here and callers have no result to check.
 */
#include "console/console_terminal.h"

#include <algorithm>
#include <cstddef>

#include "console/text_screen.h"
#include "errors/error_stop.h"
#include "files/channel_errors.h"
#include "platform/terminal/terminal_input.h"
#include "platform/terminal/terminal_present.h"
#include "platform/terminal/terminal_start.h"

namespace {

// The terminal's stop ends the run here: a signal's as that signal, a failed write to standard
// output with the error number of its condition.
void EndRunOn(const SessionStop& stop) {
  // The signal is tested first, so it decides how the run ends when a write has failed too.
  if (stop.signal != 0) SignalStop(stop.signal);
  if (stop.outputFailure != HostCondition::None) {
    RaiseError(TransferFailureError(stop.outputFailure));
  }
}

bool IsBreak(const Key& key) {
  return key.name == KeyName::CtrlBreak || (key.name == KeyName::Char && key.code == 3);
}

}  // namespace

void ShowScreen(TextScreen& screen, Keyboard& keyboard) {
  if (keyboard.session == nullptr) return;
  EndRunOn(PresentScreen(*keyboard.session, screen, Presenting::AtKeyWait));
}

void ShowScreenBeforeFiles(TextScreen& screen, Keyboard& keyboard) {
  if (keyboard.session == nullptr) return;
  EndRunOn(PresentScreen(*keyboard.session, screen, Presenting::BeforeHostCall));
}

void PauseForFiles(TextScreen& screen, Keyboard& keyboard, std::chrono::milliseconds pause) {
  if (keyboard.session == nullptr) return;
  EndRunOn(PresentScreen(*keyboard.session, screen, Presenting::AtKeyWait));
  // An index, since growth of the deque invalidates iterators. With 2 keys queued before the poll,
  // the search starts at index 2, and a break among those 2 stays queued.
  std::size_t before = keyboard.queue.size();
  EndRunOn(PollKeysFor(*keyboard.session, screen, keyboard, static_cast<int>(pause.count())));
  auto typed = keyboard.queue.begin() + static_cast<std::ptrdiff_t>(before);
  auto found = std::find_if(typed, keyboard.queue.end(), IsBreak);
  if (found == keyboard.queue.end()) return;
  // Only the break is taken out; keys typed around it keep their order.
  keyboard.queue.erase(found);
  BreakStop();
}

void TakeInKeys(TextScreen& screen, Keyboard& keyboard, bool wait) {
  if (keyboard.session == nullptr) {
    // TakeKey loops while the queue is empty and this flag is unset, so a waiting call without a
    // session would otherwise repeat forever.
    keyboard.inputEnded = true;  // no key will come
    return;
  }
  EndRunOn(PollKeys(*keyboard.session, screen, keyboard, wait));
}

void WriteReport(TextScreen& screen, Keyboard& keyboard, const std::string& text) {
  if (keyboard.session != nullptr && StandardOutputFailed(*keyboard.session)) {
    WriteErrorOutput(*keyboard.session, screen, text);
  } else {
    WriteConsoleText(screen, text);
  }
}

void EndConsole(TextScreen& screen, Keyboard& keyboard) {
  screen.keyLabelRow = false;
  ReturnUntakenInput(keyboard);
  if (keyboard.session != nullptr) EndTerminal(*keyboard.session, screen);
}
