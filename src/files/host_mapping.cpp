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

char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether the PC spelling of host name `name` is `component` but for letter case. A name of
// ASCII characters alone is its own PC spelling.
bool DiffersInCaseOnly(const std::string& name, std::string_view component) {
  std::string_view pcName = name;
  std::string converted;
  if (std::any_of(name.begin(), name.end(), [](char c) { return c & 0x80; })) {
    converted = PcNameFromHost(name).value_or("");
    pcName = converted;
  }
  return pcName.size() == component.size() &&
         std::equal(pcName.begin(), pcName.end(), component.begin(),
                    [](char a, char b) { return UpperAscii(a) == b; });
}

// The entries of host directory `directory` that `component` names, best first. Their kinds are
// looked at only where they decide something: for a directory name, or among several.
// A read of the directory that fails is the drive's error, raised at `site`.
std::vector<Candidate> FindHostEntries(const std::string& directory, std::string_view component,
                                       bool mustBeDirectory, const CallSite& site) {
  HostEntries read;
  const HostEntries& entries = HostEntriesLike(directory, component.front(), read);
  if (entries.failure != HostCondition::None)
    RaiseError(TransferFailureError(entries.failure), site);
  // Each name's component, converted once for as long as the directory's lookup is remembered.
  bool convertedNow = entries.converted.size() != entries.names.size();
  std::vector<std::string> converted;
  if (convertedNow) converted = ComponentsOf(entries.names);
  const std::vector<std::string>& components = convertedNow ? converted : entries.converted;
  std::vector<Candidate> found;
  for (std::size_t i = 0; i < entries.names.size(); ++i) {
    if (components[i] != component) continue;
    const std::string& name = entries.names[i];
    found.push_back({name, HostEntryKind::File, 0, DiffersInCaseOnly(name, component)});
  }
  // Kept last: the lookup kept is `entries` itself, which is not looked at after this.
  if (convertedNow) {
    KeepConvertedNames(directory, component.front(), entries, std::move(converted));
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

// Where the walk down the components got to: the error that stopped it, and whether the last
// component named an entry that is there. The host path it got to is the walk's `path`.
struct Mapping {
  int error = 0;
  bool found = false;
};

// Several directories that answer to one name are tried in turn, the best first, for the one in
// which the rest of the name is there; a bounded number of tries keeps a tree full of such
// names from taking long.
constexpr int kMostTries = 64;

// The walk from host directory `path` down the pieces of `rest` (separated by "\"), which
// leaves `path` the host path that the walk got to.
Mapping MapFrom(std::string& path, std::string_view rest, int& tries, const CallSite& site) {
  std::size_t end = std::min(rest.find('\\'), rest.size());
  std::string_view piece = rest.substr(0, end);
  bool last = end == rest.size();
  std::string_view below = last ? std::string_view() : rest.substr(end + 1);
  // An empty piece stands between two separators, or after a closing one: the same directory.
  if (piece.empty()) return last ? Mapping{0, true} : MapFrom(path, below, tries, site);
  std::vector<Candidate> entries = FindHostEntries(path, piece, !last, site);
  if (last) {
    // Where a missing file is to be created: its lower-case spelling.
    AppendHostName(path, entries.empty() ? HostNameFromPc(CaseChanged(piece, 'A', 'a'))
                                         : entries.front().name);
    return {0, !entries.empty()};
  }
  if (entries.empty()) {
    // A directory that cannot be listed may still be searched: its plain spelling is tried.
    std::string plain = HostNameFromPc(CaseChanged(piece, 'A', 'a'));
    entries.push_back({plain, KindOfHostEntry(JoinHostPath(path, plain)), 0, false});
  }
  std::size_t directoryLength = path.size();
  std::optional<Mapping> chosen;
  std::string chosenPath;
  for (const Candidate& entry : entries) {
    // Only a directory that does not exist, or a name that is no directory, is not found; one
    // that exists but cannot be searched or reached is denied.
    if (entry.kind == HostEntryKind::Unreachable) return {kPathFileAccessError, false};
    if (entry.kind != HostEntryKind::Directory) return {kPathNotFound, false};
    AppendHostName(path, entry.name);
    Mapping mapping = MapFrom(path, below, ++tries, site);
    if (mapping.found) return mapping;
    if (!chosen || (chosen->error != 0 && mapping.error == 0)) {
      chosen = mapping;
      chosenPath = path;
    }
    path.resize(directoryLength);
    if (tries >= kMostTries) break;
  }
  path = std::move(chosenPath);
  return *chosen;
}

}  // namespace

std::string MapToHostPath(const std::string& resolvedName, CallSite site) {
  std::string_view root;
  HostCondition drive = DriveRoot(resolvedName.empty() ? '\0' : resolvedName[0], root);
  if (drive != HostCondition::None) RaiseError(TransferFailureError(drive), site);
  // The resolved name is "X:\" followed by its pieces, separated by "\"; each becomes a
  // separator and a host name, mostly no longer than the piece.
  std::string path;
  path.reserve(root.size() + resolvedName.size());
  path = root;
  int tries = 0;
  Mapping mapping = MapFrom(
      path, std::string_view(resolvedName).substr(std::min<std::size_t>(3, resolvedName.size())),
      tries, site);
  if (mapping.error != 0) RaiseError(mapping.error, site);
  return path;
}
