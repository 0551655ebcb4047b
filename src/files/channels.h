// File channels: every file is reached through a channel numbered 1 to 255, which binds it to
// the mode it was opened in, a buffer and its resolved DOS name. Failures end the run through
// RaiseError with the numbers of the file error tables, each carrying the call site `site` of the
// operation that failed, so that the report's address tells the program's failing calls apart.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "errors/error_stop.h"
#include "files/open_mode.h"

// The highest channel number.
inline constexpr int kLastChannelNumber = 255;

// The channels the program's files use: channel 1 holds "default.pth" while it is read or
// rewritten, and afterwards the directory file for the whole listing; channel 4 holds the log
// around each of its lines.
inline constexpr int kDataPathChannelNumber = 1;
inline constexpr int kDirectoryChannelNumber = 1;
inline constexpr int kLogChannelNumber = 4;

// How long an append waits for the file's lock while another open holds it. Another run of the
// program holds it for the time of one line: an open, a look at the last bytes, a write and a
// close, well under a millisecond, and some milliseconds on a busy machine or a slow disk, so
// that even thirty runs queued on one log take their turns within this. A lock held for seconds
// is another program's that keeps it, and the user is not left before a screen that has stopped.
inline constexpr std::chrono::milliseconds kLockWait{3000};

// An append's wait for the file's lock, across the tries of one open: how long it may pause in
// all, how long it has paused, and the pause its caller makes before the next try.
struct LockWait {
  std::chrono::milliseconds limit = kLockWait;
  std::chrono::milliseconds waited{0};
  std::chrono::milliseconds pause{0};
};

// What ReadByte gives at the end of a file's text.
inline constexpr int kEndOfFile = -1;

// One open file on its channel number.
struct FileChannel {
  int number = 0;
  OpenMode mode = OpenMode::Read;
  int handle = -1;                   // the host's handle of the open file
  std::uint64_t position = 0;        // the text modes: where the next bytes are read or written
  std::string resolvedName;          // the full DOS name that was opened
  std::vector<std::uint8_t> buffer;  // 512 bytes in the text modes, one record in record mode
  std::size_t held = 0;              // read mode: bytes in the buffer; write, append: pending
  std::size_t next = 0;              // read mode: index of the next byte to take
  bool dataAvailable = false;        // read mode: cleared at the end of the file or a Ctrl-Z
  bool truncatePending = false;      // write mode: the old bytes behind the new ones still stand
  // Write and append mode: what puts the file back as it was when a write is cut short. The
  // channel's bytes go from `writeStart` on; `overwritten` holds the old bytes they have covered
  // so far, and `oldSize` the file's size at the open.
  std::uint64_t writeStart = 0;
  std::uint64_t oldSize = 0;
  std::vector<std::uint8_t> overwritten;
};

// Opens the file `name` (a DOS name) on channel `number` in `mode`; `recordLength` is the record
// size in record mode (1 or more; the classic 128 otherwise) and unused in the text modes. A
// missing file is created empty in write, append and record mode; record mode takes read-only
// access where more is denied; append mode writes from the end of the file or from the first
// Ctrl-Z in its last 128 bytes that does not lie inside the name of a whole log line, and holds
// the file's lock from before that search until the close, so that appends of two runs to one
// file take turns. While another open holds the lock, the open gives false with the number still
// free and the file closed, `lockWait->pause` set to the pause its caller makes (the screen
// shown, signals and the break acted on) before it tries again with the same `lockWait`. Fails
// with the name errors of ResolveFileName, 52 for a number outside 1 to 255, 55 when the number
// is busy or, in write and append mode, the same file is open on another channel, 7 without
// memory for the buffer, 70 when the lock is still held once the pauses have added up to
// `lockWait->limit` (at once without `lockWait`), and the open and creation errors of the host
// tables (53, 67, 68, 70, 71, 75, 76, ...). On failure the number stays free.
bool OpenChannel(int number, const std::string& name, OpenMode mode, int recordLength = 0,
                 LockWait* lockWait = nullptr, CallSite site = CallSite::current());

// Writes a write or append channel's pending bytes, closes the file and frees the number; a
// write-mode file loses its old bytes behind the new ones here. A number that is not open is
// passed over. When the last bytes cannot be written (61, 57, ...),
// the channel is closed and freed before the error is raised.
void CloseChannel(int number, CallSite site = CallSite::current());

// Closes every open channel as CloseChannel does, in the order of their numbers. When a close
// fails, that channel is freed and its error raised, the channels behind it still open: a caller
// that goes on after the failure calls again to close the rest.
void CloseAllChannels(CallSite site = CallSite::current());

// Whether a file is open on any channel.
bool AnyChannelOpen();

// Whether a file is open on `number`.
bool IsChannelOpen(int number);

// The channel open on `number`, or null (also for numbers outside 1 to 255). The pointer stays
// good until the channel is closed.
FileChannel* FindChannel(int number);

// The next byte of a read-mode channel's text, or kEndOfFile at the end of the file or at a
// Ctrl-Z, which stays the end from then on. Fails with 52 when the channel is not open, 54 when
// it is not in read mode, and 70, 75 or 57 when the host refuses the read.
int ReadByte(int number, CallSite site = CallSite::current());

// Steps a read-mode channel back over the byte that ReadByte gave last, so that the next
// ReadByte gives it again (one byte of look-ahead). Fails with 52 or 54 as ReadByte does.
void UnreadByte(int number, CallSite site = CallSite::current());

// Adds `byte`, unchanged, to a write- or append-mode channel; a full buffer of 512 bytes is
// written first. Fails with 52 when the channel is not open, 54 when it is not in write or
// append mode, and as FlushChannel does.
void WriteByte(int number, std::uint8_t byte, CallSite site = CallSite::current());
// WriteByte for each of `bytes` in turn; nothing at all for none.
void WriteBytes(int number, std::string_view bytes, CallSite site = CallSite::current());

// Writes a write or append channel's pending bytes at the file's position, over the old bytes
// there; other modes have none. Fails with 52 when the channel is not open, 61 when the disk
// takes fewer bytes than given, 70, 75 or 57 when the host refuses the write; the file is then
// put back as it was before the channel wrote to it (its bytes and its length), and the channel
// is closed and freed before the error is raised.
void FlushChannel(int number, CallSite site = CallSite::current());

// Reads the record at byte `offset` of a record-mode channel into its buffer, as far as the file
// reaches; gives the number of bytes read, fewer than the buffer's length only at the end of the
// file. Fails with 52 when the channel is not open, 54 when it is not in record mode, and 70, 75
// or 57 when the host refuses the read.
std::size_t ReadRecordBytes(int number, std::uint64_t offset, CallSite site = CallSite::current());
