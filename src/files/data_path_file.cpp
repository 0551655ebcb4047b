#include "files/data_path_file.h"

#include "errors/error_numbers.h"
#include "errors/error_stop.h"
#include "files/channels.h"

namespace {

// Read with a trailing blank, written without: by the name rules one file.
constexpr char kNameToRead[] = "default.pth ";
constexpr char kNameToWrite[] = "default.pth";

constexpr int kNul = 0x00;
constexpr int kTabByte = 0x09;
constexpr int kLfByte = 0x0A;
constexpr int kCrByte = 0x0D;
constexpr int kBlank = 0x20;
constexpr int kQuote = 0x22;
constexpr int kComma = 0x2C;

int SkipBlanks(int channel, const CallSite& site) {
  int byte;
  do {
    byte = ReadByte(channel, site);
  } while (byte == kBlank);
  return byte;
}

// After a CR that ends an item, a LF right behind it belongs to the same line end; any other
// byte is the start of what follows and is given back.
void TakeLineFeed(int channel, const CallSite& site) {
  int byte = ReadByte(channel, site);
  if (byte != kLfByte && byte != kEndOfFile) UnreadByte(channel, site);
}

std::string QuotedItem(int channel, const CallSite& site) {
  std::string item;
  int byte;
  while ((byte = ReadByte(channel, site)) != kEndOfFile && byte != kQuote) {
    if (byte != kNul) item += static_cast<char>(byte);
  }
  if (byte == kEndOfFile) return item;
  byte = SkipBlanks(channel, site);
  if (byte == kCrByte) {
    TakeLineFeed(channel, site);
  } else if (byte != kComma && byte != kEndOfFile) {
    UnreadByte(channel, site);
  }
  return item;
}

// A LF does not end a plain item, and neither does a CR right after LFs: text written with
// LF CR line ends, or with LF alone, reads on into the next line.
std::string PlainItem(int channel, int first, const CallSite& site) {
  std::string item;
  bool afterLineFeed = false;
  for (int byte = first; byte != kEndOfFile && byte != kComma; byte = ReadByte(channel, site)) {
    if (byte == kCrByte && !afterLineFeed) {
      TakeLineFeed(channel, site);
      break;
    }
    if (byte == kLfByte || byte == kCrByte) {
      afterLineFeed = byte == kLfByte;
    } else if (byte != kNul) {
      item += static_cast<char>(byte);
      afterLineFeed = false;
    }
  }
  std::size_t begin = item.find_first_not_of(std::string{kBlank, kTabByte});
  if (begin == std::string::npos) return "";
  return item.substr(begin, item.find_last_not_of(static_cast<char>(kBlank)) + 1 - begin);
}

}  // namespace

std::string LoadDataPath() {
  OpenChannel(kDataPathChannelNumber, kNameToRead, OpenMode::Read);
  std::string path = ReadItem(kDataPathChannelNumber);
  CloseChannel(kDataPathChannelNumber);
  return path;
}

void BeginDataPathSave() {
  OpenChannel(kDataPathChannelNumber, kNameToWrite, OpenMode::Write);
}

void FinishDataPathSave(const std::string& path) {
  WriteFileLine(kDataPathChannelNumber, path);
  CloseChannel(kDataPathChannelNumber);
}

std::string ReadItem(int channel, CallSite site) {
  int first = SkipBlanks(channel, site);
  if (first == kEndOfFile) RaiseError(kInputPastEndOfFile, site);
  return first == kQuote ? QuotedItem(channel, site) : PlainItem(channel, first, site);
}

void WriteFileLine(int channel, const std::string& text, CallSite site) {
  for (char c : text) WriteByte(channel, static_cast<std::uint8_t>(c), site);
  WriteByte(channel, kCrByte, site);
  WriteByte(channel, kLfByte, site);
}
