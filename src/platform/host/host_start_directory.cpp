#include "platform/host/host_start_directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "platform/host/host_errors.h"

namespace {

// Drive C: as its path, and the handle of the directory it named when the run started (or when a
// test made another directory drive C:), through which every path inside it is reached.
struct StartDirectoryRecord {
  std::string path;
  int handle = -1;
};

void OpenStartDirectory(StartDirectoryRecord& start, std::string path) {
  if (start.handle >= 0) close(start.handle);
  start.path = std::move(path);
  start.handle =
      RetryInterrupted([&] { return open(start.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); });
}

StartDirectoryRecord& StartDirectory() {
  static StartDirectoryRecord start;
  if (start.path.empty()) {
    std::vector<char> buffer(4096);
    OpenStartDirectory(start,
                       getcwd(buffer.data(), buffer.size()) != nullptr ? buffer.data() : ".");
  }
  return start;
}

}  // namespace

void MakeStartDirectory(const std::string& path) {
  OpenStartDirectory(StartDirectory(), path);
}

const std::string& StartDirectoryPath() {
  return StartDirectory().path;
}

HostLocation LocateHostPath(const std::string& path) {
  const StartDirectoryRecord& start = StartDirectory();
  if (start.handle < 0 || path.compare(0, start.path.size(), start.path) != 0) {
    return {AT_FDCWD, path.c_str()};
  }
  if (path.size() == start.path.size()) return {start.handle, "."};
  std::size_t rest = start.path.back() == '/' ? start.path.size() : start.path.size() + 1;
  if (start.path.back() != '/' && path[start.path.size()] != '/') return {AT_FDCWD, path.c_str()};
  return {start.handle, path.c_str() + rest};
}

bool IsStartDirectory(const std::string& path) {
  const StartDirectoryRecord& start = StartDirectory();
  return start.handle >= 0 && path == start.path;
}
