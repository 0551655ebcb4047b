#include "files/host_paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "errors/error_stop.h"
#include "files/dos_names.h"
#include "values/pc_characters.h"

namespace {

constexpr int kDeviceUnavailable = 68;
constexpr int kDiskNotReady = 71;
constexpr int kPathNotFound = 76;

enum class DriveKind { NoMedium, StartDirectory, HostRoot };

struct Drive {
  char letter;
  DriveKind kind;
};

// Two floppy drives that are always empty, the starting directory as the hard disk, and the
// host's root as a last drive, through which every host directory can be named.
constexpr Drive kDrives[] = {
    {'A', DriveKind::NoMedium},
    {'B', DriveKind::NoMedium},
    {'C', DriveKind::StartDirectory},
    {'Z', DriveKind::HostRoot},
};

std::string& StartDirectory() {
  static std::string directory;
  if (directory.empty()) {
    std::vector<char> buffer(4096);
    directory = getcwd(buffer.data(), buffer.size()) != nullptr ? buffer.data() : ".";
  }
  return directory;
}

const Drive* FindDrive(char letter) {
  auto found = std::find_if(std::begin(kDrives), std::end(kDrives),
                            [letter](const Drive& drive) { return drive.letter == letter; });
  return found == std::end(kDrives) ? nullptr : found;
}

std::string CaseChanged(std::string_view text, char from, char to) {
  std::string out(text);
  for (char& c : out) {
    if (c >= from && c < from + 26) c = static_cast<char>(c - from + to);
  }
  return out;
}

std::string JoinHostPath(const std::string& directory, const std::string& name) {
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

bool IsHostDirectory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A cheap test that lets most entries of a directory be passed over without converting their
// names: the first character must agree but for letter case.
bool MayMatch(std::string_view hostName, std::string_view component) {
  auto first = static_cast<unsigned char>(hostName.front());
  auto wanted = static_cast<unsigned char>(component.front());
  if (wanted >= 0x80) return first >= 0x80;
  return (first >= 'a' && first <= 'z' ? first - 'a' + 'A' : first) == wanted;
}

// The name of the entry of host directory `directory` that `component` names, or nothing.
// When the directory cannot be read, nothing is found and the caller's plain spelling is tried.
std::optional<std::string> FindHostEntry(const std::string& directory, std::string_view component) {
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return std::nullopt;
  std::optional<std::string> best;
  bool bestDiffersInCaseOnly = false;
  while (const dirent* entry = readdir(stream)) {
    std::string_view name = entry->d_name;
    if (!MayMatch(name, component)) continue;
    std::optional<std::string> pcName = PcNameFromHost(name);
    if (!pcName || CanonicalComponent(*pcName) != component) continue;
    bool differsInCaseOnly = CaseChanged(*pcName, 'a', 'A') == component;
    if (best && (differsInCaseOnly < bestDiffersInCaseOnly ||
                 (differsInCaseOnly == bestDiffersInCaseOnly && name >= *best))) {
      continue;
    }
    best = std::string(name);
    bestDiffersInCaseOnly = differsInCaseOnly;
  }
  closedir(stream);
  return best;
}

}  // namespace

void SetStartDirectory(const std::string& hostDir) {
  std::string directory = hostDir;
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  StartDirectory() = directory;
}

bool DriveExists(char drive) {
  return FindDrive(drive) != nullptr;
}

std::string MapToHostPath(const std::string& resolvedName) {
  const Drive* drive = resolvedName.empty() ? nullptr : FindDrive(resolvedName[0]);
  if (drive == nullptr) RaiseError(kDeviceUnavailable);
  if (drive->kind == DriveKind::NoMedium) RaiseError(kDiskNotReady);
  std::string host = drive->kind == DriveKind::StartDirectory ? StartDirectory() : "/";

  // The resolved name is "X:\" followed by its components, each but the first led by "\".
  std::string_view rest =
      std::string_view(resolvedName).substr(std::min<std::size_t>(3, resolvedName.size()));
  while (!rest.empty()) {
    std::size_t end = std::min(rest.find('\\'), rest.size());
    std::string_view component = rest.substr(0, end);
    bool last = end == rest.size();
    rest.remove_prefix(last ? end : end + 1);
    std::optional<std::string> entry = FindHostEntry(host, component);
    host = JoinHostPath(host, entry ? *entry : HostNameFromPc(CaseChanged(component, 'A', 'a')));
    if (!last && !IsHostDirectory(host)) RaiseError(kPathNotFound);
  }
  return host;
}

std::string HostNameFromPc(std::string_view pcName) {
  std::string out;
  out.reserve(pcName.size());
  for (char c : pcName) {
    auto byte = static_cast<unsigned char>(c);
    AppendUtf8(out, byte < 0x80 ? byte : PcCharacter(byte));
  }
  return out;
}

std::optional<std::string> PcNameFromHost(std::string_view hostName) {
  std::string out;
  for (std::size_t at = 0; at < hostName.size();) {
    if (static_cast<unsigned char>(hostName[at]) < 0x80) {
      out += hostName[at++];
      continue;
    }
    int code = PcCodeOfCharacter(TakeUtf8(hostName, at));
    if (code < 0x80) return std::nullopt;
    out += static_cast<char>(code);
  }
  return out;
}
