#include "files/directory_file.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "errors/error_numbers.h"
#include "errors/error_stop.h"
#include "files/channels.h"
#include "values/number_text.h"
#include "values/strings.h"

namespace {

constexpr int kRecordLength = 53;

// Where the fields stand in an entry record.
constexpr std::size_t kFileNumberAt = 0;
constexpr std::size_t kFieldCountAt = 4;
constexpr std::size_t kEntryNameAt = 7;
constexpr std::size_t kStartDateAt = 25;
constexpr std::size_t kEndDateAt = 29;
constexpr std::size_t kTickerAt = 36;
constexpr std::size_t kTextFieldLength = 16;

FileChannel& RecordChannel(int number, const CallSite& site) {
  FileChannel* channel = FindChannel(number);
  if (channel == nullptr) RaiseError(kBadFileNameOrNumber, site);
  if (channel->mode != OpenMode::Record) RaiseError(kBadFileMode, site);
  return *channel;
}

// The bytes of a field; a record buffer shorter than the field reads as zeros where it ends.
template <std::size_t N>
std::array<std::uint8_t, N> FieldBytes(const FileChannel& channel, std::size_t at) {
  std::array<std::uint8_t, N> bytes{};
  const std::vector<std::uint8_t>& buffer = channel.buffer;
  if (at + N <= buffer.size()) {
    std::memcpy(bytes.data(), buffer.data() + at, N);
  } else {
    for (std::size_t i = 0; at + i < buffer.size(); ++i) bytes[i] = buffer[at + i];
  }
  return bytes;
}

// A text field into `text`. A string that holds a field already, as one of a record filled
// before does, has the bytes copied over its own.
void CopyFieldText(const FileChannel& channel, std::size_t at, std::string& text) {
  if (text.size() != kTextFieldLength) text.assign(kTextFieldLength, '\0');
  std::array<std::uint8_t, kTextFieldLength> bytes = FieldBytes<kTextFieldLength>(channel, at);
  std::memcpy(text.data(), bytes.data(), kTextFieldLength);
}

}  // namespace

float OpenDirectoryFile(const std::string& dataPath) {
  // The name is formed as any string is, so a data path too long to take "master" behind it
  // fails with 5 before anything is opened or created.
  OpenChannel(kDirectoryChannelNumber, Concat(dataPath, "master"), OpenMode::Record, kRecordLength);
  ReadRecord(kDirectoryChannelNumber, 1);
  std::array<std::uint8_t, 2> count = FieldBytes<2>(*FindChannel(kDirectoryChannelNumber), 0);
  return static_cast<float>(static_cast<std::int16_t>(count[0] | count[1] << 8));
}

void ReadRecord(int channel, std::int32_t recordNumber, CallSite site) {
  if (recordNumber < 1) RaiseError(kBadRecordNumber, site);
  FileChannel& file = RecordChannel(channel, site);
  std::uint64_t offset = static_cast<std::uint64_t>(recordNumber - 1) * file.buffer.size();
  if (offset > std::numeric_limits<std::uint32_t>::max()) RaiseError(kBadRecordNumber, site);
  // One positioned read: the record's place and its bytes in one call.
  std::size_t done = ReadRecordBytes(channel, offset, site);
  // A record cut short by the end of the file, or wholly behind it, reads as zeros from there.
  std::fill(file.buffer.begin() + static_cast<std::ptrdiff_t>(done), file.buffer.end(), 0);
}

void CopyRecordFields(int channel, MasterRecord& record, CallSite site) {
  const FileChannel& file = RecordChannel(channel, site);
  record.fileNumber = FieldBytes<1>(file, kFileNumberAt)[0];
  record.fieldCount = FieldBytes<1>(file, kFieldCountAt)[0];
  CopyFieldText(file, kEntryNameAt, record.entryName);
  record.startDate = FieldBytes<4>(file, kStartDateAt);
  record.endDate = FieldBytes<4>(file, kEndDateAt);
  CopyFieldText(file, kTickerAt, record.ticker);
}

std::string DataFileName(std::uint8_t fileNumber) {
  // At most eight bytes: held in the string itself, appended without an allocation.
  std::string name = "F";
  name += FileNumberText(fileNumber);
  name += ".dat";
  return name;
}
