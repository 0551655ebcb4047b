#include "files/channels.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <new>
#include <optional>
#include <utility>

#include "errors/error_numbers.h"
#include "errors/error_stop.h"
#include "files/channel_errors.h"
#include "files/dos_names.h"
#include "files/host_mapping.h"
#include "platform/host_files.h"

namespace {

constexpr std::size_t kTextBufferSize = 512;
constexpr std::size_t kAppendScanLength = 128;
constexpr int kClassicRecordLength = 128;
constexpr std::uint8_t kCtrlZ = 0x1A;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;

std::array<std::optional<FileChannel>, kLastChannelNumber + 1> channelTable;

bool IsTextOutput(OpenMode mode) {
  return mode == OpenMode::Write || mode == OpenMode::Append;
}

bool IsDenial(HostCondition condition) {
  return condition == HostCondition::AccessDenied || condition == HostCondition::SharingViolation;
}

// Creates the missing file `path` empty and closes it again. Never truncates: a file that
// appeared in the meantime keeps its contents.
void CreateEmptyFile(const std::string& path, OpenMode mode) {
  HostCondition failure = CreateHostFile(path);
  if (failure != HostCondition::None) RaiseError(CreateFailureError(failure, mode));
}

// `path` opened for `mode`, with the creation and the retries of the modes that write; `created`
// is set on the open that follows a creation.
HostOpen OpenFile(const std::string& path, OpenMode mode, bool created) {
  HostAccess access = mode == OpenMode::Read    ? HostAccess::ReadOnly
                      : mode == OpenMode::Write ? HostAccess::WriteOnly
                                                : HostAccess::ReadWrite;
  HostOpen opened = OpenHostFile(path, access);
  if (opened.handle >= 0) return opened;
  HostCondition condition = opened.failure;
  if (condition == HostCondition::FileMissing && mode != OpenMode::Read && !created) {
    CreateEmptyFile(path, mode);
    return OpenFile(path, mode, true);
  }
  if (IsDenial(condition) && mode == OpenMode::Append) {
    // A file that can be written but not read cannot be searched for its end mark, so append
    // mode refuses it even when write access alone is granted.
    HostOpen writeOnly = OpenHostFile(path, HostAccess::WriteOnly);
    if (writeOnly.handle >= 0) {
      CloseHostFile(writeOnly.handle);
      RaiseError(kPathFileAccessError);
    }
    condition = writeOnly.failure;
  }
  if (IsDenial(condition) && mode == OpenMode::Record) {
    // Records are only read: a read-only file serves as well.
    for (HostAccess retryAccess : {HostAccess::WriteOnly, HostAccess::ReadOnly}) {
      HostOpen retry = OpenHostFile(path, retryAccess);
      if (retry.handle >= 0) return retry;
      condition = retry.failure;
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
    CloseHostFile(handle);
    RaiseError(kOutOfMemory);
  }
  channel.dataAvailable = mode == OpenMode::Read;
  channel.truncatePending = mode == OpenMode::Write;
  return channelTable[number].emplace(std::move(channel));
}

// Closes and frees a channel that failed, then ends the run with `error`.
[[noreturn]] void FailChannel(int number, int error) {
  CloseHostFile(channelTable[number]->handle);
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

// `size` is the file's size as its open found it, a moment before.
void PositionForAppend(FileChannel& channel, std::uint64_t size) {
  std::uint64_t start = size - std::min<std::uint64_t>(size, kAppendScanLength);
  std::array<std::uint8_t, kAppendScanLength> tail;
  HostTransfer got = ReadHostBytes(channel.handle, start, tail.data(), size - start);
  if (got.failure != HostCondition::None) {
    FailChannel(channel.number, TransferFailureError(got.failure));
  }
  channel.position = start + AppendStart(tail.data(), got.count);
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

// Writes the pending bytes at the channel's position; 0, or the error number of the failure. A
// write-mode file is cut behind the first bytes written rather than before them, so that its old
// contents stay until new ones stand in their place: a save that fails or is cut off never
// leaves the file empty.
int WritePending(FileChannel& channel) {
  HostTransfer wrote =
      WriteHostBytes(channel.handle, channel.position, channel.buffer.data(), channel.held);
  int failure = wrote.failure != HostCondition::None ? TransferFailureError(wrote.failure)
                : wrote.count < channel.held         ? kDiskFull
                                                     : 0;
  channel.position += wrote.count;
  channel.held = 0;
  if (channel.truncatePending && wrote.count > 0) {
    channel.truncatePending = false;
    HostCondition cut = CutHostFile(channel.handle, channel.position);
    if (cut != HostCondition::None && failure == 0) failure = TransferFailureError(cut);
  }
  return failure;
}

}  // namespace

void OpenChannel(int number, const std::string& name, OpenMode mode, int recordLength) {
  std::string resolved = ResolveFileName(name);
  if (number < 1 || number > kLastChannelNumber) RaiseError(kBadFileNameOrNumber);
  if (channelTable[number]) RaiseError(kFileAlreadyOpen);
  if (IsTextOutput(mode) && HeldOpen(resolved)) RaiseError(kFileAlreadyOpen);
  HostOpen opened = OpenFile(MapToHostPath(resolved), mode, false);
  FileChannel& channel =
      EnterChannel(number, mode, opened.handle, std::move(resolved), recordLength);
  if (mode == OpenMode::Append) PositionForAppend(channel, opened.size);
}

void CloseChannel(int number) {
  FileChannel* channel = FindChannel(number);
  if (channel == nullptr) return;
  if (IsTextOutput(channel->mode)) FlushChannel(number);
  int handle = channel->handle;
  channelTable[number].reset();
  // Some file systems report lost writes only at the close.
  HostCondition closed = CloseHostFile(handle);
  if (closed != HostCondition::None) RaiseError(TransferFailureError(closed));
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
    HostTransfer got =
        ReadHostBytes(channel.handle, channel.position, channel.buffer.data(), kTextBufferSize);
    if (got.failure != HostCondition::None) RaiseError(TransferFailureError(got.failure));
    channel.position += got.count;
    channel.held = got.count;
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
  int failure = WritePending(channel);
  if (failure != 0) FailChannel(number, failure);
}

std::size_t ReadRecordBytes(int number, std::uint64_t offset) {
  FileChannel& channel = OpenedChannel(number);
  if (channel.mode != OpenMode::Record) RaiseError(kBadFileMode);
  HostTransfer got =
      ReadHostBytes(channel.handle, offset, channel.buffer.data(), channel.buffer.size());
  if (got.failure != HostCondition::None) RaiseError(TransferFailureError(got.failure));
  return got.count;
}
