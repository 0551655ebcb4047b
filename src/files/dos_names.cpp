#include "files/dos_names.h"

#include <algorithm>
#include <array>
#include <vector>

#include "errors/error_numbers.h"
#include "errors/error_stop.h"
#include "platform/host/host_paths.h"

namespace {

// Bytes that DOS keeps out of names, the two wildcards included: a name to open names one file.
constexpr std::string_view kForbiddenChars = "\"+,:;<=>[]|*?";

constexpr std::array<std::string_view, 9> kDeviceNames = {
    "KYBD", "SCRN", "CONS", "COM1", "COM2", "LPT1", "LPT2", "LPT3", "PIPE",
};

constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kExtensionLength = 3;

char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// The control characters and kForbiddenChars, by byte: every byte of every name is looked up.
constexpr std::array<bool, 256> kForbiddenBytes = [] {
  std::array<bool, 256> forbidden{};
  for (std::size_t byte = 0; byte < 0x20; ++byte) forbidden[byte] = true;
  for (char c : kForbiddenChars) forbidden[static_cast<unsigned char>(c)] = true;
  return forbidden;
}();

bool IsForbidden(char c) {
  return kForbiddenBytes[static_cast<unsigned char>(c)];
}

// Device names are recognised by their first four characters and the colon alone; whatever
// follows the colon does not matter.
bool NamesDevice(const std::string& name) {
  if (name.size() < 5 || name[4] != ':') return false;
  std::string head;
  for (std::size_t i = 0; i < 4; ++i) head += UpperAscii(name[i]);
  return std::find(kDeviceNames.begin(), kDeviceNames.end(), head) != kDeviceNames.end();
}

// One component cut to eight-plus-three, added to `out`. A ninth character in the base name
// starts the extension by itself, so a long name's later dot counts as its second; extension
// characters after the third are dropped but must still be valid.
bool CutComponent(std::string_view raw, std::string& out) {
  if (raw.empty() || raw.front() == '.') return false;
  std::size_t baseLength = 0;
  std::size_t extensionLength = 0;
  bool inExtension = false;
  for (char c : raw) {
    if (IsForbidden(c) || IsSeparator(c)) return false;
    if (c == '.') {
      if (inExtension) return false;
      inExtension = true;
      out += '.';
      continue;
    }
    if (!inExtension && baseLength == kBaseLength) {
      inExtension = true;
      out += '.';
    }
    if (!inExtension) {
      ++baseLength;
      out += UpperAscii(c);
    } else if (extensionLength < kExtensionLength) {
      ++extensionLength;
      out += UpperAscii(c);
    }
  }
  // An empty extension keeps its dot: "NAME." is a name of its own, not another spelling of
  // "NAME".
  return true;
}

// The pieces of a full name follow its drive and root, "X:\\", with one "\\" between two.
void DropLastPiece(std::string& resolved, std::size_t& pieces) {
  resolved.resize(--pieces == 0 ? 3 : resolved.rfind('\\'));
}

// Adds to `resolved` ("X:\\") the pieces between the separators of `path` (what follows the
// root's separator), with each "." piece gone and each ".." applied. Every separator stays in the
// name, so a doubled or a closing separator leaves an empty piece, which counts towards the
// name's length as its separator does.
void AddPieces(std::string_view path, std::string& resolved, const CallSite& site) {
  std::size_t pieces = 0;
  while (true) {
    std::size_t end = 0;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    std::string_view raw = path.substr(0, end);
    if (raw == "..") {
      // It climbs out of the directory before it, and out of the empty pieces in between: a
      // piece ends with the separator there when it is empty.
      while (pieces > 0 && resolved.back() == '\\') DropLastPiece(resolved, pieces);
      if (pieces == 0) RaiseError(kBadFileName, site);
      DropLastPiece(resolved, pieces);
    } else if (raw != ".") {
      if (pieces++ > 0) resolved += '\\';
      if (!raw.empty() && !CutComponent(raw, resolved)) RaiseError(kBadFileName, site);
    }
    if (end == path.size()) break;
    path.remove_prefix(end + 1);
  }
}

}  // namespace

std::string ResolveFileName(const std::string& name, CallSite site) {
  if (name.empty()) RaiseError(kBadFileNameOrNumber, site);
  if (NamesDevice(name)) RaiseError(kDeviceUnavailable, site);
  char drive = kCurrentDrive;
  std::string_view rest = name;
  if (name.size() >= 2 && name[1] == ':') {
    drive = UpperAscii(name[0]);
    rest.remove_prefix(2);
  }
  // Only a relative name needs the drive's current directory, so only a relative name finds out
  // here that the drive is not there. The current directory is the root on every drive.
  bool relative = rest.empty() || !IsSeparator(rest.front());
  if (relative && !DriveExists(drive)) RaiseError(kDeviceUnavailable, site);

  // A relative name starts in the root, framed by its separator; a full one after the root's.
  if (!relative) rest.remove_prefix(1);
  std::string resolved{drive, ':', '\\'};
  AddPieces(rest, resolved, site);
  if (resolved.size() > kLongestResolvedName) RaiseError(kBadFileName, site);
  return resolved;
}

std::optional<std::string> CanonicalComponent(std::string_view name) {
  std::string cut;
  if (!CutComponent(name, cut)) return std::nullopt;
  return cut;
}
