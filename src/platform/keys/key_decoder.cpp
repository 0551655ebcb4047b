// How the bytes are read. Escape starts a control sequence (ESC [, ended by its final byte),
// a single shift (ESC O and one more byte), a string (ESC P, ESC ], ESC X, ESC ^, ESC _, ended
// by ESC \ or BEL: only terminals send those, as answers) or one of the terminal's own key
// sequences from its terminfo entry, which win where they are longer than the shape would be
// (the Linux console's ESC [ [ A) or do not end by the shape's rule (rxvt's ESC [ 23 $). An
// Escape that starts none of these is the Escape key, and the byte after it a key of its own,
// unless the two make a key the program knows: Alt with a letter, a digit, minus or equals
// (ESC q), or Alt with a key that sends a sequence (ESC ESC [ A). A terminal with a keyboard
// protocol on sends Alt keys as sequences of their own, and then an Escape is always Escape.
#include "platform/keys/key_decoder.h"

#include <algorithm>

#include "platform/keys/sequence_extent.h"
#include "platform/keys/sequence_meaning.h"
#include "values/pc_characters.h"

namespace {

constexpr unsigned char kEscape = 0x1B;
constexpr std::size_t kLongestTerminfoKey = 16;

// What the bytes at the start of the pending ones make.
struct Reading {
  bool wait = false;      // they may begin something longer: wait for more
  bool fallBack = false;  // they make no sequence: read the introducer as a key
  InputKind kind = InputKind::Key;
  bool hasPress = false;
  KeyPress press;
  Key key;
  std::size_t length = 0;
  bool overlong = false;  // drop the rest of the sequence up to its final byte
};

Reading Wait() {
  Reading reading;
  reading.wait = true;
  return reading;
}
Reading KeyOf(Key key, std::size_t length) {
  Reading reading;
  reading.key = key;
  reading.length = length;
  return reading;
}
Reading PressOf(const KeyPress& press, std::size_t length) {
  Reading reading = KeyOf(ProgramKeyFor(press), length);
  reading.hasPress = true;
  reading.press = press;
  return reading;
}
Reading UnknownKey(std::size_t length) {
  return KeyOf(Key{KeyName::Unknown, 0}, length);
}
Reading Other(InputKind kind, std::size_t length) {
  Reading reading;
  reading.kind = kind;
  reading.length = length;
  return reading;
}

// A sequence whose introducer (`introducer`, the Escape's second byte or its one-byte C1 form)
// ends at `from`.
Reading ReadIntroduced(const KeyDecoder& decoder, std::string_view s, char introducer,
                       std::size_t from, bool final) {
  Extent extent{Shape::Broken, from};
  if (introducer == '[') extent = MeasureControlSequence(s, from);
  if (introducer == 'O') extent = MeasureSingleShift(s, from);
  if (StartsString(introducer)) extent = MeasureString(s, from, decoder.utf8);
  Reading reading;
  switch (extent.shape) {
    case Shape::Complete:
      if (StartsString(introducer)) return Other(InputKind::Answer, extent.length);
      if (introducer == '[' && s[from] == 'M') return Other(InputKind::Ignored, extent.length);
      {
        SequenceReading form = ReadSequenceForm(introducer, s.substr(from, extent.length - from));
        switch (form.meaning) {
          case SequenceMeaning::Key:
            return PressOf(form.press, extent.length);
          case SequenceMeaning::Answer:
            return Other(InputKind::Answer, extent.length);
          case SequenceMeaning::Ignored:
            return Other(InputKind::Ignored, extent.length);
          case SequenceMeaning::Unknown:
            return UnknownKey(extent.length);
        }
      }
      break;
    case Shape::Incomplete:
      if (!final) return Wait();
      // The wait is over: a sequence begun is one unknown key; a string never ended was none.
      if (StartsString(introducer) || s.size() == from) break;
      return UnknownKey(s.size());
    case Shape::Overlong:
      reading = UnknownKey(extent.length);
      reading.overlong = true;
      return reading;
    case Shape::Broken:
      if (StartsString(introducer) || extent.length == from) break;
      return UnknownKey(extent.length);
  }
  reading.fallBack = true;
  return reading;
}

// The longest of the terminal's own sequences that `s` begins with, and whether `s` could still
// become a longer one.
struct TableMatch {
  const KeySequence* longest = nullptr;
  bool longer = false;
};

TableMatch MatchSequences(const std::vector<KeySequence>& sequences, std::string_view s) {
  TableMatch match;
  auto before = [](const KeySequence& entry, std::string_view bytes) {
    return std::string_view(entry.bytes) < bytes;
  };
  // The sequences that begin with `s` follow one another from the first not below it: that one,
  // or the one behind it where the first is `s` itself.
  auto at = std::lower_bound(sequences.begin(), sequences.end(), s, before);
  for (auto it = at; it != sequences.end() && it - at < 2; ++it) {
    if (it->bytes.size() > s.size() && it->bytes.compare(0, s.size(), s) == 0) match.longer = true;
  }
  for (std::size_t length = std::min(s.size(), kLongestTerminfoKey); length >= 2; --length) {
    std::string_view prefix = s.substr(0, length);
    auto found = std::lower_bound(sequences.begin(), sequences.end(), prefix, before);
    if (found != sequences.end() && found->bytes == prefix) {
      match.longest = &*found;
      break;
    }
  }
  return match;
}

Reading ReadEscape(const KeyDecoder& decoder, std::string_view s, bool final);

// An Escape that starts no sequence: Alt with the next key where the two make a key the program
// knows, else the Escape key alone.
Reading ReadEscapeBeforeKey(const KeyDecoder& decoder, std::string_view s, bool final) {
  Reading escape = PressOf(KeyPress{TerminalKey::Escape, 0, 0}, 1);
  if (decoder.unambiguous) return escape;
  auto next = static_cast<unsigned char>(s[1]);
  if (next == kEscape) {
    // Alt goes with a key that sends a sequence, once: before a third Escape the first is alone.
    if (s.size() > 2 && static_cast<unsigned char>(s[2]) == kEscape) return escape;
    Reading inner = ReadEscape(decoder, s.substr(1), final);
    if (inner.wait) return inner;
    bool named = inner.hasPress && inner.press.key != TerminalKey::Character &&
                 inner.press.key != TerminalKey::Escape;
    if (!named) return escape;
    KeyPress alt = inner.press;
    alt.modifiers |= kAlt;
    return PressOf(alt, inner.length + 1);
  }
  Reading alt = PressOf(KeyPress{TerminalKey::Character, kAlt, next}, 2);
  return next < 0x80 && alt.key.name != KeyName::Unknown ? alt : escape;
}

Reading ReadEscape(const KeyDecoder& decoder, std::string_view s, bool final) {
  if (s.size() == 1) return final ? PressOf(KeyPress{TerminalKey::Escape, 0, 0}, 1) : Wait();
  TableMatch match = MatchSequences(decoder.sequences, s);
  if (match.longer && !final) return Wait();
  Reading reading = ReadIntroduced(decoder, s, s[1], 2, final);
  if (match.longest != nullptr &&
      (reading.wait || reading.fallBack || match.longest->bytes.size() >= reading.length)) {
    return PressOf(match.longest->press, match.longest->bytes.size());
  }
  if (reading.fallBack) return ReadEscapeBeforeKey(decoder, s, final);
  return reading;
}

Reading ReadUtf8Character(std::string_view s, bool final) {
  auto lead = static_cast<unsigned char>(s[0]);
  std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 1;
  if (length == 1) return UnknownKey(1);  // a byte that begins no character
  for (std::size_t i = 1; i < length; ++i) {
    if (i == s.size()) return final ? UnknownKey(i) : Wait();
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return UnknownKey(i);
  }
  std::size_t at = 0;
  char32_t character = length <= 3 ? TakeUtf8(s.substr(0, length), at) : 0;
  if (character == 0) return UnknownKey(length);  // overlong, or beyond what the PC set has
  return PressOf(KeyPress{TerminalKey::Character, 0, character}, length);
}

Reading ReadAt(const KeyDecoder& decoder, std::string_view s, bool final) {
  auto byte = static_cast<unsigned char>(s[0]);
  if (byte == kEscape) return ReadEscape(decoder, s, final);
  if (byte < 0x20 || byte == 0x7F) return KeyOf(ControlByteKey(byte), 1);
  if (byte < 0x80) return PressOf(KeyPress{TerminalKey::Character, 0, byte}, 1);
  if (decoder.utf8) return ReadUtf8Character(s, final);
  if (char introducer = IntroducerOfC1(byte)) {
    Reading reading = ReadIntroduced(decoder, s, introducer, 1, final);
    return reading.fallBack ? UnknownKey(1) : reading;
  }
  if (byte < 0xA0) return UnknownKey(1);                         // the other C1 controls
  return PressOf(KeyPress{TerminalKey::Character, 0, byte}, 1);  // Latin-1
}

// Inside an overlong control sequence: the bytes up to and with its final byte are dropped.
std::size_t DiscardedLength(KeyDecoder& decoder, std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto byte = static_cast<unsigned char>(s[i]);
    if (byte >= 0x20 && byte <= 0x3F) continue;
    decoder.discarding = false;
    return byte >= 0x40 && byte <= 0x7E ? i + 1 : i;
  }
  return s.size();
}

void Scan(KeyDecoder& decoder, std::vector<TerminalInput>& out, bool final) {
  std::string_view s = decoder.pending;
  std::size_t at = 0;
  while (at < s.size()) {
    if (decoder.discarding) {
      std::size_t length = DiscardedLength(decoder, s.substr(at));
      if (length > 0) out.push_back({InputKind::Ignored, Key{}, std::string(s.substr(at, length))});
      at += length;
      continue;
    }
    Reading reading = ReadAt(decoder, s.substr(at), final);
    if (reading.wait) break;
    if (reading.length == 0) reading = UnknownKey(1);  // never: every reading takes a byte
    out.push_back({reading.kind, reading.key, std::string(s.substr(at, reading.length))});
    at += reading.length;
    if (reading.overlong) decoder.discarding = true;
  }
  decoder.pending.erase(0, at);
}

}  // namespace

void DecodeKeys(KeyDecoder& decoder, std::string_view bytes, std::vector<TerminalInput>& out) {
  decoder.pending.append(bytes);
  Scan(decoder, out, false);
}

bool KeyPending(const KeyDecoder& decoder) {
  return !decoder.pending.empty();
}

void EndEscapeWait(KeyDecoder& decoder, std::vector<TerminalInput>& out) {
  Scan(decoder, out, true);
}
