#include "console/keyboard.h"

#include "console/console_terminal.h"
#include "errors/error_stop.h"

bool KeyWaiting(TextScreen& screen, Keyboard& keyboard) {
  if (keyboard.queue.empty()) TakeInKeys(screen, keyboard, false);
  return !keyboard.queue.empty();
}

std::optional<Key> TakeKey(TextScreen& screen, Keyboard& keyboard) {
  while (keyboard.queue.empty()) {
    if (keyboard.inputEnded || keyboard.source == KeySource::None) return std::nullopt;
    TakeInKeys(screen, keyboard, true);
  }
  Key key = keyboard.queue.front();
  keyboard.queue.pop_front();
  return key;
}

void DiscardTypeAhead(TextScreen& screen, Keyboard& keyboard) {
  keyboard.queue.clear();
  // Redirected input holds no keys typed ahead, only the keys still to come: what the run has
  // not read stays there for the next reader.
  if (keyboard.source != KeySource::Terminal) return;
  do {
    keyboard.queue.clear();
    TakeInKeys(screen, keyboard, false);
  } while (!keyboard.queue.empty());
}

std::string ReadKey(TextScreen& screen, Keyboard& keyboard) {
  ShowScreen(screen, keyboard);
  std::optional<Key> key;
  do {
    key = TakeKey(screen, keyboard);
    if (!key) EndRun();
  } while (key->name == KeyName::Unknown);  // a key the program does not know is dropped here
  return std::string(1, static_cast<char>(key->name == KeyName::Char ? key->code : 0));
}
