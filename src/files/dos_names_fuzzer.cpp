// Name resolution on arbitrary names: every name either fails with one of the name errors or
// resolves to a full name that keeps every DOS rule, resolves to itself again, and maps onto a
// host path inside its drive. The host is the target's scratch directory only: drive C:, with
// one subdirectory; a name on Z: is mapped as the same name on C:.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "errors/error_stop.h"
#include "files/dos_names.h"
#include "files/host_mapping.h"
#include "fuzz_support.h"

namespace {

constexpr std::string_view kForbidden = "\"+,:;<=>[]|*?/";

bool IsLowerAscii(char c) {
  return c >= 'a' && c <= 'z';
}

// One component as resolution leaves it: a base of 1 to 8 characters and, after a dot, an
// extension of up to 3 (an empty one keeps its dot); upper case; nothing DOS keeps out of names.
void CheckComponent(std::string_view component) {
  std::size_t dot = component.find('.');
  std::string_view base = component.substr(0, dot);
  FUZZ_REQUIRE(!base.empty() && base.size() <= 8);
  if (dot != std::string_view::npos) {
    std::string_view extension = component.substr(dot + 1);
    FUZZ_REQUIRE(extension.size() <= 3);
    FUZZ_REQUIRE(extension.find('.') == std::string_view::npos);
  }
  for (char c : component) {
    FUZZ_REQUIRE(static_cast<unsigned char>(c) >= 0x20);
    FUZZ_REQUIRE(kForbidden.find(c) == std::string_view::npos);
    FUZZ_REQUIRE(c != '\\' && !IsLowerAscii(c));
  }
}

// "X:\" and then the components separated by "\"; doubled and closing separators stay.
void CheckResolvedName(const std::string& resolved) {
  FUZZ_REQUIRE(resolved.size() >= 3 && resolved.size() <= kLongestResolvedName);
  FUZZ_REQUIRE(!IsLowerAscii(resolved[0]) && resolved[1] == ':' && resolved[2] == '\\');
  std::string_view rest = std::string_view(resolved).substr(3);
  while (!rest.empty()) {
    std::size_t end = rest.find('\\');
    if (end != 0) CheckComponent(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
}

// The host path of a name on C: lies in the start directory, and no component of it climbs out.
// Drive Z: is the host's root, whose entries differ from one machine and one moment to the next;
// the walk below it is the walk below C:, so a name on Z: is mapped as the same name on C:.
void CheckHostPath(const std::string& resolved) {
  std::string onHost = resolved[0] == 'Z' ? "C" + resolved.substr(1) : resolved;
  std::string host;
  try {
    host = MapToHostPath(onHost);
  } catch (const RunStop& stop) {
    FUZZ_REQUIRE(stop.stopCode == 68 || stop.stopCode == 71 || stop.stopCode == 75 ||
                 stop.stopCode == 76);
    FUZZ_REQUIRE((stop.stopCode == 71) == (resolved[0] == 'A' || resolved[0] == 'B'));
    return;
  }
  FUZZ_REQUIRE(onHost[0] == 'C');
  const std::string& root = ScratchDirectory();
  FUZZ_REQUIRE(host.compare(0, root.size(), root) == 0);
  FUZZ_REQUIRE(host.find("/../") == std::string::npos && host.find("/./") == std::string::npos);
  FUZZ_REQUIRE(host.size() < 3 || host.compare(host.size() - 3, 3, "/..") != 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Drive C: holds one directory, so that names with a directory in them reach a host entry.
  std::filesystem::create_directory(ScratchDirectory() + "/sub");
  StartInScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StartInput();
  std::string name(reinterpret_cast<const char*>(data), size);
  std::string resolved;
  try {
    resolved = ResolveFileName(name);
  } catch (const RunStop& stop) {
    FUZZ_REQUIRE(stop.stopCode == 52 || stop.stopCode == 64 || stop.stopCode == 68);
    FUZZ_REQUIRE((stop.stopCode == 52) == name.empty());
    return 0;
  }
  CheckResolvedName(resolved);
  // A full name names the same file as the name it came from.
  FUZZ_REQUIRE(ResolveFileName(resolved) == resolved);
  CheckHostPath(resolved);

  if (std::optional<std::string> component = CanonicalComponent(name)) {
    CheckComponent(*component);
    FUZZ_REQUIRE(CanonicalComponent(*component) == component);
  }
  return 0;
}
