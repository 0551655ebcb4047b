// What the fuzz targets share: the check that aborts on a broken rule (so that libFuzzer keeps
// the input that broke it), the reader of an input as a stream of operations and their arguments, a
// scratch directory that goes at exit and can be drive C, and whole-file helpers.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/host/host_lookups.h"
#include "platform/host/host_paths.h"

#define FUZZ_REQUIRE(condition)                                                         \
  do {                                                                                  \
    if (!(condition)) {                                                                 \
      std::fprintf(stderr, "%s:%d: rule broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                     \
    }                                                                                   \
  } while (0)

// An input read as operations: bytes, small numbers as signed bytes, numbers as 32-bit big-endian
// values, and texts as a length byte (taken modulo `longest` + 1) and that many bytes. Past the
// end every byte reads as 0 and every text as empty.
struct OpReader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;

  bool AtEnd() const { return at >= size; }
  std::uint8_t Byte() { return at < size ? data[at++] : 0; }
  int SmallNumber() { return static_cast<std::int8_t>(Byte()); }
  int Number() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | Byte();
    return static_cast<std::int32_t>(value);
  }
  std::string Text(std::size_t longest = 255) {
    // The length byte is taken before what is left is counted, whatever order a compiler
    // evaluates arguments in.
    std::size_t wanted = Byte() % (longest + 1);
    std::size_t length = std::min<std::size_t>(wanted, size - std::min(at, size));
    std::string text(reinterpret_cast<const char*>(data + at), length);
    at += length;
    return text;
  }
};

// The directory "scratch" in the current directory (scripts/fuzz.sh runs every target in a folder
// of its own), made empty at the first use and removed with everything in it when the process
// exits normally. The name is the same on every run and every machine, so the paths that a
// target hands the program never differ from one run to the next.
inline const std::string& ScratchDirectory() {
  static const std::string directory = [] {
    std::string name = "scratch";
    std::filesystem::remove_all(name);
    std::filesystem::create_directory(name);
    return name;
  }();
  static const bool removeAtExit = [] {
    return std::atexit([] { std::filesystem::remove_all(directory); }) == 0;
  }();
  (void)removeAtExit;
  return directory;
}

// Host lookups are remembered through the watches of the directories, or where there are none
// once a directory's times are some seconds old, so whether a lookup reads the directory again
// would depend on the inputs before it, on the clock, or on when the kernel sends a watch's
// events. The file targets have nothing remembered: no lookup is kept and no directory watched
// (RememberNoLookups), an age that no directory's times reach, and every lookup forgotten at the
// start of each input (StartInput).
inline constexpr std::chrono::hours kNeverSettled{24 * 365 * 100};

// Makes the scratch directory drive C, the directory the program started in, where no host
// lookup is remembered.
inline void StartInScratchDirectory() {
  SetStartDirectory(ScratchDirectory());
  SetLookupSettledAge(kNeverSettled);
  RememberNoLookups();
}

// At the start of each input of a file target: no host lookup of an input before is remembered.
inline void StartInput() {
  ForgetHostLookups();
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
