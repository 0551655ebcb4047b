/*
 * Finds message texts by id in one constant table; an error number becomes an id by adding 0x1000,
 * and a number with no text of its own gets the unprintable-error text.
 */
#include "errors/message_table.h"

namespace {

struct MessageRecord {
  std::uint16_t id;
  const char* text;
};

// Scanned in order; the first record with the wanted id wins and 0xFFFF ends the table.
constexpr MessageRecord kMessageTable[] = {
    {0x1005, "Illegal function call"},
    {0x1007, "Out of memory"},
    {0x1034, "Bad file name or number"},
    {0x1035, "File not found"},
    {0x1036, "Bad file mode"},
    {0x1037, "File already open"},
    {0x1039, "Device I/O error"},
    {0x103D, "Disk full"},
    {0x103E, "Input past end of file"},
    {0x103F, "Bad record number"},
    {0x1040, "Bad file name"},
    {0x1043, "Too many files"},
    {0x1044, "Device unavailable"},
    {0x1046, "Permission denied"},
    {0x1047, "Disk not ready"},
    {0x1048, "Disk-media error"},
    {0x104B, "Path/File access error"},
    {0x104C, "Path not found"},
    {kUnprintableErrorId, "Unprintable error"},
    {kRedoFromStartId, "Redo from start"},
    {kHitAnyKeyId, "Hit any key to return to system"},
    {kInId, " in "},
    {kModuleId, "module "},
    {kAtAddressId, " at address "},
    {kBreakId, "*Break*"},
    {0x9800, "Requires DOS 2.10 or later"},
    {0xFFFF, ""},
};

}  // namespace

std::optional<std::string> LookupMessage(std::uint16_t id) {
  for (const MessageRecord& record : kMessageTable) {
    // Tested before the id is compared, so a lookup of 0xFFFF itself gives no message instead of
    // the end record's empty text.
    if (record.id == 0xFFFF) break;
    if (record.id == id) return std::string(record.text);
  }
  return std::nullopt;
}

std::string ErrorMessage(int number) {
  // The range keeps the sum within 0x1001 to 0x10FF, so no number can wrap in the cast or reach a
  // record such as 0x9800. Error 53 is 0x35 and finds 0x1035, "File not found"; error 6 finds no
  // record and falls through.
  if (number >= 1 && number <= 255) {
    if (auto text = LookupMessage(static_cast<std::uint16_t>(0x1000 + number))) return *text;
  }
  // Dereferenced without a check, so the table must keep its kUnprintableErrorId record.
  return *LookupMessage(kUnprintableErrorId);
}
