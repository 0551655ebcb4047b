#include "errors/error_stop.h"

#include <cstdio>
#include <string_view>

namespace {

// Only the path below src/ counts, so that the address does not depend on where the tree was
// checked out.
std::string_view SourceRelativeName(std::string_view file) {
  std::size_t at = file.rfind("src/");
  return at == std::string_view::npos ? file : file.substr(at);
}

}  // namespace

std::uint32_t CallSiteAddress(const CallSite& site) {
  // FNV-1a over the file, line and column of the call.
  std::uint32_t hash = 2166136261u;
  auto mix = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 16777619u;
  };
  for (char c : SourceRelativeName(site.file_name())) mix(static_cast<unsigned char>(c));
  for (std::uint32_t value : {site.line(), site.column()}) {
    for (int shift = 0; shift < 32; shift += 8) mix(static_cast<unsigned char>(value >> shift));
  }
  return hash;
}

std::string FormatAddress(std::uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(address >> 16),
                static_cast<unsigned>(address & 0xFFFF));
  return text;
}

void RaiseError(int number, CallSite site) {
  // A number outside 1 to 255 cannot be told apart from the other stop codes; it reads as 255,
  // which the report shows as "Unprintable error".
  int code = number >= 1 && number <= 255 ? number : 255;
  throw RunStop{static_cast<std::uint16_t>(code), CallSiteAddress(site), 0};
}

void BreakStop() {
  throw RunStop{kBreakStopCode, 0, 0};
}

void EndRun() {
  throw RunStop{kNormalEndCode, 0, 0};
}

void SignalStop(int signal) {
  throw RunStop{kNormalEndCode, 0, signal};
}
