// The message table: every text the error stop and the line input take by number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Ids of the records that are not error texts.
inline constexpr std::uint16_t kUnprintableErrorId = 0x10FF;
inline constexpr std::uint16_t kRedoFromStartId = 0x8000;
inline constexpr std::uint16_t kHitAnyKeyId = 0x8007;
inline constexpr std::uint16_t kInId = 0x8008;
inline constexpr std::uint16_t kModuleId = 0x800B;
inline constexpr std::uint16_t kAtAddressId = 0x800C;
inline constexpr std::uint16_t kBreakId = 0x800D;

// The 8-byte module name every error report shows.
inline constexpr const char* kModuleName = "KAVORIN ";

// The text stored under `id`: the first record with that id, scanning from the start; nothing
// when no record has it.
std::optional<std::string> LookupMessage(std::uint16_t id);

// The text of error `number` (1 to 255): the record 0x1000 + number, or "Unprintable error".
std::string ErrorMessage(int number);
