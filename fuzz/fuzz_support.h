// What the fuzz targets share: the check that aborts on a broken rule (so that libFuzzer keeps
// the input that broke it), a scratch directory that goes at exit and can be drive C, and
// whole-file helpers.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/host_paths.h"

#define FUZZ_REQUIRE(condition)                                                         \
  do {                                                                                  \
    if (!(condition)) {                                                                 \
      std::fprintf(stderr, "%s:%d: rule broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                     \
    }                                                                                   \
  } while (0)

// A fresh directory under the system's temporary folder with a name of eight characters (one DOS
// component), removed with everything in it when the process exits normally.
inline const std::string& ScratchDirectory() {
  static const std::string directory = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kfXXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  static const bool removeAtExit = [] {
    return std::atexit([] { std::filesystem::remove_all(directory); }) == 0;
  }();
  (void)removeAtExit;
  return directory;
}

// Makes the scratch directory drive C, the directory the program started in.
inline void StartInScratchDirectory() {
  SetStartDirectory(ScratchDirectory());
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  FUZZ_REQUIRE(out.good());
}

// The bytes of the file at `path`; empty when there is none.
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
