// The terminal's key decoding on arbitrary input bytes. Input: one byte whose lowest bit says
// whether the terminal speaks UTF-8 and whose other bits give the size of the pieces in which
// the bytes come (0: all at once), then the bytes the terminal sends. They go the terminal input's
// way: through its sequence guard and the terminal library's decoder to its key handler. Nothing
// may crash; every key event must come out as the key that TranslateTerminalKey gives for it, in
// order, or be dropped; and every key that reaches the queue must be one the program can take.
#include <termkey.h>
#include <tickit.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_state.h"

// The decoder waits this long for the rest of a key sequence before it takes what has come as it
// stands. Here the wait is over at once, so that a lone Escape comes out without a pause; the
// terminal library asks for the time through this call, which this definition takes over.
extern "C" int termkey_get_waittime(TermKey*) {
  return 0;
}

namespace {

struct KeyEvent {
  bool isText;
  std::string name;
};

std::vector<KeyEvent> gEvents;
std::size_t gMouseEvents = 0;

// Bound in front of the terminal input's handler, and passing every event on to it.
int RecordKeyEvent(TickitTerm*, TickitEventFlags, void* info, void*) {
  auto* event = static_cast<TickitKeyEventInfo*>(info);
  gEvents.push_back({event->type == TICKIT_KEYEV_TEXT, event->str});
  return 0;
}

int CountMouseEvent(TickitTerm*, TickitEventFlags, void*, void*) {
  ++gMouseEvents;
  return 1;
}

void DiscardOutput(TickitTerm*, const char*, std::size_t, void*) {}

// A terminal of the kind the start opens, with no descriptors: the bytes are pushed in. One
// serves every input (building one costs far more than decoding); Decode leaves it empty.
TickitTerm* BuildTerminal() {
  struct TickitTermBuilder builder;
  std::memset(&builder, 0, sizeof builder);
  builder.termtype = "xterm";
  builder.open = TickitTermBuilder::TICKIT_NO_OPEN;
  builder.output_func = DiscardOutput;
  TickitTerm* term = tickit_term_build(&builder);
  FUZZ_REQUIRE(term != nullptr);
  tickit_term_bind_event(term, TICKIT_TERM_ON_KEY, TickitBindFlags(0), RecordKeyEvent, nullptr);
  tickit_term_bind_event(term, TICKIT_TERM_ON_KEY, TickitBindFlags(0), OnTerminalKey, nullptr);
  tickit_term_bind_event(term, TICKIT_TERM_ON_MOUSE, TickitBindFlags(0), CountMouseEvent, nullptr);
  return term;
}

// Gives the bytes to the terminal's key input in pieces of `piece` bytes (all at once for 0),
// each piece coming after the wait for the rest of a sequence is over, as when a terminal sends
// slowly. At the end the wait is ended until nothing more comes out.
void Decode(TerminalState& terminal, const std::string& bytes, std::size_t piece,
            std::deque<Key>& queue) {
  if (piece == 0) piece = bytes.size();
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    if (at > 0) CheckKeyWait(terminal, queue);
    PushTerminalBytes(terminal, std::string_view(bytes).substr(at, piece), queue);
  }
  int quietRounds = 0;
  for (std::size_t round = 0; round <= bytes.size() && quietRounds < 2; ++round) {
    std::size_t before = gEvents.size() + gMouseEvents;
    CheckKeyWait(terminal, queue);
    PushTerminalBytes(terminal, "", queue);  // decodes what a forced key left behind
    quietRounds = gEvents.size() + gMouseEvents == before ? quietRounds + 1 : 0;
  }
}

// Characters that a named key (not a typed character) may give.
constexpr std::string_view kKeypadCharacters = "0123456789+-*/,.=";

void CheckKey(const KeyEvent& event, const Key& key) {
  FUZZ_REQUIRE(key.name <= KeyName::AltKey);
  if (key.name != KeyName::Char) {
    FUZZ_REQUIRE(!event.isText && key.code == 0);
    return;
  }
  bool control = key.code < 32 || key.code == 127;
  if (event.isText) {
    FUZZ_REQUIRE(!control);  // a control character comes as a named key
  } else {
    FUZZ_REQUIRE(control ||
                 kKeypadCharacters.find(static_cast<char>(key.code)) != std::string_view::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TheTerminal().term = BuildTerminal();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  gEvents.clear();
  gMouseEvents = 0;
  Keyboard keyboard;
  TerminalState& terminal = TheTerminal();
  bool utf8 = data[0] & 1;
  tickit_term_set_utf8(terminal.term, utf8);
  terminal.keyScan = KeySequenceScan{};
  terminal.keyScan.utf8 = utf8;
  Decode(terminal, std::string(reinterpret_cast<const char*>(data + 1), size - 1), data[0] >> 1,
         keyboard.queue);

  std::size_t queued = 0;
  for (const KeyEvent& event : gEvents) {
    std::optional<Key> expected = TranslateTerminalKey(event.isText, event.name);
    if (!expected) continue;
    FUZZ_REQUIRE(queued < keyboard.queue.size());
    const Key& key = keyboard.queue[queued++];
    FUZZ_REQUIRE(key.name == expected->name && key.code == expected->code);
    CheckKey(event, key);
  }
  FUZZ_REQUIRE(queued == keyboard.queue.size());
  return 0;
}
