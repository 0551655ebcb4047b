#include "platform/terminal/line_settings.h"

std::string TypedBytes(std::string_view processed, tcflag_t inputFlags) {
  bool crBecameLf = (inputFlags & ICRNL) && !(inputFlags & IGNCR);
  // A CR can only have been a LF when no CR came through as one.
  bool lfBecameCr = (inputFlags & INLCR) && ((inputFlags & ICRNL) || (inputFlags & IGNCR));
  // With INLCR and neither of the others both stay themselves: a CR is as likely Enter as a LF.
  std::string typed(processed);
  for (char& byte : typed) {
    if (byte == '\n' && crBecameLf) {
      byte = '\r';
    } else if (byte == '\r' && lfBecameCr) {
      byte = '\n';
    }
  }
  return typed;
}

std::string ProcessedBytes(std::string_view typed, tcflag_t inputFlags) {
  std::string processed;
  for (char byte : typed) {
    if (inputFlags & ISTRIP) byte = static_cast<char>(byte & 0x7F);
    if (byte == '\r') {
      if (inputFlags & IGNCR) continue;
      if (inputFlags & ICRNL) byte = '\n';
    } else if (byte == '\n' && (inputFlags & INLCR)) {
      byte = '\r';
    }
    processed += byte;
  }
  return processed;
}
