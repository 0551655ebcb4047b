#include "files/host_mapping.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "errors/error_numbers.h"
#include "files/channel_errors.h"
#include "files/dos_names.h"
#include "platform/host/host_lookups.h"
#include "platform/host/host_paths.h"

namespace {

std::string CaseChanged(std::string_view text, char from, char to) {
  std::string out(text);
  for (char& c : out) {
    if (c >= from && c < from + 26) c = static_cast<char>(c - from + to);
  }
  return out;
}

// One host entry that a component names, with what decides between several: how well its kind
// fits (0 best), whether it differs from the component in letter case only, and its name.
struct Candidate {
  std::string name;
  HostEntryKind kind;
  int fit;
  bool differsInCaseOnly;
};

// How well an entry of `kind` fits a component that must be a directory (one with a separator
// behind it) or a file. A directory name takes only a directory; a file name takes a plain file
// first, then what the open will refuse, and a link that leads nowhere only when nothing else
// is there. Entries the host will not say anything about come last but one: whichever is taken,
// the lookup below it or the open reports what the host says.
int KindFit(HostEntryKind kind, bool mustBeDirectory) {
  if (mustBeDirectory) {
    return kind == HostEntryKind::Directory ? 0 : kind == HostEntryKind::Unreachable ? 1 : 2;
  }
  switch (kind) {
    case HostEntryKind::File:
      return 0;
    case HostEntryKind::DanglingLink:
    case HostEntryKind::Missing:
      return 2;
    default:
      return 1;
  }
}

bool Better(const Candidate& a, const Candidate& b) {
  if (a.fit != b.fit) return a.fit < b.fit;
  if (a.differsInCaseOnly != b.differsInCaseOnly) return a.differsInCaseOnly;
  return a.name < b.name;
}

// The component that each host name stands for under the DOS name rules, or an empty text for a
// name that stands for none (a component is never empty).
std::vector<std::string> ComponentsOf(const std::vector<std::string>& names) {
  std::vector<std::string> components;
  components.reserve(names.size());
  for (const std::string& name : names) {
    std::optional<std::string> pcName = PcNameFromHost(name);
    std::optional<std::string> component =
        pcName ? CanonicalComponent(*pcName) : std::optional<std::string>();
    components.push_back(component.value_or(""));
  }
  return components;
}

// The entries of host directory `directory` that `component` names, best first. Their kinds are
// looked at only where they decide something: for a directory name, or among several.
// A read of the directory that fails is the drive's error, raised at `site`.
std::vector<Candidate> FindHostEntries(const std::string& directory, std::string_view component,
                                       bool mustBeDirectory, const CallSite& site) {
  HostEntries entries = HostEntriesLike(directory, component.front());
  if (entries.failure != HostCondition::None)
    RaiseError(TransferFailureError(entries.failure), site);
  // Each name's component, converted once for as long as the directory's lookup is remembered.
  if (entries.converted.size() != entries.names.size()) {
    entries.converted = ComponentsOf(entries.names);
    KeepConvertedNames(directory, component.front(), entries, entries.converted);
  }
  std::vector<Candidate> found;
  for (std::size_t i = 0; i < entries.names.size(); ++i) {
    if (entries.converted[i] != component) continue;
    const std::string& name = entries.names[i];
    std::string pcName = PcNameFromHost(name).value_or("");
    found.push_back({name, HostEntryKind::File, 0, CaseChanged(pcName, 'a', 'A') == component});
  }
  if (mustBeDirectory || found.size() > 1) {
    for (Candidate& candidate : found) {
      candidate.kind = KindOfHostEntry(JoinHostPath(directory, candidate.name));
      candidate.fit = KindFit(candidate.kind, mustBeDirectory);
    }
  }
  std::sort(found.begin(), found.end(), Better);
  return found;
}

// Where the walk down the components got to: the host path, or the error that stopped it, and
// whether the last component named an entry that is there.
struct Mapping {
  std::string host;
  int error = 0;
  bool found = false;
};

// Several directories that answer to one name are tried in turn, the best first, for the one in
// which the rest of the name is there; a bounded number of tries keeps a tree full of such
// names from taking long.
constexpr int kMostTries = 64;

Mapping MapFrom(const std::string& directory, const std::vector<std::string_view>& pieces,
                std::size_t index, int& tries, const CallSite& site) {
  if (index == pieces.size()) return {directory, 0, true};
  std::string_view piece = pieces[index];
  bool last = index + 1 == pieces.size();
  // An empty piece stands between two separators, or after a closing one: the same directory.
  if (piece.empty()) return MapFrom(directory, pieces, index + 1, tries, site);
  std::vector<Candidate> entries = FindHostEntries(directory, piece, !last, site);
  if (last) {
    if (entries.empty()) {
      // Where the file is to be created: its lower-case spelling.
      return {JoinHostPath(directory, HostNameFromPc(CaseChanged(piece, 'A', 'a'))), 0, false};
    }
    return {JoinHostPath(directory, entries.front().name), 0, true};
  }
  if (entries.empty()) {
    // A directory that cannot be listed may still be searched: its plain spelling is tried.
    std::string plain = HostNameFromPc(CaseChanged(piece, 'A', 'a'));
    entries.push_back({plain, KindOfHostEntry(JoinHostPath(directory, plain)), 0, false});
  }
  std::optional<Mapping> chosen;
  for (const Candidate& entry : entries) {
    // Only a directory that does not exist, or a name that is no directory, is not found; one
    // that exists but cannot be searched or reached is denied.
    if (entry.kind == HostEntryKind::Unreachable) return {"", kPathFileAccessError, false};
    if (entry.kind != HostEntryKind::Directory) return {"", kPathNotFound, false};
    Mapping below = MapFrom(JoinHostPath(directory, entry.name), pieces, index + 1, ++tries, site);
    if (below.found) return below;
    if (!chosen || (chosen->error != 0 && below.error == 0)) chosen = below;
    if (tries >= kMostTries) break;
  }
  return *chosen;
}

}  // namespace

std::string MapToHostPath(const std::string& resolvedName, CallSite site) {
  std::string root;
  HostCondition drive = DriveRoot(resolvedName.empty() ? '\0' : resolvedName[0], root);
  if (drive != HostCondition::None) RaiseError(TransferFailureError(drive), site);
  // The resolved name is "X:\" followed by its pieces, separated by "\".
  std::vector<std::string_view> pieces;
  std::string_view rest =
      std::string_view(resolvedName).substr(std::min<std::size_t>(3, resolvedName.size()));
  while (true) {
    std::size_t end = std::min(rest.find('\\'), rest.size());
    pieces.push_back(rest.substr(0, end));
    if (end == rest.size()) break;
    rest.remove_prefix(end + 1);
  }
  int tries = 0;
  Mapping mapping = MapFrom(root, pieces, 0, tries, site);
  if (mapping.error != 0) RaiseError(mapping.error, site);
  return mapping.host;
}
