// The least file work a listing of a directory file can do per entry, as the yardstick of the
// listing benchmark: one read of the entry's 53-byte record, then for the log one open, the lock
// that keeps a second run out until the close, its size from fstat, a look at the log's last 128
// bytes for an end mark, one write of the line at the place found, one close.
// No screen, no keys, no name resolution, nothing of the program's own code. With --show it
// also writes each entry's line to standard output, one write before the entry's log line, as
// a listing that shows each entry as it comes (into a pipe, on a terminal) must at least.
//
// Usage: listing_floor MASTER LOG [--show]. Exits 0 after the last entry, 1 when a file fails.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kRecordLength = 53;
constexpr int kTailLength = 128;
constexpr int kNameLength = 16;

int EntryCount(int master) {
  unsigned char header[2];
  if (pread(master, header, sizeof header, 0) != 2) return 0;
  return static_cast<short>(header[0] | header[1] << 8);
}

// Whether byte `at` lies in the name of a whole log line: a quote, 16 bytes, `","`, 1 to 3
// digits, a quote, CR LF.
bool InLoggedName(const unsigned char* bytes, ssize_t length, ssize_t at) {
  for (ssize_t quote = at > kNameLength ? at - kNameLength : 0; quote < at; ++quote) {
    ssize_t digits = quote + 1 + kNameLength + 3;
    if (bytes[quote] != '"' || digits > length || std::memcmp(bytes + digits - 3, "\",\"", 3)) {
      continue;
    }
    ssize_t end = digits;
    while (end < length && end - digits < 3 && bytes[end] >= '0' && bytes[end] <= '9') ++end;
    if (end > digits && end + 3 <= length && std::memcmp(bytes + end, "\"\r\n", 3) == 0) {
      return true;
    }
  }
  return false;
}

// Where the next line goes: the first Ctrl-Z in the last 128 bytes that is not part of a logged
// name, else the end.
off_t AppendPosition(int log) {
  struct stat status;
  if (fstat(log, &status) != 0) return -1;
  off_t size = status.st_size;
  off_t scanned = size > kTailLength ? size - kTailLength : 0;
  off_t start = scanned > kNameLength ? scanned - kNameLength : 0;
  unsigned char tail[kTailLength + kNameLength];
  ssize_t got = pread(log, tail, static_cast<size_t>(size - start), start);
  if (got < 0) return -1;
  for (ssize_t i = scanned - start; i < got; ++i) {
    if (tail[i] == 0x1A && !InLoggedName(tail, got, i)) return start + i;
  }
  return size;
}

// The lock of the open file, held until its close.
bool LockLog(int log) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return fcntl(log, F_OFD_SETLKW, &lock) == 0;
}

bool LogEntry(const char* logName, const unsigned char* record) {
  int log = open(logName, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (log < 0) return false;
  off_t at = LockLog(log) ? AppendPosition(log) : -1;
  // The name's 16 bytes go out as they are, NUL bytes included.
  char line[40] = {'"'};
  std::memcpy(line + 1, record + 7, 16);
  int length = 17 + std::snprintf(line + 17, sizeof line - 17, "\",\"%u\"\r\n", record[0]);
  bool good = at >= 0 && pwrite(log, line, static_cast<size_t>(length), at) == length;
  return close(log) == 0 && good;
}

// The entry's row as a listing shows it: number, name, data file, field count, ticker.
bool ShowEntry(int entry, const unsigned char* record) {
  char row[96];
  int length = std::snprintf(row, sizeof row, "%5d   %.16s    F%u.dat    %u    %.16s\n", entry,
                             reinterpret_cast<const char*>(record + 7), record[0], record[4],
                             reinterpret_cast<const char*>(record + 36));
  return write(STDOUT_FILENO, row, static_cast<size_t>(length)) == length;
}

}  // namespace

int main(int argc, char** argv) {
  bool show = argc == 4 && std::strcmp(argv[3], "--show") == 0;
  if (argc != 3 && !show) {
    std::fprintf(stderr, "usage: listing_floor MASTER LOG [--show]\n");
    return 2;
  }
  int master = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (master < 0) return 1;
  int count = EntryCount(master);
  unsigned char record[kRecordLength + 1] = {};
  for (int entry = 1; entry <= count; ++entry) {
    off_t at = static_cast<off_t>(entry) * kRecordLength;
    if (pread(master, record, kRecordLength, at) != kRecordLength || record[7] == 0) break;
    if (show && !ShowEntry(entry - 1, record)) return 1;
    if (!LogEntry(argv[2], record)) return 1;
  }
  close(master);
  return 0;
}
