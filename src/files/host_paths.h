// Where the files of DOS names live on the host. Drive C: is the directory the program was
// started in, drive Z: the host's root directory; A: and B: are drives with no medium in them;
// there are no other drives.
#pragma once

#include <string>

// Whether `drive` (an upper-case letter) is one of the system's drives.
bool DriveExists(char drive);
