// The data path dialogue: shows the remembered data path and lets the user change it.
#pragma once

#include <string>

#include "console/text_screen.h"

// Loads the data path from "default.pth", shows it, asks whether to change it and, on a yes,
// saves and returns the new one. Fails as loading or saving the file fails.
std::string RunDataPathDialogue(TextScreen& screen);
