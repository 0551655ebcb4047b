// The directory file "master" of a data directory: 53-byte records, the first holding the number
// of entries, each following one describing one price data file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "errors/error_stop.h"

// One entry record, as its bytes stand in the record buffer. The dates are MBF singles, kept as
// their four bytes in file order.
struct MasterRecord {
  std::uint8_t fileNumber = 0;
  std::uint8_t fieldCount = 0;
  std::string entryName;  // 16 bytes as stored, trailing blanks and NUL bytes included
  std::array<std::uint8_t, 4> startDate{};
  std::array<std::uint8_t, 4> endDate{};
  std::string ticker;  // 16 bytes
};

// Opens `dataPath` followed directly by "master" on channel 1 in record mode (53-byte records;
// a missing file is created empty and stays) and gives the entry count: the signed 16-bit
// little-endian number in the first two bytes (0 for an empty file). Fails with 5 when the name
// would be longer than a string can be (a data path over 32,761 bytes), else as OpenChannel and
// ReadRecord do (76 for a missing directory, 71, 68, 64, 75, ...).
float OpenDirectoryFile(const std::string& dataPath);

// Fills the record buffer of `channel` with record `recordNumber` (1 is the first); bytes past
// the end of the file read as zeros. Fails with 63 for a number below 1 or an offset beyond 32
// bits, 52 when the channel is not open, 54 when it is not in record mode, and 70, 75 or 57 when
// the host refuses the read. Every error carries `site`, the call that asked for the record.
void ReadRecord(int channel, std::int32_t recordNumber, CallSite site = CallSite::current());

// Puts the entry fields of the record in the buffer of `channel` into `record`. Its strings keep
// their storage, so that one record filled entry after entry allocates nothing after the first.
// Fails with 52 or 54 as ReadRecord.
void CopyRecordFields(int channel, MasterRecord& record, CallSite site = CallSite::current());

// The name of an entry's data file: "F", the file number in decimal, ".dat" ("F7.dat").
std::string DataFileName(std::uint8_t fileNumber);
