#include "files/listing_log.h"

#include "files/channels.h"
#include "values/number_text.h"

namespace {

constexpr char kLogName[] = "dte.fle";

}  // namespace

bool AppendLogLine(const std::string& entryName, std::uint8_t fileNumber, LockWait& wait) {
  if (!OpenChannel(kLogChannelNumber, kLogName, OpenMode::Append, 0, &wait)) return false;
  WriteDelimitedLine(kLogChannelNumber, {entryName, FileNumberText(fileNumber)});
  CloseChannel(kLogChannelNumber);
  return true;
}

void WriteDelimitedLine(int channel, std::initializer_list<std::string_view> texts, CallSite site) {
  // Nothing is escaped: a double quote or a comma inside a text goes out as it is.
  std::string line;
  for (std::string_view text : texts) {
    if (!line.empty()) line += ',';
    line += '"';
    line += text;
    line += '"';
  }
  line += "\r\n";
  WriteBytes(channel, line, site);
}
