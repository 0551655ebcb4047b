/*
 * Shows the stored data path, asks whether to replace it, and hands back the path the run is to
 * use. A refusal returns the loaded path at once; a yes goes on to a save in two steps, begun
 * before the new path is typed and finished with it after. The screen is brought up to date ahead
 * of each step that touches the file.
 */
#include "flow/data_path_dialogue.h"

#include "console/console_terminal.h"
#include "console/prompted_input.h"
#include "files/data_path_file.h"
#include "values/strings.h"

namespace {

constexpr char kCurrentPathLabel[] = "                      Current Default Path is --> ";
constexpr char kChangeQuestion[] = "                              Change the default path? ";
constexpr char kAnswerPrompt[] = "                            Press <Y> or <ENTER> for no";
constexpr char kChangeHeading[] = "                             Enter Complete Data Path: ";
constexpr char kExamples[] = "                           Examples:   a: or c:\\datfiles\\";
constexpr char kPathPrompt[] = "                                  Enter Path...";
constexpr char kPathForEmptyEntry[] = "c:\\";

void EmptyLine(TextScreen& screen) {
  WriteText(screen, "", true);
}

// The whole answer must be the one letter, code 121 ("y") or 89 ("Y"); "yes" or an empty answer
// counts as no.
bool MeansYes(const std::string& answer) {
  return StringsEqual(answer, CharFromCode(121)) || StringsEqual(answer, CharFromCode(89));
}

}  // namespace

std::string RunDataPathDialogue(TextScreen& screen, Keyboard& keyboard) {
  ShowScreenBeforeFiles(screen, keyboard);
  std::string dataPath = LoadDataPath();
  EmptyLine(screen);
  WriteText(screen, kCurrentPathLabel, false);
  WriteText(screen, dataPath, true);
  EmptyLine(screen);
  WriteText(screen, kChangeQuestion, true);
  EmptyLine(screen);
  std::string answer = PromptedInput(screen, keyboard, kAnswerPrompt, true);
  // Leaving here keeps the save from being begun at all.
  if (!MeansYes(answer)) return dataPath;

  // The file is opened for writing before anything of the change is shown, so that a file that
  // cannot be written fails before the user types a path.
  ShowScreenBeforeFiles(screen, keyboard);
  BeginDataPathSave();
  EmptyLine(screen);
  EmptyLine(screen);
  WriteText(screen, kChangeHeading, true);
  EmptyLine(screen);
  WriteText(screen, kExamples, true);
  EmptyLine(screen);
  std::string newPath = PromptedInput(screen, keyboard, kPathPrompt, false);
  // Replaced before the save, so that the file and the caller get the same path: ENTER alone gives
  // "c:\" in both.
  if (StringsEqual(newPath, "")) newPath = kPathForEmptyEntry;
  ShowScreenBeforeFiles(screen, keyboard);
  FinishDataPathSave(newPath);
  return newPath;
}
