// The listing log "dte.fle" in the current directory: one line for every entry the listing
// shows, appended run after run and never rewritten.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "errors/error_stop.h"
#include "files/channels.h"

// Appends the line of one shown entry to "dte.fle" on channel 4: its 16-byte name and its file
// number in decimal, each in double quotes, a comma between them, CR LF after. The file is
// opened and closed around the line, so the line is on disk on return; a missing log is created.
// While another open holds the log's lock, false with nothing written: the caller pauses for
// `wait.pause` and calls again with the same `wait` (OpenChannel). Fails as OpenChannel and
// CloseChannel do (75 for a read-only log, 70 for a lock held on, 61 for a full disk, ...).
bool AppendLogLine(const std::string& entryName, std::uint8_t fileNumber, LockWait& wait);

// Writes `texts` on `channel` as one line: each text's bytes unchanged between double quotes,
// a comma between two texts, CR LF after the last. Fails as WriteByte does, at `site`.
void WriteDelimitedLine(int channel, std::initializer_list<std::string_view> texts,
                        CallSite site = CallSite::current());
