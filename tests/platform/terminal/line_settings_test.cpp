#include "platform/terminal/line_settings.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* settings;
  tcflag_t flags;
  std::string processed;  // what the settings left of the typed bytes below
  std::string typed;      // what TypedBytes reads back
};

const Case kCases[] = {
    // A shell's usual line mode: Enter arrives as LF and is read back as CR.
    {"icrnl", ICRNL, "y\nzz\n", "y\rzz\r"},
    {"none", 0, "y\r\n", "y\r\n"},
    // Every CR typed was dropped: a LF left is a LF typed.
    {"igncr icrnl", IGNCR | ICRNL, "a\nb", "a\nb"},
    // Both turned: each stands for the other.
    {"icrnl inlcr", ICRNL | INLCR, "\n\r", "\r\n"},
    // INLCR alone: a CR may be either, and is kept as Enter.
    {"inlcr", INLCR, "\r", "\r"},
    {"igncr inlcr", IGNCR | INLCR, "\r", "\n"},
    {"istrip icrnl", ISTRIP | ICRNL, "\x43\x29\n", "\x43\x29\r"},
};

}  // namespace

TEST(LineSettings, EarlyBytesReadBackAsTyped) {
  for (const Case& c : kCases) {
    EXPECT_EQ(TypedBytes(c.processed, c.flags), c.typed) << c.settings;
  }
}

TEST(LineSettings, TypedBytesTurnedAsTheSettingsWould) {
  for (const Case& c : kCases) {
    // Where nothing was lost, processing the bytes read back gives the same bytes again.
    EXPECT_EQ(ProcessedBytes(c.typed, c.flags), c.processed) << c.settings;
  }
  EXPECT_EQ(ProcessedBytes("a\rb", IGNCR | ICRNL), "ab");
  EXPECT_EQ(ProcessedBytes("\xC3\xA9", ISTRIP), "\x43\x29");
}
