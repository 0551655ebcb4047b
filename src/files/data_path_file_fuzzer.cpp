// The data path file on arbitrary contents: LoadDataPath either fails with 62 (nothing but blanks
// before the end) or gives an item that follows the item rules; and ReadItem, called until the
// text runs out, gives items that follow them too, each made of the bytes it took.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "errors/error_stop.h"
#include "files/channels.h"
#include "files/data_path_file.h"
#include "fuzz_support.h"

namespace {

constexpr int kChannel = 1;
constexpr char kCtrlZ = 0x1A;

// The text of the file as a read-mode channel gives it: up to its first Ctrl-Z.
std::string TextPart(const std::string& contents) {
  return contents.substr(0, contents.find(kCtrlZ));
}

// Whether `item` can be had from `text` by leaving bytes out.
bool IsSubsequence(const std::string& item, const std::string& text) {
  std::size_t at = 0;
  for (char c : text) {
    if (at < item.size() && item[at] == c) ++at;
  }
  return at == item.size();
}

// An item read from `rest`, the text that was left when it began.
void CheckItem(const std::string& item, const std::string& rest) {
  FUZZ_REQUIRE(item.size() <= rest.size());
  FUZZ_REQUIRE(IsSubsequence(item, rest));
  FUZZ_REQUIRE(item.find('\0') == std::string::npos);
  std::size_t first = rest.find_first_not_of(' ');
  FUZZ_REQUIRE(first != std::string::npos);
  if (rest[first] == '"') {
    FUZZ_REQUIRE(item.find('"') == std::string::npos);
    return;
  }
  // A plain item: no comma or line-end byte in it, no blank or TAB in front, no blank behind.
  FUZZ_REQUIRE(item.find_first_of(",\r\n") == std::string::npos);
  if (!item.empty()) {
    FUZZ_REQUIRE(item.front() != ' ' && item.front() != '\t' && item.back() != ' ');
  }
}

bool OnlyBlanks(const std::string& text) {
  return text.find_first_not_of(' ') == std::string::npos;
}

void CheckLoadDataPath(const std::string& text) {
  try {
    std::string path = LoadDataPath();
    FUZZ_REQUIRE(!OnlyBlanks(text));
    CheckItem(path, text);
  } catch (const RunStop& stop) {
    FUZZ_REQUIRE(stop.stopCode == 62 && OnlyBlanks(text));
    CloseChannel(kChannel);  // as the ending of the run would
  }
  FUZZ_REQUIRE(!IsChannelOpen(kChannel));
}

// How many bytes of the text the channel has taken: what the file has given less what still
// waits in the buffer.
std::size_t BytesTaken() {
  const FileChannel* channel = FindChannel(kChannel);
  return static_cast<std::size_t>(channel->position) - channel->held + channel->next;
}

// Reads item after item until the text runs out; each item takes at least one byte and is
// made of the bytes it took.
void CheckItemSequence(const std::string& text) {
  OpenChannel(kChannel, "default.pth", OpenMode::Read);
  std::size_t items = 0;
  try {
    for (;;) {
      std::size_t start = BytesTaken();
      std::string item = ReadItem(kChannel);
      std::size_t end = BytesTaken();
      FUZZ_REQUIRE(start < end && end <= text.size());
      CheckItem(item, text.substr(start, end - start));
      ++items;
    }
  } catch (const RunStop& stop) {
    FUZZ_REQUIRE(stop.stopCode == 62);
  }
  FUZZ_REQUIRE((items == 0) == OnlyBlanks(text));
  CloseChannel(kChannel);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartInScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StartInput();
  std::string contents(reinterpret_cast<const char*>(data), size);
  WriteWholeFile(ScratchDirectory() + "/default.pth", contents);
  std::string text = TextPart(contents);
  CheckLoadDataPath(text);
  CheckItemSequence(text);
  return 0;
}
