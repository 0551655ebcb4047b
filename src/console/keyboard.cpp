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
  PollKeys(keyboard, false);
  keyboard.queue.clear();
}

std::string ReadKey() {
  PresentScreen();
  std::optional<Key> key;
  do {
    key = TakeKey(RunKeyboard());
    if (!key) EndRun();
  } while (key->name == KeyName::Unknown);  // a key the program does not know is dropped here
  return std::string(1, static_cast<char>(key->name == KeyName::Char ? key->code : 0));
}
