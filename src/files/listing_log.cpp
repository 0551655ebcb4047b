#include "files/listing_log.h"

#include "files/channels.h"
#include "values/number_text.h"

namespace {

constexpr char kLogName[] = "dte.fle";

void WriteBytes(int channel, const std::string& bytes, const CallSite& site) {
  for (char c : bytes) WriteByte(channel, static_cast<std::uint8_t>(c), site);
}

}  // namespace

bool AppendLogLine(const std::string& entryName, std::uint8_t fileNumber, LockWait& wait) {
  if (!OpenChannel(kLogChannelNumber, kLogName, OpenMode::Append, 0, &wait)) return false;
  WriteDelimitedLine(kLogChannelNumber, {entryName, FileNumberText(fileNumber)});
  CloseChannel(kLogChannelNumber);
  return true;
}

void WriteDelimitedLine(int channel, const std::vector<std::string>& texts, CallSite site) {
  // Nothing is escaped: a double quote or a comma inside a text goes out as it is.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) WriteBytes(channel, ",", site);
    WriteBytes(channel, "\"" + texts[i] + "\"", site);
  }
  WriteBytes(channel, "\r\n", site);
}
