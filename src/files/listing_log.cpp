#include "files/listing_log.h"

#include "files/channels.h"
#include "values/number_text.h"

namespace {

constexpr int kLogChannelNumber = 4;
const std::string kLogName = "dte.fle";

void WriteBytes(int channel, const std::string& bytes) {
  for (char c : bytes) WriteByte(channel, static_cast<std::uint8_t>(c));
}

}  // namespace

void AppendLogLine(const std::string& entryName, std::uint8_t fileNumber) {
  OpenChannel(kLogChannelNumber, kLogName, OpenMode::Append);
  WriteDelimitedLine(kLogChannelNumber, {entryName, FileNumberText(fileNumber)});
  CloseChannel(kLogChannelNumber);
}

void WriteDelimitedLine(int channel, const std::vector<std::string>& texts) {
  // Nothing is escaped: a double quote or a comma inside a text goes out as it is.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) WriteBytes(channel, ",");
    WriteBytes(channel, "\"" + texts[i] + "\"");
  }
  WriteBytes(channel, "\r\n");
}
