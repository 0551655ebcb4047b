// What the terminal sends, taken in: its bytes through the key decoder, the keys to a queue and
// the answers to the records of the state the run found.
#include "platform/terminal/terminal_received.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/drawing/terminal_output.h"
#include "platform/terminal/keyboard_protocols.h"
#include "platform/terminal/line_settings.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_answers.h"
#include "platform/terminal/terminal_handover.h"

namespace {

// How long the start's questions may take to be answered. Only a terminal that does not answer
// the status question makes the run wait that long, once.
constexpr int kAnswerWaitMs = 500;

// Where an answer tells of a keyboard protocol, switches that protocol on; an answer to the
// start's questions goes to the record of the state to give back. Keys go to `queue`.
void Deliver(TerminalSession& session, std::vector<TerminalInput>& inputs, std::deque<Key>& queue,
             std::deque<std::string>* keyBytes) {
  for (TerminalInput& input : inputs) {
    if (input.kind == InputKind::Key) {
      queue.push_back(input.key);
      if (keyBytes != nullptr) keyBytes->push_back(input.bytes);
    }
    if (input.kind != InputKind::Answer) continue;
    TakeStateAnswer(input.bytes, session.answers);
    std::string on = SwitchOnKeyboardProtocol(input.bytes, session.keyboardGiveBack);
    if (!on.empty() && session.drawing.active) {
      Emit(session.drawing, on);
      SendDrawing(session.drawing);
      session.keys.unambiguous = true;
      session.keyboardSwitchOn = on;
    }
    UpdateCrashRestore(session);
  }
}

}  // namespace

// Reads one byte of what the terminal has sent and gives it to the key decoder (a byte that was
// waiting when the keyboard was taken raw as it was typed). False when the terminal has gone away.
bool TakeTerminalInput(TerminalSession& session, std::deque<Key>& queue,
                       std::deque<std::string>* keyBytes) {
  char byte = 0;
  ssize_t count = read(session.ttyFd, &byte, 1);
  if (count < 0) return errno == EINTR || errno == EAGAIN;
  if (count == 0) return false;
  std::string typed(1, byte);
  if (session.earlyBytes > 0) {
    --session.earlyBytes;
    typed = TypedBytes(typed, session.earlyInputFlags);
  }
  PushTerminalBytes(session, typed, queue, keyBytes);
  return true;
}

void PushTerminalBytes(TerminalSession& session, std::string_view bytes, std::deque<Key>& queue,
                       std::deque<std::string>* keyBytes) {
  std::vector<TerminalInput> inputs;
  DecodeKeys(session.keys, bytes, inputs);
  Deliver(session, inputs, queue, keyBytes);
}

void EndKeyWait(TerminalSession& session, std::deque<Key>& queue) {
  std::vector<TerminalInput> inputs;
  EndEscapeWait(session.keys, inputs);
  Deliver(session, inputs, queue, nullptr);
}

void AwaitStartAnswers(TerminalSession& session) {
  if (!session.answersPending) return;
  session.answersPending = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
  while (!session.answers.statusAnswered) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    struct pollfd fds[2] = {{session.ttyFd, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
    int ready = poll(fds, fds[1].fd >= 0 ? 2 : 1, static_cast<int>(left.count()));
    // A stop signal ends the wait at once; any other signal (a resize) lets it go on.
    if (PendingStopSignal() != 0) break;
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) break;
    if ((fds[0].revents & POLLIN) == 0) continue;
    // The answers go to their records, keys typed meanwhile to `earlyKeys`; the bytes of a key
    // begun stay with the decoder for the first key wait.
    if (!TakeTerminalInput(session, session.earlyKeys, &session.earlyKeyBytes)) break;
  }
  session.answers.cursorStyle =
      CursorStyleToGiveBack(session.answers.cursorStyle, std::getenv("TERM"));
  session.drawing.setsCursorStyle = CursorStyleCanChange(session.answers, session.terminfo);
  UpdateCrashRestore(session);
}
