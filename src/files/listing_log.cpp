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
  // Nothing is escaped: a double quote or a comma inside a text goes out as it is. The pieces go
  // to the channel one after the other, as the bytes of one line would.
  std::string_view before = "\"";
  for (std::string_view text : texts) {
    WriteBytes(channel, before, site);
    WriteBytes(channel, text, site);
    before = "\",\"";
  }
  WriteBytes(channel, texts.size() == 0 ? "\r\n" : "\"\r\n", site);
}
