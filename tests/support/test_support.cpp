/*
 * Gives tests a temporary directory tree, plain file helpers, and guards that make a path
 * immutable or mount a small tmpfs on it. Each guard records in applied whether its system call
 * succeeded, and its destructor undoes only what took effect. The file helpers throw on failure,
 * while SetImmutable and the guards report it as a bool.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

#include "files/channels.h"
#include "platform/host/host_paths.h"

namespace fs = std::filesystem;

TempTree::TempTree() {
  std::string pattern = (fs::temp_directory_path() / "kvXXXXXX").string();
  // mkdtemp replaces the six X's in place, so pattern holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root = pattern;
}

TempTree::~TempTree() {
  std::error_code ignored;
  // The iterator does not yield root itself, so it is listed first. An immutable entry cannot be
  // removed, nor can anything inside an immutable directory, so the flags come off before
  // remove_all.
  std::vector<std::string> entries{root};
  for (auto it = fs::recursive_directory_iterator(root, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    entries.push_back(it->path().string());
  }
  for (const std::string& entry : entries) SetImmutable(entry, false);
  fs::remove_all(root, ignored);
}

std::string TempTree::Path(const std::string& relative) const {
  return relative.empty() ? root : root + "/" + relative;
}

void WriteHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool HostEntryExists(const std::string& path) {
  std::error_code ignored;
  // symlink_status does not follow links, so a dangling link still counts as existing.
  return fs::exists(fs::symlink_status(path, ignored));
}

void MakeHostDirectory(const std::string& path) {
  fs::create_directories(path);
}

bool SetImmutable(const std::string& path, bool immutable) {
  // O_NONBLOCK keeps a FIFO without a writer from blocking the open; O_NOFOLLOW makes a symbolic
  // link fail, which returns false.
  int handle = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (handle < 0) return false;
  int flags = 0;
  bool done = ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    // The flags just read are written back with one bit changed, so the entry's other attributes
    // stay.
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = ioctl(handle, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(handle);
  return done;
}

ImmutableGuard::ImmutableGuard(std::string immutablePath) : path(std::move(immutablePath)) {
  applied = SetImmutable(path, true);
}

ImmutableGuard::~ImmutableGuard() {
  if (applied) SetImmutable(path, false);
}

void FileTreeTest::SetUp() {
  SetStartDirectory(tree.root);
}

void FileTreeTest::TearDown() {
  // Runs before the fixture is destroyed and goes through every channel number, whichever ones the
  // test opened.
  for (int number = 1; number <= kLastChannelNumber; ++number) {
    RaisedError([&] { CloseChannel(number); });
  }
}

MountGuard::MountGuard(std::string mountPath, std::size_t size) : path(std::move(mountPath)) {
  MakeHostDirectory(path);
  std::string options = "size=" + std::to_string(size);
  applied = mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

MountGuard::~MountGuard() {
  // MNT_DETACH takes the mount out of the tree even while files on it are open.
  if (applied) umount2(path.c_str(), MNT_DETACH);
}

bool MountGuard::RemountReadOnly() {
  // A remount replaces the mount's flags, so nosuid and nodev are repeated to keep them.
  return applied && mount(nullptr, path.c_str(), nullptr,
                          MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

void FillFileSystem(const std::string& directory) {
  int handle = open((directory + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (handle < 0) throw std::runtime_error("cannot fill " + directory);
  std::vector<char> block(4096, 'f');
  // A failed or short write moves on to half the size: 4096, 2048 and so on to 1, then 0 ends the
  // loop. The small sizes use up space too tight for a whole block.
  for (std::size_t size = block.size(); size > 0; size /= 2) {
    while (write(handle, block.data(), size) == static_cast<ssize_t>(size)) {
    }
  }
  close(handle);
}
