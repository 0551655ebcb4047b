#include "flow/main_sequence.h"

#include <new>
#include <string>

#include "console/text_screen.h"
#include "errors/error_numbers.h"
#include "errors/error_stop.h"
#include "errors/run_end.h"
#include "flow/data_path_dialogue.h"
#include "flow/listing.h"
#include "platform/terminal_start.h"

namespace {

const std::string kTitle = "                        LISTING OF COMPUTRAC/METASTOCK FILES";

void MainSequence() {
  TextScreen& screen = RunScreen();
  SetColours(screen, 15, 4);
  ClearViewport(screen);
  MoveCursor(screen, 5, 1);
  WriteText(screen, "", true);
  WriteText(screen, kTitle, true);
  WriteText(screen, "", true);
  std::string dataPath = RunDataPathDialogue(screen);
  ShowListing(screen, dataPath);
  SetColours(screen, 7, 0);
  ClearWholeScreen(screen);
  EndRun();
}

}  // namespace

int RunProgram() {
  try {
    try {
      StartConsole();
      MainSequence();
    } catch (const std::bad_alloc&) {
      RaiseError(kOutOfMemory);
    }
  } catch (const RunStop& stop) {
    return FinishRun(stop);
  }
  return 0;
}
