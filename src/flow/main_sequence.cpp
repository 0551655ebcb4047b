/*
 * Shows the title, asks for the data path and lists what is there, then clears the screen; a
 * RunStop thrown on the way becomes the process's end.
 */
#include "flow/main_sequence.h"

#include <new>
#include <string>

#include "console/keyboard.h"
#include "console/screen_setup.h"
#include "console/text_screen.h"
#include "errors/error_numbers.h"
#include "errors/error_stop.h"
#include "errors/run_end.h"
#include "flow/data_path_dialogue.h"
#include "flow/listing.h"

namespace {

constexpr char kTitle[] = "                        LISTING OF COMPUTRAC/METASTOCK FILES";

void MainSequence(TextScreen& screen, Keyboard& keyboard) {
  ShowTitle(screen);
  std::string dataPath = RunDataPathDialogue(screen, keyboard);
  ShowListing(screen, keyboard, dataPath);
  SetColours(screen, kWhite, kBlack);
  ClearWholeScreen(screen);
  EndRun();
}

}  // namespace

void ShowTitle(TextScreen& screen) {
  SetColours(screen, kBrightWhite, kRed);
  ClearViewport(screen);
  // Each of the three writes ends its line, so starting at row 5 puts the title on row 6 and
  // leaves the cursor on row 8.
  MoveCursor(screen, 5, 1);
  WriteText(screen, "", true);
  WriteText(screen, kTitle, true);
  WriteText(screen, "", true);
}

ProcessEnd RunProgram(TextScreen& screen, Keyboard& keyboard,
                      std::chrono::milliseconds keyWaitPause, int startSignal) {
  try {
    // Nested because a throw from a handler skips its sibling handlers: a RunStop thrown at the
    // bad_alloc catch still reaches the outer one.
    try {
      if (startSignal != 0) SignalStop(startSignal);
      MainSequence(screen, keyboard);
    } catch (const std::bad_alloc&) {
      RaiseError(kOutOfMemory);
    }
  } catch (const RunStop& stop) {
    return FinishRun(stop, screen, keyboard, keyWaitPause);
  }
  return {};
}
