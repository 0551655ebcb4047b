#include "files/channels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <utility>

#include "errors/error_numbers.h"
#include "errors/error_stop.h"
#include "files/channel_errors.h"
#include "files/dos_names.h"
#include "files/host_mapping.h"
#include "platform/host/host_files.h"

namespace {

constexpr std::size_t kTextBufferSize = 512;
constexpr std::size_t kAppendScanLength = 128;
constexpr int kClassicRecordLength = 128;
constexpr std::size_t kLoggedNameLength = 16;
constexpr std::uint8_t kCtrlZ = 0x1A;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;

// The first pause of a wait for a lock, and the longest: a line of another run is written long
// before the first is over, a lock held for longer is looked at some twenty times a second.
constexpr std::chrono::milliseconds kFirstLockPause{1};
constexpr std::chrono::milliseconds kLongestLockPause{50};

// The channels by number. A number's record is made at its first open and kept, with its
// buffer's memory, when its file is closed, for the next open of that number: the log is opened
// and closed around every entry shown. `open` tells which numbers hold an open file, one bit each,
// so that a look over all the numbers (is this file open already?) reads four words and the
// records of the open files alone.
constexpr std::size_t kOpenBits = 64;
struct ChannelTable {
  std::array<std::unique_ptr<FileChannel>, kLastChannelNumber + 1> records;
  std::array<std::uint64_t, (kLastChannelNumber + kOpenBits) / kOpenBits> open{};
};
ChannelTable channelTable;

std::uint64_t OpenBit(int number) {
  return std::uint64_t{1} << (static_cast<std::size_t>(number) % kOpenBits);
}

std::uint64_t& OpenWord(int number) {
  return channelTable.open[static_cast<std::size_t>(number) / kOpenBits];
}

// Frees the number; its record stays for the next open.
void FreeNumber(int number) {
  OpenWord(number) &= ~OpenBit(number);
}

bool IsTextOutput(OpenMode mode) {
  return mode == OpenMode::Write || mode == OpenMode::Append;
}

bool IsDenial(HostCondition condition) {
  return condition == HostCondition::AccessDenied || condition == HostCondition::SharingViolation;
}

// Creates the missing file `path` empty and closes it again. Never truncates: a file that
// appeared in the meantime keeps its contents.
void CreateEmptyFile(const std::string& path, OpenMode mode, const CallSite& site) {
  HostCondition failure = CreateHostFile(path);
  if (failure != HostCondition::None) RaiseError(CreateFailureError(failure, mode), site);
}

// Another open holds the file's lock (another run of the program, for one line, or another
// program, maybe for good): the handle is closed, and the caller pauses for `wait.pause` and
// tries again, until the pauses have added up to `wait.limit`; then the open fails as a lock
// violation does. Without `wait`, at once. The pauses grow from the first to the longest, so that
// a line of another run is waited for about as long as it takes, a lock held on looked at some
// twenty times a second.
void AwaitLock(int handle, LockWait* wait, const CallSite& site) {
  CloseHostFile(handle);
  if (wait == nullptr || wait->waited >= wait->limit) {
    RaiseError(OpenFailureError(HostCondition::SharingViolation, OpenMode::Append), site);
  }
  wait->pause =
      wait->pause.count() == 0 ? kFirstLockPause : std::min(wait->pause * 2, kLongestLockPause);
  wait->pause = std::min(wait->pause, wait->limit - wait->waited);
  wait->waited += wait->pause;
}

// `path` opened for `mode`, with the creation and the retries of the modes that write; `created`
// is set on the open that follows a creation. Append mode takes the file's lock: another run
// appending to the same log waits until this line is written and the file closed, so that
// neither finds the end before the other's line is there.
HostOpen OpenFile(const std::string& path, OpenMode mode, bool created, LockWait* lockWait,
                  const CallSite& site) {
  HostAccess access = mode == OpenMode::Read ? HostAccess::ReadOnly : HostAccess::ReadWrite;
  HostOpen opened = OpenHostFile(path, access, mode == OpenMode::Append);
  if (opened.handle >= 0 && opened.failure == HostCondition::SharingViolation) {
    AwaitLock(opened.handle, lockWait, site);
    return {-1, HostCondition::SharingViolation};
  }
  if (opened.handle >= 0) return opened;
  HostCondition condition = opened.failure;
  if (IsDenial(condition) && mode == OpenMode::Write) {
    // Write mode reads only to put back what a save cut short has covered; a file that may be
    // written but not read is saved all the same, without that.
    opened = OpenHostFile(path, HostAccess::WriteOnly);
    if (opened.handle >= 0) return opened;
    condition = opened.failure;
  }
  if (condition == HostCondition::FileMissing && mode != OpenMode::Read && !created) {
    CreateEmptyFile(path, mode, site);
    return OpenFile(path, mode, true, lockWait, site);
  }
  if (IsDenial(condition) && mode == OpenMode::Append) {
    // A file that can be written but not read cannot be searched for its end mark, so append
    // mode refuses it even when write access alone is granted.
    HostOpen writeOnly = OpenHostFile(path, HostAccess::WriteOnly);
    if (writeOnly.handle >= 0) {
      CloseHostFile(writeOnly.handle);
      RaiseError(kPathFileAccessError, site);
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
  RaiseError(OpenFailureError(condition, mode), site);
}

bool HeldOpen(const std::string& resolvedName) {
  for (std::size_t word = 0; word < channelTable.open.size(); ++word) {
    for (std::uint64_t bits = channelTable.open[word]; bits != 0; bits &= bits - 1) {
      std::size_t number = word * kOpenBits + static_cast<std::size_t>(std::countr_zero(bits));
      if (channelTable.records[number]->resolvedName == resolvedName) return true;
    }
  }
  return false;
}

FileChannel& EnterChannel(int number, OpenMode mode, int handle, std::string resolvedName,
                          int recordLength, const CallSite& site) {
  std::unique_ptr<FileChannel>& record = channelTable.records[number];
  std::size_t size = mode != OpenMode::Record ? kTextBufferSize
                     : recordLength >= 1      ? static_cast<std::size_t>(recordLength)
                                              : kClassicRecordLength;
  try {
    if (!record) record = std::make_unique<FileChannel>();
    // Every field starts afresh, as in a record made new; only the buffer's memory is kept.
    std::vector<std::uint8_t> buffer = std::move(record->buffer);
    buffer.assign(size, 0);
    *record = FileChannel{};
    record->buffer = std::move(buffer);
  } catch (const std::bad_alloc&) {
    CloseHostFile(handle);
    RaiseError(kOutOfMemory, site);
  }
  FileChannel& channel = *record;
  channel.number = number;
  channel.mode = mode;
  channel.handle = handle;
  channel.resolvedName = std::move(resolvedName);
  channel.dataAvailable = mode == OpenMode::Read;
  channel.truncatePending = mode == OpenMode::Write;
  OpenWord(number) |= OpenBit(number);
  return channel;
}

// Closes and frees a channel that failed, then ends the run with `error`.
[[noreturn]] void FailChannel(int number, int error, const CallSite& site) {
  CloseHostFile(channelTable.records[number]->handle);
  FreeNumber(number);
  RaiseError(error, site);
}

// Whether byte `at` of `bytes` lies in the 16-byte name field of a whole log line: a double
// quote, the 16 bytes, the three bytes `","`, one to three digits, a double quote, CR LF.
bool InLoggedName(const std::uint8_t* bytes, std::size_t length, std::size_t at) {
  for (std::size_t quote = at - std::min(at, kLoggedNameLength); quote < at; ++quote) {
    std::size_t digits = quote + 1 + kLoggedNameLength + 3;
    if (bytes[quote] != '"' || digits > length) continue;
    if (bytes[digits - 3] != '"' || bytes[digits - 2] != ',' || bytes[digits - 1] != '"') continue;
    std::size_t end = digits;
    while (end < length && end - digits < 3 && bytes[end] >= '0' && bytes[end] <= '9') ++end;
    if (end == digits || end + 3 > length) continue;
    if (bytes[end] == '"' && bytes[end + 1] == kCr && bytes[end + 2] == kLf) return true;
  }
  return false;
}

// Appending starts at the first Ctrl-Z of the file's last 128 bytes, where an editor leaves its
// end mark, else at the end of the file. A Ctrl-Z inside the name of a whole log line is part of
// that name (names are logged as they stand) and is passed over, so that no logged line is lost.
// `size` is the file's size under the lock.
void PositionForAppend(FileChannel& channel, std::uint64_t size, const CallSite& site) {
  // The scan looks at the last 128 bytes; the name field's line may begin up to 16 bytes before.
  std::uint64_t scanned = std::min<std::uint64_t>(size, kAppendScanLength);
  std::uint64_t context = std::min<std::uint64_t>(size - scanned, kLoggedNameLength);
  std::uint64_t start = size - scanned - context;
  std::array<std::uint8_t, kAppendScanLength + kLoggedNameLength> tail;
  HostTransfer got = ReadHostBytes(channel.handle, start, tail.data(), scanned + context);
  if (got.failure != HostCondition::None) {
    FailChannel(channel.number, TransferFailureError(got.failure), site);
  }
  channel.oldSize = size;
  channel.position = start + got.count;
  // Most logs hold no Ctrl-Z at all: memchr passes over the bytes many at a time.
  for (std::size_t at = context; at < got.count; ++at) {
    const void* mark = std::memchr(tail.data() + at, kCtrlZ, got.count - at);
    if (mark == nullptr) break;
    at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(mark) - tail.data());
    if (!InLoggedName(tail.data(), got.count, at)) {
      channel.position = start + at;
      break;
    }
  }
  channel.writeStart = channel.position;
}

FileChannel& OpenedChannel(int number, const CallSite& site) {
  FileChannel* channel = FindChannel(number);
  if (channel == nullptr) RaiseError(kBadFileNameOrNumber, site);
  return *channel;
}

FileChannel& ReadChannel(int number, const CallSite& site) {
  FileChannel& channel = OpenedChannel(number, site);
  if (channel.mode != OpenMode::Read) RaiseError(kBadFileMode, site);
  return channel;
}

// Keeps the old bytes that the pending bytes are about to cover, so that a write cut short can
// put them back. Appending mostly starts at the end, where nothing is covered and nothing read.
void KeepOverwritten(FileChannel& channel) {
  if (channel.position >= channel.oldSize) return;
  std::size_t covered = static_cast<std::size_t>(
      std::min<std::uint64_t>(channel.held, channel.oldSize - channel.position));
  std::size_t kept = channel.overwritten.size();
  channel.overwritten.resize(kept + covered);
  HostTransfer got =
      ReadHostBytes(channel.handle, channel.position, channel.overwritten.data() + kept, covered);
  channel.overwritten.resize(kept + got.count);
}

// Puts the file back as it was before the channel wrote to it: its old bytes where the channel's
// bytes went, and its old length. The run is failing already; what this cannot mend stays as
// it is.
void RestoreOldBytes(const FileChannel& channel, std::uint64_t writtenEnd) {
  std::size_t covered = static_cast<std::size_t>(std::min<std::uint64_t>(
      channel.overwritten.size(), writtenEnd - std::min(writtenEnd, channel.writeStart)));
  WriteHostBytes(channel.handle, channel.writeStart, channel.overwritten.data(), covered);
  CutHostFile(channel.handle, channel.oldSize);
}

// Writes the pending bytes at the channel's position, over the old bytes there; 0, or the error
// number of the failure, after which the file holds what it held before the channel wrote to it,
// so that a log line or a saved path is never left torn.
int WritePending(FileChannel& channel) {
  KeepOverwritten(channel);
  HostTransfer wrote =
      WriteHostBytes(channel.handle, channel.position, channel.buffer.data(), channel.held);
  int failure = wrote.failure != HostCondition::None ? TransferFailureError(wrote.failure)
                : wrote.count < channel.held         ? kDiskFull
                                                     : 0;
  channel.position += wrote.count;
  channel.held = 0;
  if (failure != 0) RestoreOldBytes(channel, channel.position);
  return failure;
}

// A write-mode file loses what stands behind the bytes written only once they are all written:
// a save never leaves a file that is neither the old one nor the new one.
int CutBehindWrittenBytes(FileChannel& channel) {
  if (!channel.truncatePending || channel.position == 0) return 0;
  channel.truncatePending = false;
  if (channel.position >= channel.oldSize) return 0;
  HostCondition cut = CutHostFile(channel.handle, channel.position);
  if (cut == HostCondition::None) return 0;
  RestoreOldBytes(channel, channel.position);
  return TransferFailureError(cut);
}

}  // namespace

bool OpenChannel(int number, const std::string& name, OpenMode mode, int recordLength,
                 LockWait* lockWait, CallSite site) {
  std::string resolved = ResolveFileName(name, site);
  if (number < 1 || number > kLastChannelNumber) RaiseError(kBadFileNameOrNumber, site);
  if (IsChannelOpen(number)) RaiseError(kFileAlreadyOpen, site);
  if (IsTextOutput(mode) && HeldOpen(resolved)) RaiseError(kFileAlreadyOpen, site);
  HostOpen opened = OpenFile(MapToHostPath(resolved, site), mode, false, lockWait, site);
  if (opened.handle < 0) return false;  // the lock is held: the caller pauses and tries again
  FileChannel& channel =
      EnterChannel(number, mode, opened.handle, std::move(resolved), recordLength, site);
  if (mode == OpenMode::Append) PositionForAppend(channel, opened.size, site);
  if (mode == OpenMode::Write) channel.oldSize = opened.size;
  return true;
}

void CloseChannel(int number, CallSite site) {
  FileChannel* channel = FindChannel(number);
  if (channel == nullptr) return;
  if (IsTextOutput(channel->mode)) FlushChannel(number, site);
  int cut = CutBehindWrittenBytes(*channel);
  if (cut != 0) FailChannel(number, cut, site);
  int handle = channel->handle;
  FreeNumber(number);
  // Some file systems report lost writes only at the close.
  HostCondition closed = CloseHostFile(handle);
  if (closed != HostCondition::None) RaiseError(TransferFailureError(closed), site);
}

void CloseAllChannels(CallSite site) {
  for (int number = 1; number <= kLastChannelNumber; ++number) CloseChannel(number, site);
}

bool AnyChannelOpen() {
  return std::any_of(channelTable.open.begin(), channelTable.open.end(),
                     [](std::uint64_t bits) { return bits != 0; });
}

bool IsChannelOpen(int number) {
  return FindChannel(number) != nullptr;
}

FileChannel* FindChannel(int number) {
  if (number < 1 || number > kLastChannelNumber || !(OpenWord(number) & OpenBit(number))) {
    return nullptr;
  }
  return channelTable.records[number].get();
}

int ReadByte(int number, CallSite site) {
  FileChannel& channel = ReadChannel(number, site);
  if (!channel.dataAvailable) return kEndOfFile;
  if (channel.next == channel.held) {
    HostTransfer got =
        ReadHostBytes(channel.handle, channel.position, channel.buffer.data(), kTextBufferSize);
    if (got.failure != HostCondition::None) RaiseError(TransferFailureError(got.failure), site);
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

void UnreadByte(int number, CallSite site) {
  FileChannel& channel = ReadChannel(number, site);
  if (channel.next > 0) --channel.next;
}

void WriteByte(int number, std::uint8_t byte, CallSite site) {
  FileChannel& channel = OpenedChannel(number, site);
  if (!IsTextOutput(channel.mode)) RaiseError(kBadFileMode, site);
  if (channel.held == kTextBufferSize) FlushChannel(number, site);
  channel.buffer[channel.held++] = byte;
}

void WriteBytes(int number, std::string_view bytes, CallSite site) {
  if (bytes.empty()) return;
  FileChannel& channel = OpenedChannel(number, site);
  if (!IsTextOutput(channel.mode)) RaiseError(kBadFileMode, site);
  while (!bytes.empty()) {
    if (channel.held == kTextBufferSize) FlushChannel(number, site);
    std::size_t taken = std::min(bytes.size(), kTextBufferSize - channel.held);
    std::memcpy(channel.buffer.data() + channel.held, bytes.data(), taken);
    channel.held += taken;
    bytes.remove_prefix(taken);
  }
}

void FlushChannel(int number, CallSite site) {
  FileChannel& channel = OpenedChannel(number, site);
  if (!IsTextOutput(channel.mode) || channel.held == 0) return;
  int failure = WritePending(channel);
  if (failure != 0) FailChannel(number, failure, site);
}

std::size_t ReadRecordBytes(int number, std::uint64_t offset, CallSite site) {
  FileChannel& channel = OpenedChannel(number, site);
  if (channel.mode != OpenMode::Record) RaiseError(kBadFileMode, site);
  HostTransfer got =
      ReadHostBytes(channel.handle, offset, channel.buffer.data(), channel.buffer.size());
  if (got.failure != HostCondition::None) RaiseError(TransferFailureError(got.failure), site);
  return got.count;
}
