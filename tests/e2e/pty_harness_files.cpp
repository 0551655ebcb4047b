// The files a test makes: directory files in their own bytes, temporary directories, whole files
// written and read.
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/pty_harness.h"

namespace {

// The 4 MBF bytes of a value: the IEEE exponent moves up by two into the last byte and the sign
// into the third.
void PutMbf(std::string& out, std::size_t at, float value) {
  if (value == 0) return;
  unsigned char ieee[4];
  std::memcpy(ieee, &value, 4);
  int exponent = ((ieee[3] & 0x7F) << 1) | (ieee[2] >> 7);
  out[at] = static_cast<char>(ieee[0]);
  out[at + 1] = static_cast<char>(ieee[1]);
  out[at + 2] = static_cast<char>((ieee[3] & 0x80) | (ieee[2] & 0x7F));
  out[at + 3] = static_cast<char>(exponent + 2);
}

std::string Padded(const std::string& text) {
  std::string field = text.substr(0, 16);
  field.resize(16, ' ');
  return field;
}

}  // namespace

std::string MasterFile(int count, const std::vector<MasterEntry>& entries) {
  std::string file(53, '\0');
  file[0] = static_cast<char>(count & 0xFF);
  file[1] = static_cast<char>((count >> 8) & 0xFF);
  for (const MasterEntry& entry : entries) {
    std::string record(53, '\0');
    record[0] = static_cast<char>(entry.fileNumber);
    record[4] = static_cast<char>(entry.fieldCount);
    record.replace(7, 16, Padded(entry.name));
    PutMbf(record, 25, entry.startDate);
    PutMbf(record, 29, entry.endDate);
    record.replace(36, 16, Padded(entry.ticker));
    file += record;
  }
  return file;
}

namespace {

// The directories the tests made, removed when the test program ends.
struct TempDirectories {
  std::vector<std::string> paths;
  ~TempDirectories() {
    for (const std::string& path : paths) {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  }
};

TempDirectories gTempDirectories;

}  // namespace

std::string MakeTempDirectory() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base ? base : "/tmp") + "/kavorin-e2e-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  std::string path = mkdtemp(buffer.data());
  gTempDirectories.paths.push_back(path);
  return path;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
