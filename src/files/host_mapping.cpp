#include "files/host_mapping.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "errors/error_numbers.h"
#include "files/channel_errors.h"
#include "files/dos_names.h"
#include "platform/host_paths.h"

namespace {

std::string CaseChanged(std::string_view text, char from, char to) {
  std::string out(text);
  for (char& c : out) {
    if (c >= from && c < from + 26) c = static_cast<char>(c - from + to);
  }
  return out;
}

// The name of the entry of host directory `directory` that `component` names, or nothing.
// When the directory cannot be read, nothing is found and the caller's plain spelling is tried.
std::optional<std::string> FindHostEntry(const std::string& directory, std::string_view component) {
  std::optional<std::string> best;
  bool bestDiffersInCaseOnly = false;
  for (const std::string& name : HostEntriesLike(directory, component.front())) {
    std::optional<std::string> pcName = PcNameFromHost(name);
    if (!pcName || CanonicalComponent(*pcName) != component) continue;
    bool differsInCaseOnly = CaseChanged(*pcName, 'a', 'A') == component;
    if (best && (differsInCaseOnly < bestDiffersInCaseOnly ||
                 (differsInCaseOnly == bestDiffersInCaseOnly && name >= *best))) {
      continue;
    }
    best = name;
    bestDiffersInCaseOnly = differsInCaseOnly;
  }
  return best;
}

}  // namespace

std::string MapToHostPath(const std::string& resolvedName, CallSite site) {
  std::string host;
  HostCondition drive = DriveRoot(resolvedName.empty() ? '\0' : resolvedName[0], host);
  if (drive != HostCondition::None) RaiseError(TransferFailureError(drive), site);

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
    if (!last && KindOfHostEntry(host) != HostEntryKind::Directory) {
      RaiseError(kPathNotFound, site);
    }
  }
  return host;
}
