// The least file work a listing of a directory file can do per entry, as the yardstick of the
// listing benchmark: one read of the entry's 53-byte record, then for the log one open, a look at
// the log's last 128 bytes for an end mark, one write of the line at the place found, one close.
// No screen, no keys, no name resolution, nothing of the program's own code.
//
// Usage: listing_floor MASTER LOG. Exits 0 after the last entry, 1 when a file fails.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kRecordLength = 53;
constexpr int kTailLength = 128;

int EntryCount(int master) {
  unsigned char header[2];
  if (pread(master, header, sizeof header, 0) != 2) return 0;
  return static_cast<short>(header[0] | header[1] << 8);
}

// Where the next line goes: the first Ctrl-Z after the last CR LF in the tail, else the end.
off_t AppendPosition(int log) {
  off_t size = lseek(log, 0, SEEK_END);
  if (size < 0) return -1;
  off_t start = size > kTailLength ? size - kTailLength : 0;
  unsigned char tail[kTailLength];
  ssize_t got = pread(log, tail, static_cast<size_t>(size - start), start);
  if (got < 0) return -1;
  ssize_t from = 0;
  for (ssize_t i = 0; i + 1 < got; ++i) {
    if (tail[i] == '\r' && tail[i + 1] == '\n') from = i + 2;
  }
  for (ssize_t i = from; i < got; ++i) {
    if (tail[i] == 0x1A) return start + i;
  }
  return size;
}

bool LogEntry(const char* logName, const unsigned char* record) {
  int log = open(logName, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (log < 0) return false;
  off_t at = AppendPosition(log);
  // The name's 16 bytes go out as they are, NUL bytes included.
  char line[40] = {'"'};
  std::memcpy(line + 1, record + 7, 16);
  int length = 17 + std::snprintf(line + 17, sizeof line - 17, "\",\"%u\"\r\n", record[0]);
  bool good = at >= 0 && pwrite(log, line, static_cast<size_t>(length), at) == length;
  return close(log) == 0 && good;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: listing_floor MASTER LOG\n");
    return 2;
  }
  int master = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (master < 0) return 1;
  int count = EntryCount(master);
  unsigned char record[kRecordLength + 1] = {};
  for (int entry = 1; entry <= count; ++entry) {
    off_t at = static_cast<off_t>(entry) * kRecordLength;
    if (pread(master, record, kRecordLength, at) != kRecordLength || record[7] == 0) break;
    if (!LogEntry(argv[2], record)) return 1;
  }
  close(master);
  return 0;
}
