// The data path file "default.pth" in the current directory: one line holding the data path,
// read at every start and rewritten when the user changes the path.
#pragma once

#include <string>

#include "errors/error_stop.h"

// Reads the data path: the first item of "default.pth", read on channel 1, which is closed
// again. Fails with 53 when the file is missing, 62 when it holds nothing but blanks before its
// end, and as OpenChannel and ReadByte do otherwise.
std::string LoadDataPath();

// Opens "default.pth" on channel 1 for rewriting (a missing file is created empty). Its old
// contents stay until FinishDataPathSave writes the new line; a run that ends before that
// leaves the file as it was. Fails as OpenChannel does (75 for a read-only file, ...).
void BeginDataPathSave();

// Writes `path` and CR LF as the whole contents of "default.pth" and closes channel 1. Fails
// as WriteByte and CloseChannel do (61 for a full disk, ...).
void FinishDataPathSave(const std::string& path);

// The item and line operations raise their errors at `site`, the call that asked for the item or
// the line, as one read or write of the program.

// Reads one text item from read-mode `channel`: after leading blanks, either a double-quoted
// item, kept whole, or a plain one up to a comma or CR, with LF, a CR right after LF, and NUL
// bytes left out and its outer blanks (and leading TABs) trimmed. A comma, or a CR with the LF
// after it, that ends the item is taken. Fails with 62 when the text ends before anything but
// blanks, and as ReadByte does.
std::string ReadItem(int channel, CallSite site = CallSite::current());

// Writes the bytes of `text` and CR LF on write- or append-mode `channel`. Fails as WriteByte.
void WriteFileLine(int channel, const std::string& text, CallSite site = CallSite::current());
