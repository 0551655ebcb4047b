/*
 * Sends a report to standard error once standard output has failed and otherwise to the text
 * screen, and ends a run by clearing the key-label flag before EndTerminal gets the screen.
 */
#include "console/console_end.h"

#include "console/text_screen.h"
#include "platform/drawing/terminal_draw.h"
#include "platform/terminal/terminal_input.h"
#include "platform/terminal/terminal_start.h"

void WriteReport(TextScreen& screen, const std::string& text) {
  if (StandardOutputFailed()) {
    WriteErrorOutput(screen, text);
  } else {
    WriteConsoleText(screen, text);
  }
}

void ShowScreen(TextScreen& screen) {
  PresentScreen(screen);
}

void EndConsole(TextScreen& screen, Keyboard& keyboard) {
  screen.keyLabelRow = false;
  ReturnUntakenInput(keyboard);
  EndTerminal(screen);
}
