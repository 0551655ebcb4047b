// Where the files of DOS names live on the host. Drive C: is the directory the program was
// started in, drive Z: the host's root directory; A: and B: are drives with no medium in them;
// there are no other drives. This is the one place that turns a DOS name into a host path.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// Makes `hostDir` the directory of drive C:. Until this is called, drive C: is the process's
// current directory at the first use of a name.
void SetStartDirectory(const std::string& hostDir);

// Whether `drive` (an upper-case letter) is one of the system's drives.
bool DriveExists(char drive);

// The host path of the resolved name `resolvedName` (as ResolveFileName gives it). Each component
// names the host entry whose own name, put through the DOS name rules, gives that component; an
// entry that equals it but for letter case is preferred, then the first in byte order. When the
// last component names no entry, the result is where that file is to be created: its lower-case
// spelling in the directory. Fails with 71 on A: and B:, 68 on a drive that does not exist, and
// 76 when a directory component is missing or is not a directory.
std::string MapToHostPath(const std::string& resolvedName);

// Lookups of a name in a host directory are remembered while the directory's identity and times
// stay as they were, once those times are at least this old; younger times could still be
// stamped again unchanged (file systems stamp times in steps of up to two seconds). Tests set
// another age; a negative one trusts every directory at once.
inline constexpr std::chrono::seconds kLookupSettledAge{3};
void SetLookupSettledAge(std::chrono::nanoseconds age);

// The UTF-8 host spelling of a name of PC bytes: bytes 128 to 255 become their code page 437
// characters.
std::string HostNameFromPc(std::string_view pcName);

// The PC bytes of a UTF-8 host name, or nothing when it is not valid UTF-8 or holds a character
// outside code page 437.
std::optional<std::string> PcNameFromHost(std::string_view hostName);
