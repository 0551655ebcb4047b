// What the terminal sends, taken in: its bytes through the key decoder, the keys to a queue and
// the answers to the start's questions to the records of the state the run found.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "console/keys.h"
#include "platform/terminal/terminal_session.h"

// Reads one byte of what the terminal has sent and gives it to the key decoder (a byte that was
// waiting when the keyboard was taken raw as it was typed): its keys to `queue`, their bytes to
// `keyBytes` unless it is null. False when the terminal has gone away.
bool TakeTerminalInput(TerminalSession& session, std::deque<Key>& queue,
                       std::deque<std::string>* keyBytes = nullptr);

// Gives bytes that the terminal sent to the key decoder: the keys go to the end of `queue` (a key
// the program does not know as well, for the key wait of a stop), and the bytes of each to the end
// of `keyBytes` unless it is null; an answer tells of the state the run found (`answers`) or of a
// keyboard protocol, which it then switches on.
void PushTerminalBytes(TerminalSession& session, std::string_view bytes, std::deque<Key>& queue,
                       std::deque<std::string>* keyBytes = nullptr);

// The wait for the rest of a key sequence is over: what is held back is taken as it stands, its
// keys going to `queue`.
void EndKeyWait(TerminalSession& session, std::deque<Key>& queue);

// Reads the answers to the start's questions, if they are still to come (`answersPending`): the
// terminal's input one byte at a time up to the answer to the status question, which comes last,
// so that no byte behind it is read; keys typed before or during the start go to `earlyKeys`. A
// terminal that does not answer costs a short wait, once; a stop signal ends the wait at once (it
// stays pending for the run to end by). The answers are awaited as late as they can be, before
// anything that depends on them: the first key read, a cursor shown, tab stops set, the terminal
// given back. The terminal has answered by then what it had before the run, whatever came after
// the questions.
void AwaitStartAnswers(TerminalSession& session);
