#include "console/keyboard.h"

#include "errors/error_stop.h"
#include "platform/terminal_draw.h"
#include "platform/terminal_input.h"
#include "platform/terminal_start.h"

bool KeyWaiting(Keyboard& keyboard) {
  if (keyboard.queue.empty()) PollKeys(keyboard, false);
  return !keyboard.queue.empty();
}

std::optional<Key> TakeKey(Keyboard& keyboard) {
  while (keyboard.queue.empty()) {
    if (keyboard.inputEnded || keyboard.source == KeySource::None) return std::nullopt;
    PollKeys(keyboard, true);
  }
  Key key = keyboard.queue.front();
  keyboard.queue.pop_front();
  return key;
}

void DiscardTypeAhead(Keyboard& keyboard) {
  keyboard.queue.clear();
  // Redirected input holds no keys typed ahead, only the keys still to come: what the run has
  // not read stays there for the next reader.
  if (keyboard.source != KeySource::Terminal) return;
  do {
    keyboard.queue.clear();
    PollKeys(keyboard, false);
  } while (!keyboard.queue.empty());
}

std::string ReadKey() {
  PresentScreen();
  std::optional<Key> key = TakeKey(RunKeyboard());
  if (!key) EndRun();
  return std::string(1, static_cast<char>(key->name == KeyName::Char ? key->code : 0));
}
