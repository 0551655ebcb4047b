// The terminal session's record: the controlling terminal and its saved modes, what it answered
// of its state at the start, the keys typed before the first read, the keyboard protocol, where
// the end stands; and the drawing and the key decoder it drives. main.cpp creates it and hands it
// down with the screen model and the keyboard.
#pragma once

#include <termios.h>

#include <deque>
#include <string>

#include "console/keys.h"
#include "platform/drawing/terminal_drawing.h"
#include "platform/keys/key_decoder.h"
#include "platform/terminal/terminal_answers.h"

struct TerminalSession {
  int ttyFd = -1;  // the controlling terminal, -1 when there is none
  bool inputIsConsole = false;
  bool outputIsConsole = false;
  struct termios savedModes {};
  bool modesSaved = false;
  // What the terminal told of its state before the run, and what its terminfo entry tells of it.
  TerminalAnswers answers;
  bool answersPending = false;  // the start's questions are out, their answers not yet read
  TerminfoModes terminfo;
  // The bytes that were waiting when the keyboard was taken raw came in through the line
  // settings it had then (their input flags in `earlyInputFlags`): the first `earlyBytes` bytes
  // read are read back as they were typed.
  int earlyBytes = 0;
  tcflag_t earlyInputFlags = 0;
  // Keys typed before or during the start, decoded while the answers were read, with the bytes
  // each was typed as. They go to the keyboard's queue one at a time as it asks for keys; those
  // it never takes are given back to the terminal's input at the end.
  std::deque<Key> earlyKeys;
  std::deque<std::string> earlyKeyBytes;
  // The keyboard protocol switched on (keyboard_protocols.h), if any: the sequence that did it
  // (to send again after the terminal was given back for a while) and the one that gives it back.
  std::string keyboardSwitchOn;
  std::string keyboardGiveBack;
  bool ended = false;
  bool ending = false;  // the end has begun: a failed write no longer stops the run
  // A report went to the terminal through standard error: the terminal's cursor stands behind it,
  // where whatever comes after the run goes on, and the end leaves it there.
  bool cursorBehindReport = false;
  // The screen model was presented: from then on it is shown before host calls as well.
  bool presented = false;
  TerminalDrawing drawing;  // what the terminal shows, and the bytes that go to it
  KeyDecoder keys;          // where the terminal's input stands, and its key sequences
};
