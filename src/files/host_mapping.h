// The one road from a resolved DOS name to the host path of its file.
#pragma once

#include <string>

#include "errors/error_stop.h"

// The host path of the resolved name `resolvedName` (as ResolveFileName gives it). Each component
// names the host entry whose own name, put through the DOS name rules, gives that component; an
// entry that equals it but for letter case is preferred, then the first in byte order. When the
// last component names no entry, the result is where that file is to be created: its lower-case
// spelling in the directory. Fails with 71 on A: and B:, 68 on a drive that does not exist, and
// 76 when a directory component is missing or is not a directory, and with the drive's error
// (57, ...) when a read of a directory on the way fails; the error carries `site`.
std::string MapToHostPath(const std::string& resolvedName, CallSite site = CallSite::current());
