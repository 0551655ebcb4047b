// Where the files of DOS names live on the host. Drive C: is the directory the program was
// started in, drive Z: the host's root directory; A: and B: are drives with no medium in them;
// there are no other drives. Besides the drives: the host spelling of PC names and what kind of
// entry a host path is (host_lookups.h has the entries of a host directory).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host/host_errors.h"

// Makes `hostDir` the directory of drive C: (the directory it names now), and forgets the lookups
// remembered. Until this is called, drive C: is the process's current directory at the first use
// of a name.
void SetStartDirectory(const std::string& hostDir);

// Whether `drive` (an upper-case letter) is one of the system's drives.
bool DriveExists(char drive);

// Sets `root` to the host directory at the root of `drive` (an upper-case letter), good until
// drive C: is made another directory, and gives None; NotReady for a drive with no medium in it,
// NoSuchDrive for a letter with no drive.
HostCondition DriveRoot(char drive, std::string_view& root);

// `name` inside host directory `directory`.
std::string JoinHostPath(const std::string& directory, std::string_view name);

// Makes the host directory `path` the path of `name` inside it, as JoinHostPath gives it.
void AppendHostName(std::string& path, std::string_view name);

// What a host path is, following links.
enum class HostEntryKind {
  Missing,       // nothing of that name (or a part of the path is no directory)
  File,          // a plain file, or a link to one
  Directory,     // a directory, or a link to one
  Other,         // a device, pipe or socket
  DanglingLink,  // a link that leads nowhere
  Unreachable,   // the host refused to say: no search permission, a path too long, ...
};
HostEntryKind KindOfHostEntry(const std::string& path);

// The UTF-8 host spelling of a name of PC bytes: bytes 128 to 255 become their code page 437
// characters.
std::string HostNameFromPc(std::string_view pcName);

// The PC bytes of a UTF-8 host name, or nothing when it is not valid UTF-8 or holds a character
// outside code page 437.
std::optional<std::string> PcNameFromHost(std::string_view hostName);
