#include "files/channels.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <initializer_list>
#include <new>
#include <optional>
#include <utility>

#include "errors/error_numbers.h"
#include "errors/error_stop.h"
#include "files/dos_names.h"
#include "files/host_errors.h"
#include "files/host_paths.h"
#include "platform/terminal_draw.h"

namespace {

constexpr int kLastChannelNumber = 255;
constexpr std::size_t kTextBufferSize = 512;
constexpr std::size_t kAppendScanLength = 128;
constexpr int kClassicRecordLength = 128;
constexpr std::uint8_t kCtrlZ = 0x1A;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;

std::array<std::optional<FileChannel>, kLastChannelNumber + 1> channelTable;

struct HostOpen {
  int handle = -1;
  int error = 0;
};

int TransferError(int hostErrno) {
  return TransferFailureError(ConditionOfHostError(hostErrno));
}

bool IsTextOutput(OpenMode mode) {
  return mode == OpenMode::Write || mode == OpenMode::Append;
}

bool IsDenial(HostCondition condition) {
  return condition == HostCondition::AccessDenied || condition == HostCondition::SharingViolation;
}

// Opens `path` with `access` (O_RDONLY, O_WRONLY or O_RDWR). Only plain files are files here: a
// directory, device or pipe of that name refuses as a directory does. O_NONBLOCK keeps the open
// of a pipe from waiting for its other end.
HostOpen OpenHost(const std::string& path, int access) {
  int handle;
  do {
    handle = open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (handle < 0 && errno == EINTR);
  struct stat status;
  if (handle < 0) {
    // A pipe without a reader refuses a write-only open as a missing device would; it is no file
    // all the same, and refuses as a directory does.
    int error = errno;
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) error = EISDIR;
    return {-1, error};
  }
  int error = fstat(handle, &status) != 0 ? errno : S_ISREG(status.st_mode) ? 0 : EISDIR;
  if (error != 0) {
    close(handle);
    return {-1, error};
  }
  // Of the flags that F_SETFL changes, the open set only O_NONBLOCK: clearing them all is
  // clearing it, without asking for the flags first.
  fcntl(handle, F_SETFL, 0);
  return {handle, 0};
}

// Creates the missing file `path` empty and closes it again. Never truncates: a file that
// appeared in the meantime keeps its contents.
void CreateEmptyFile(const std::string& path, OpenMode mode) {
  int handle = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (handle < 0) RaiseError(CreateFailureError(ConditionOfHostError(errno), mode));
  close(handle);
}

// The handle of `path` opened for `mode`, with the creation and the retries of the modes that
// write; `created` is set on the open that follows a creation.
int OpenFile(const std::string& path, OpenMode mode, bool created) {
  int access = mode == OpenMode::Read ? O_RDONLY : mode == OpenMode::Write ? O_WRONLY : O_RDWR;
  HostOpen opened = OpenHost(path, access);
  if (opened.handle >= 0) return opened.handle;
  HostCondition condition = ConditionOfHostError(opened.error);
  if (condition == HostCondition::FileMissing && mode != OpenMode::Read && !created) {
    CreateEmptyFile(path, mode);
    return OpenFile(path, mode, true);
  }
  if (IsDenial(condition) && mode == OpenMode::Append) {
    // A file that can be written but not read cannot be searched for its end mark, so append
    // mode refuses it even when write access alone is granted.
    HostOpen writeOnly = OpenHost(path, O_WRONLY);
    if (writeOnly.handle >= 0) {
      close(writeOnly.handle);
      RaiseError(kPathFileAccessError);
    }
    condition = ConditionOfHostError(writeOnly.error);
  }
  if (IsDenial(condition) && mode == OpenMode::Record) {
    // Records are only read: a read-only file serves as well.
    for (int retryAccess : {O_WRONLY, O_RDONLY}) {
      HostOpen retry = OpenHost(path, retryAccess);
      if (retry.handle >= 0) return retry.handle;
      condition = ConditionOfHostError(retry.error);
      if (!IsDenial(condition)) break;
    }
  }
  RaiseError(OpenFailureError(condition, mode));
}

bool HeldOpen(const std::string& resolvedName) {
  return std::any_of(channelTable.begin(), channelTable.end(), [&](const auto& channel) {
    return channel && channel->resolvedName == resolvedName;
  });
}

FileChannel& EnterChannel(int number, OpenMode mode, int handle, std::string resolvedName,
                          int recordLength) {
  FileChannel channel;
  channel.number = number;
  channel.mode = mode;
  channel.handle = handle;
  channel.resolvedName = std::move(resolvedName);
  std::size_t size = mode != OpenMode::Record ? kTextBufferSize
                     : recordLength >= 1      ? static_cast<std::size_t>(recordLength)
                                              : kClassicRecordLength;
  try {
    channel.buffer.assign(size, 0);
  } catch (const std::bad_alloc&) {
    close(handle);
    RaiseError(kOutOfMemory);
  }
  channel.dataAvailable = mode == OpenMode::Read;
  channel.truncatePending = mode == OpenMode::Write;
  return channelTable[number].emplace(std::move(channel));
}

// Closes and frees a channel that failed, then ends the run with `error`.
[[noreturn]] void FailChannel(int number, int error) {
  close(channelTable[number]->handle);
  channelTable[number].reset();
  RaiseError(error);
}

// Where appending starts within the last bytes of the file: at the first Ctrl-Z that has no CR
// LF behind it, else at the end. A Ctrl-Z end mark that an editor left is written over, while a
// Ctrl-Z inside a line that ends in CR LF (a logged name may hold one) is data, and its line
// stays.
std::size_t AppendStart(const std::uint8_t* tail, std::size_t length) {
  std::size_t from = 0;
  for (std::size_t i = 0; i + 1 < length; ++i) {
    if (tail[i] == kCr && tail[i + 1] == kLf) from = i + 2;
  }
  for (std::size_t i = from; i < length; ++i) {
    if (tail[i] == kCtrlZ) return i;
  }
  return length;
}

// Reads up to `count` bytes at `offset`; the number read, or -1 with errno set.
ssize_t ReadAt(int handle, std::uint8_t* into, std::size_t count, off_t offset) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t got = pread(handle, into + done, count - done, offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

void PositionForAppend(FileChannel& channel) {
  off_t size = lseek(channel.handle, 0, SEEK_END);
  if (size < 0) FailChannel(channel.number, TransferError(errno));
  off_t start = std::max<off_t>(size - static_cast<off_t>(kAppendScanLength), 0);
  std::array<std::uint8_t, kAppendScanLength> tail;
  ssize_t got = ReadAt(channel.handle, tail.data(), static_cast<std::size_t>(size - start), start);
  if (got < 0) FailChannel(channel.number, TransferError(errno));
  off_t at = start + static_cast<off_t>(AppendStart(tail.data(), static_cast<std::size_t>(got)));
  // The positioned read left the position at the end, where most appends start.
  if (at != size && lseek(channel.handle, at, SEEK_SET) < 0) {
    FailChannel(channel.number, TransferError(errno));
  }
}

FileChannel& OpenedChannel(int number) {
  FileChannel* channel = FindChannel(number);
  if (channel == nullptr) RaiseError(kBadFileNameOrNumber);
  return *channel;
}

FileChannel& ReadChannel(int number) {
  FileChannel& channel = OpenedChannel(number);
  if (channel.mode != OpenMode::Read) RaiseError(kBadFileMode);
  return channel;
}

// Writes the pending bytes; 0, or the error number of the failure. A write-mode file is cut
// behind the first bytes written rather than before them, so that its old contents stay until
// new ones stand in their place: a save that fails or is cut off never leaves the file empty.
int WritePending(FileChannel& channel) {
  std::size_t done = 0;
  int failure = 0;
  while (done < channel.held && failure == 0) {
    ssize_t wrote = write(channel.handle, channel.buffer.data() + done, channel.held - done);
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
    } else if (wrote == 0 || errno != EINTR) {
      failure = wrote == 0 ? kDiskFull : TransferError(errno);
    }
  }
  channel.held = 0;
  if (channel.truncatePending && done > 0) {
    channel.truncatePending = false;
    off_t at = lseek(channel.handle, 0, SEEK_CUR);
    if ((at < 0 || ftruncate(channel.handle, at) != 0) && failure == 0) {
      failure = TransferError(errno);
    }
  }
  return failure;
}

}  // namespace

// Every operation here that calls the host shows the screen as it stands first: a host call may
// wait (a slow disk, a network share), and what the program has made is then on the screen.
void OpenChannel(int number, const std::string& name, OpenMode mode, int recordLength) {
  PresentBeforeHostCall();
  std::string resolved = ResolveFileName(name);
  if (number < 1 || number > kLastChannelNumber) RaiseError(kBadFileNameOrNumber);
  if (channelTable[number]) RaiseError(kFileAlreadyOpen);
  if (IsTextOutput(mode) && HeldOpen(resolved)) RaiseError(kFileAlreadyOpen);
  int handle = OpenFile(MapToHostPath(resolved), mode, false);
  FileChannel& channel = EnterChannel(number, mode, handle, std::move(resolved), recordLength);
  if (mode == OpenMode::Append) PositionForAppend(channel);
}

void CloseChannel(int number) {
  FileChannel* channel = FindChannel(number);
  if (channel == nullptr) return;
  PresentBeforeHostCall();
  if (IsTextOutput(channel->mode)) FlushChannel(number);
  int handle = channel->handle;
  channelTable[number].reset();
  // Some file systems report lost writes only at the close.
  if (close(handle) != 0 && errno != EINTR) RaiseError(TransferError(errno));
}

bool IsChannelOpen(int number) {
  return FindChannel(number) != nullptr;
}

FileChannel* FindChannel(int number) {
  if (number < 1 || number > kLastChannelNumber || !channelTable[number]) return nullptr;
  return &*channelTable[number];
}

int ReadByte(int number) {
  FileChannel& channel = ReadChannel(number);
  if (!channel.dataAvailable) return kEndOfFile;
  if (channel.next == channel.held) {
    PresentBeforeHostCall();
    ssize_t got;
    do {
      got = read(channel.handle, channel.buffer.data(), kTextBufferSize);
    } while (got < 0 && errno == EINTR);
    if (got < 0) RaiseError(TransferError(errno));
    channel.held = static_cast<std::size_t>(got);
    channel.next = 0;
  }
  // A Ctrl-Z ends the text and is not taken: every later read meets the end as well.
  if (channel.held == 0 || channel.buffer[channel.next] == kCtrlZ) {
    channel.dataAvailable = false;
    return kEndOfFile;
  }
  return channel.buffer[channel.next++];
}

void UnreadByte(int number) {
  FileChannel& channel = ReadChannel(number);
  if (channel.next > 0) --channel.next;
}

void WriteByte(int number, std::uint8_t byte) {
  FileChannel& channel = OpenedChannel(number);
  if (!IsTextOutput(channel.mode)) RaiseError(kBadFileMode);
  if (channel.held == kTextBufferSize) FlushChannel(number);
  channel.buffer[channel.held++] = byte;
}

void FlushChannel(int number) {
  FileChannel& channel = OpenedChannel(number);
  if (!IsTextOutput(channel.mode) || channel.held == 0) return;
  PresentBeforeHostCall();
  int failure = WritePending(channel);
  if (failure != 0) FailChannel(number, failure);
}
