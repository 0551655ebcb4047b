/*
 * Sets aside heap memory that the first failing operator new frees for its own retry, and writes
 * start failures straight to standard error.
 */
#include "platform/host/process_start.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Enough for the ending's report, the close of the channels and the last frame.
constexpr std::size_t kReserveSize = 256 * 1024;

void* gReserve = nullptr;

void GiveReserveBack() {
  std::free(gReserve);
  gReserve = nullptr;
  // operator new tries again after its handler returns; with none installed, the next shortage
  // throws std::bad_alloc.
  std::set_new_handler(nullptr);
}

void WriteAll(const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    ssize_t wrote = write(STDERR_FILENO, text, left);
    if (wrote <= 0) return;
    text += wrote;
    left -= static_cast<std::size_t>(wrote);
  }
}

}  // namespace

bool TakeMemoryReserve() {
  gReserve = std::malloc(kReserveSize);
  if (gReserve == nullptr) return false;
  std::set_new_handler(GiveReserveBack);
  return true;
}

void ReportStartFailure(const char* reason) {
  WriteAll("kavorin: ");
  WriteAll(reason);
  WriteAll("\n");
}
