// The key source of a run: what the terminal or redirected standard input has sent, put into the
// type-ahead queue as keys; and the terminal's answers to the start's questions.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "console/keys.h"
#include "console/screen_record.h"
#include "platform/terminal/terminal_present.h"
#include "platform/terminal/terminal_session.h"

// How long bytes that may begin a longer key (an Escape above all) wait for the rest of it before
// they are taken as they stand: a lone Escape as the Escape key.
inline constexpr int kKeySequenceWaitMs = 50;

// Takes in what the keyboard's source has ready; when `wait`, first presents `screen` (the model
// the keys are typed into) and waits until something comes; a resize meanwhile draws it again. A
// lone Escape on the terminal becomes a key once the short wait for the rest of a key sequence is
// over. Redirected input that is used up sets `inputEnded`. Gives the stop of a stop signal that
// arrives while waiting, SIGHUP's for a terminal that has gone away, and the stop of a
// presentation.
SessionStop PollKeys(TerminalSession& session, TextScreen& screen, Keyboard& keyboard, bool wait);

// Waits `timeoutMs` while the run waits for the host, and takes in what the terminal sends
// meanwhile (redirected input is left for the key waits); a key does not end the wait early.
// Gives the stop of a stop signal that arrives, SIGHUP's for a terminal that has gone away; on a
// job-control signal the run is stopped and continued, and `screen` drawn again.
SessionStop PollKeysFor(TerminalSession& session, TextScreen& screen, Keyboard& keyboard,
                        int timeoutMs);

// At the end of a run: redirected input from a file that can be positioned is put back to the
// first byte that the run has not taken.
void ReturnUntakenInput(Keyboard& keyboard);

// Reads the answers to the start's questions: the terminal's input one byte at a time up to the
// answer to the status question, which comes last, so that no byte behind it is read; keys typed
// before or during the start go to `earlyKeys`. A terminal that does not answer costs a short
// wait, once; a stop signal ends the wait at once (it stays pending for the run to end by).
void TakeStartAnswers(TerminalSession& session);

// Gives bytes that the terminal sent to the key decoder: the keys go to the end of `queue` (a key
// the program does not know as well, for the key wait of a stop), and the bytes of each to the end
// of `keyBytes` unless it is null; an answer tells of the state the run found (`answers`) or of a
// keyboard protocol, which it then switches on.
void PushTerminalBytes(TerminalSession& session, std::string_view bytes, std::deque<Key>& queue,
                       std::deque<std::string>* keyBytes = nullptr);

// At the end: the keys typed before or during the start that the run has not taken go back to the
// terminal's input, in order before whatever is still unread there, as the line settings the run
// found would have left them; where the system lets a program do so (TIOCSTI), else they are lost.
void GiveBackEarlyKeys(TerminalSession& session);

// The wait for the rest of a key sequence is over: what is held back is taken as it stands, its
// keys going to `queue`.
void EndKeyWait(TerminalSession& session, std::deque<Key>& queue);
