// The data path dialogue: shows the remembered data path and lets the user change it.
#pragma once

#include <string>

#include "console/keys.h"
#include "console/text_screen.h"

// Loads the data path from "default.pth", shows it on `screen`, asks whether to change it and, on
// a yes ("y" or "Y" alone), reads the new one from `keyboard`, saves it and returns it; an empty
// entry saves "c:\". Fails as loading or saving the file fails.
std::string RunDataPathDialogue(TextScreen& screen, Keyboard& keyboard);
