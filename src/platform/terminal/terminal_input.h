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

// At the end: the keys typed before or during the start that the run has not taken go back to the
// terminal's input, in order before whatever is still unread there, as the line settings the run
// found would have left them; where the system lets a program do so (TIOCSTI), else they are lost.
void GiveBackEarlyKeys(TerminalSession& session);
