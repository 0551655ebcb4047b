/*
 * Builds the questions that probe for keyboard protocols, then matches an answer against the table
 * in order and returns the bytes that switch the protocol on. A non-empty giveBack marks one as
 * already on.
 */
#include "platform/terminal/keyboard_protocols.h"

#include <cstring>

std::string KeyboardProtocolQuestions(const char* term) {
  std::string questions = kKeyboardProtocols[0].question;
  if (term != nullptr && std::strncmp(term, "xterm", 5) == 0) {
    questions += kKeyboardProtocols[1].question;
  }
  return questions;
}

std::string SwitchOnKeyboardProtocol(std::string_view answer, std::string& giveBack) {
  // One protocol is enough; a terminal that has both keeps the first one switched on.
  if (!giveBack.empty() || answer.empty()) return "";
  for (const KeyboardProtocol& protocol : kKeyboardProtocols) {
    std::string_view start = protocol.answerStart;
    if (answer.substr(0, start.size()) != start || answer.back() != protocol.answerFinal) continue;
    // Without a fixed off sequence, the terminal's own answer is kept as the bytes to give back.
    giveBack = protocol.off != nullptr ? std::string(protocol.off) : std::string(answer);
    return protocol.on;
  }
  return "";
}
