// The error number of each refusal a channel meets, by the host condition and by what was being
// done: an open in one of the four modes, the creation of a missing file, a read or a write.
#pragma once

#include "files/open_mode.h"
#include "platform/host/host_errors.h"

// The error number of an open in `mode` refused under `condition`. A missing file gives 53; in
// the modes that create a missing file, that is what happens once its creation and the open
// after it have still found no file.
int OpenFailureError(HostCondition condition, OpenMode mode);

// The error number of a failed creation of a missing file for `mode` (write, append or record).
int CreateFailureError(HostCondition condition, OpenMode mode);

// The error number of a read, write, positioning or close refused under `condition`.
int TransferFailureError(HostCondition condition);
