// The guard follows the decoder's own reading of the bytes. A key starts where the last one
// ended. A control sequence starts with Escape and '[' or with the single byte 0x9B and ends at
// the first byte from 0x40 to 0x7F, whatever comes between; a string starts with 0x90 or 0x9D,
// or with Escape and 'P' or ']', and ends at 0x9C or Escape and '\'. With UTF-8 on, the
// continuation bytes of a character belong to it, so a 0x9B among them starts nothing. An Escape
// goes on at once (the decoder then waits a moment to tell a lone Escape from the start of a
// sequence, as it always does).
#include "platform/key_sequence_guard.h"

#include <cstddef>
#include <string_view>
#include <utility>

namespace {

constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kSequenceStart = 0x9B;  // Escape and '[' in one byte
constexpr unsigned char kDeviceControlString = 0x90;
constexpr unsigned char kCommandString = 0x9D;
constexpr unsigned char kStringTerminator = 0x9C;
constexpr char kDeviceControlAfterEscape = 'P';
constexpr char kCommandAfterEscape = ']';
// What ends a string whose start the decoder has: Escape and '\', which it takes in every form.
constexpr std::string_view kEmptyStringEnd = "\x1b\\";
constexpr char kDroppedFinal = '@';

// Longer sequences and strings are given up on: keys and answers stay far below these.
constexpr std::size_t kLongestSequence = 64;
constexpr std::size_t kLongestString = 512;
// The decoder keeps at most 16 numbers and does not guard its sums against overflow.
constexpr int kMostNumbers = 16;
constexpr std::size_t kLongestNumber = 6;

bool EndsSequence(unsigned char byte) {
  return byte >= 0x40 && byte < 0x80;
}

// The numbers of a sequence body such as "1;5": whether they are well formed (1 to 6 digits
// each, none left empty but a lone one, at most 16), how many, the first and the third.
struct Numbers {
  bool wellFormed = true;
  int count = 0;
  std::string_view first;
  std::string_view third;
};

Numbers ReadNumbers(std::string_view text) {
  Numbers numbers;
  if (text.empty()) return numbers;
  for (;;) {
    std::size_t end = text.find(';');
    std::string_view number = text.substr(0, end);
    ++numbers.count;
    if (numbers.count == 1) numbers.first = number;
    if (numbers.count == 3) numbers.third = number;
    bool digitsOnly = number.find_first_not_of("0123456789") == std::string_view::npos;
    bool lone = end == std::string_view::npos && numbers.count == 1;
    if (!digitsOnly || number.size() > kLongestNumber || (number.empty() && !lone) ||
        numbers.count > kMostNumbers) {
      numbers.wellFormed = false;
    }
    if (end == std::string_view::npos) return numbers;
    text.remove_prefix(end + 1);
  }
}

// Whether a private marker may come before this final: only in the terminal answers that carry
// one (a mode report, a position report, the device attributes). With other finals the decoder
// gives a key that it never filled in, and with '<' it reads a mouse report, whatever the final.
bool MarkerMayPass(char marker, char final) {
  if (marker == '?') return final == 'y' || final == 'R' || final == 'c';
  return (marker == '>' || marker == '=') && final == 'c';
}

// Whether a control sequence of this body and final byte is one the decoder takes safely:
// numbers, after a private marker where MarkerMayPass allows one; no intermediate byte but the
// '$' of a mode report; a character code in the Unicode-key forms (CSI code u, CSI 27 ;
// modifiers ; code ~).
bool MayPass(std::string_view body, char final) {
  if (!body.empty() && body.front() >= '<' && body.front() <= '?') {
    if (!MarkerMayPass(body.front(), final)) return false;
    body.remove_prefix(1);
  }
  if (final == 'y' && !body.empty() && body.back() == '$') body.remove_suffix(1);
  Numbers numbers = ReadNumbers(body);
  if (!numbers.wellFormed) return false;
  if (final == 'u') return !numbers.first.empty();
  if (final == '~' && numbers.first == "27") return numbers.count == 3;
  // A mouse report without numbers takes the next three bytes raw, whatever they are; mouse
  // reports are never asked for, and where the next key began would be lost.
  if (final == 'M') return numbers.count >= 3;
  return true;
}

void Begin(KeySequenceScan& scan, SequenceState state, std::string held) {
  scan.state = state;
  scan.held = std::move(held);
  scan.afterEscape = false;
  scan.decoderInString = false;
}

// A byte where a key may start (or inside a UTF-8 character); appends what goes on at once.
void TakeKeyByte(KeySequenceScan& scan, char c, std::string& out) {
  auto byte = static_cast<unsigned char>(c);
  if (scan.continuationBytes > 0 && (byte & 0xC0) == 0x80) {
    --scan.continuationBytes;
    out += c;
    return;
  }
  // A byte that does not continue the character starts a key of its own. The decoder counts
  // continuation bytes as the first UTF-8 did, with five- and six-byte forms.
  scan.continuationBytes = 0;
  if (byte == kSequenceStart) {
    Begin(scan, SequenceState::Sequence, std::string(1, c));
  } else if (byte == kDeviceControlString || byte == kCommandString) {
    Begin(scan, SequenceState::String, "");
  } else {
    if (byte == kEscape) scan.state = SequenceState::Escape;
    if (scan.utf8 && byte >= 0xC0 && byte < 0xFE) {
      scan.continuationBytes = byte < 0xE0   ? 1
                               : byte < 0xF0 ? 2
                               : byte < 0xF8 ? 3
                               : byte < 0xFC ? 4
                                             : 5;
    }
    out += c;
  }
}

void TakeSequenceByte(KeySequenceScan& scan, char c, std::string& out) {
  if (!EndsSequence(static_cast<unsigned char>(c))) {
    scan.held += c;
    if (scan.held.size() > kLongestSequence) {
      out += scan.held.front();
      out += kDroppedFinal;
      Begin(scan, SequenceState::Discarding, "");
      scan.inString = false;
    }
    return;
  }
  if (MayPass(std::string_view(scan.held).substr(1), c)) {
    out += scan.held;
    out += c;
  } else {
    out += scan.held.front();
    out += kDroppedFinal;
  }
  Begin(scan, SequenceState::Text, "");
}

// Inside a string, or inside one being discarded: true at its terminator.
bool EndsString(KeySequenceScan& scan, unsigned char byte) {
  bool ends = byte == kStringTerminator || (scan.afterEscape && byte == '\\');
  scan.afterEscape = byte == kEscape;
  return ends;
}

void TakeStringByte(KeySequenceScan& scan, char c, std::string& out) {
  if (EndsString(scan, static_cast<unsigned char>(c))) {
    if (scan.decoderInString) out += kEmptyStringEnd;
    Begin(scan, SequenceState::Text, "");
    return;
  }
  scan.held += c;
  if (scan.held.size() > kLongestString) {
    if (scan.decoderInString) out += kEmptyStringEnd;
    bool afterEscape = scan.afterEscape;
    Begin(scan, SequenceState::Discarding, "");
    scan.inString = true;
    scan.afterEscape = afterEscape;
  }
}

void TakeDiscardedByte(KeySequenceScan& scan, char c) {
  auto byte = static_cast<unsigned char>(c);
  bool ends = scan.inString ? EndsString(scan, byte) : EndsSequence(byte);
  if (ends) Begin(scan, SequenceState::Text, "");
}

}  // namespace

std::string GuardKeySequences(KeySequenceScan& scan, std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    switch (scan.state) {
      case SequenceState::Text:
        TakeKeyByte(scan, c, out);
        break;
      case SequenceState::Escape:
        // Escape before another key makes that key an Alt key; the key itself reads as usual.
        scan.state = SequenceState::Text;
        if (c == '[') {
          Begin(scan, SequenceState::Sequence, "[");
        } else if (c == kDeviceControlAfterEscape || c == kCommandAfterEscape) {
          out += c;
          Begin(scan, SequenceState::String, "");
          scan.decoderInString = true;
        } else {
          TakeKeyByte(scan, c, out);
        }
        break;
      case SequenceState::Sequence:
        TakeSequenceByte(scan, c, out);
        break;
      case SequenceState::String:
        TakeStringByte(scan, c, out);
        break;
      case SequenceState::Discarding:
        TakeDiscardedByte(scan, c);
        break;
    }
  }
  return out;
}

std::string EndSequenceWait(KeySequenceScan& scan) {
  // What the decoder would have read on from: the body of a sequence whose Escape it has now
  // taken alone, the contents of a string whose start it has taken as a key.
  std::string held =
      scan.state == SequenceState::Sequence || scan.state == SequenceState::String ? scan.held : "";
  Begin(scan, SequenceState::Text, "");
  scan.continuationBytes = 0;
  return GuardKeySequences(scan, held);
}
