// Every byte value in the names and tickers of a directory file, through the real program: the
// glyph each shows, in a UTF-8 locale and in the plain one, and the control codes the screen acts
// on.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>

#include "e2e/hostile_fixture.h"
#include "support/screen_texts.h"

namespace {

// The codes the screen acts on instead of showing them.
bool ActedOn(int code) {
  return code == 7 || (code >= 9 && code <= 13) || (code >= 28 && code <= 31);
}

// Every code that shows as a glyph: 1 to 255, then 0, which may not begin a name.
std::vector<int> ShownCodes() {
  std::vector<int> codes;
  for (int code = 1; code <= 255; ++code) {
    if (!ActedOn(code)) codes.push_back(code);
  }
  codes.push_back(0);
  return codes;
}

// The shown codes in the 16 name bytes and the 11 shown ticker bytes of as many entries as they
// fill (ten), and the cell of the screen where each code lands.
constexpr int kBytesPerEntry = 27;

std::vector<MasterEntry> EntriesOfCodes(const std::vector<int>& codes) {
  std::vector<MasterEntry> entries;
  for (std::size_t at = 0; at < codes.size(); at += kBytesPerEntry) {
    std::string bytes;
    for (std::size_t i = at; i < std::min(at + kBytesPerEntry, codes.size()); ++i) {
      bytes += static_cast<char>(codes[i]);
    }
    entries.push_back({1, 7, bytes.substr(0, 16), bytes.size() > 16 ? bytes.substr(16) : ""});
  }
  return entries;
}

void CellOfCode(std::size_t index, int& row, int& column) {
  int inEntry = static_cast<int>(index % kBytesPerEntry);
  row = 6 + static_cast<int>(index / kBytesPerEntry);
  column = inEntry < 16 ? 10 + inEntry : 70 + inEntry - 16;
}

RunOptions EveryCodeListed(const std::string& locale) {
  std::vector<MasterEntry> entries = EntriesOfCodes(ShownCodes());
  RunOptions options =
      Prepare({kOldDataPath, Kind::File, MasterFile(static_cast<int>(entries.size()), entries)});
  options.locale = locale;
  return options;
}

// The pictures that the control codes and 127 show, which no character set conversion gives.
const char* const kPictures[33] = {" ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙",
                                   "♂", "♀", "♪", "♫", "☼", "►", "◄", "↕", "‼", "¶", "§",
                                   "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼", "⌂"};

// The glyph of a code: the pictures below 32 and at 127, a blank for 255 (the no-break space),
// and the host's own conversion from code page 437 for the rest.
std::string ExpectedGlyph(int code) {
  if (code < 32) return kPictures[code];
  if (code == 127) return kPictures[32];
  if (code == 255) return " ";
  iconv_t conversion = iconv_open("UTF-8", "CP437");
  if (conversion == reinterpret_cast<iconv_t>(-1)) return "?";
  char in = static_cast<char>(code);
  char out[8];
  char* from = &in;
  char* to = out;
  std::size_t inLeft = 1, outLeft = sizeof out;
  iconv(conversion, &from, &inLeft, &to, &outLeft);
  iconv_close(conversion);
  return std::string(out, sizeof out - outLeft);
}

}  // namespace

TEST(Hostile, EveryCodeInNamesAndTickersShowsItsGlyph) {
  RunOptions options = EveryCodeListed("C.UTF-8");
  ProgramRun run(options);
  ListToTheClosingPrompt(*run);
  std::vector<int> codes = ShownCodes();
  for (std::size_t i = 0; i < codes.size(); ++i) {
    int row = 0, column = 0;
    CellOfCode(i, row, column);
    EXPECT_EQ(CellAt(*run, row, column).text, ExpectedGlyph(codes[i]))
        << "code " << codes[i] << " at " << row << "," << column;
  }
  // Nothing wrapped: the ten entries stand on ten rows.
  EXPECT_EQ(RowText(*run, 15).substr(0, 9), " 9       ");
  EXPECT_EQ(RowText(*run, 16), Blank(80));
  EndAtTheClosingPrompt(*run);
  std::string log = kOldLog;
  for (const MasterEntry& e : EntriesOfCodes(codes)) log += LogLine(NameOf(e), 1);
  EXPECT_EQ(ReadFile(options.directory + "/dte.fle"), log);  // every byte logged as stored
}

TEST(Hostile, PlainLocaleShowsAsciiStandIns) {
  ProgramRun run(EveryCodeListed("C"));
  ListToTheClosingPrompt(*run);
  std::vector<int> codes = ShownCodes();
  for (std::size_t i = 0; i < codes.size(); ++i) {
    int row = 0, column = 0;
    CellOfCode(i, row, column);
    std::string text = CellAt(*run, row, column).text;
    ASSERT_EQ(text.size(), 1u) << "code " << codes[i];
    EXPECT_TRUE(text[0] >= 32 && text[0] <= 126) << "code " << codes[i];
    if (codes[i] >= 32 && codes[i] <= 126) {
      EXPECT_EQ(text[0], codes[i]);
    }
  }
  // Box drawing as lines and corners, accented letters as their base letter.
  const std::pair<int, char> standIns[] = {{0xC4, '-'}, {0xB3, '|'}, {0xDA, '+'}, {0xC5, '+'},
                                           {0x80, 'C'}, {0x81, 'u'}, {0x82, 'e'}, {0xA4, 'n'}};
  for (auto [code, standIn] : standIns) {
    std::size_t at = std::find(codes.begin(), codes.end(), code) - codes.begin();
    int row = 0, column = 0;
    CellOfCode(at, row, column);
    EXPECT_EQ(CellAt(*run, row, column).text, std::string(1, standIn)) << "code " << code;
  }
  EndAtTheClosingPrompt(*run);
}

namespace {

// Cells that a run shows from (row, column) on.
struct Shown {
  int row;
  int column;
  std::string text;
};

struct ControlCase {
  const char* what;
  std::vector<MasterEntry> entries;
  std::vector<Shown> shown;
  int bells;
};

std::vector<ControlCase> ControlCases() {
  const MasterEntry first{1, 7, "FIRST", "T1"};
  auto one = [](const std::string& name, const std::string& ticker = "T1") {
    return std::vector<MasterEntry>{{1, 7, name, ticker}};
  };
  auto second = [&](const std::string& name) {
    return std::vector<MasterEntry>{first, {2, 7, name, "T2"}};
  };
  const std::string cdThenF2 = "CD" + Blank(27) + "F2.dat";
  // clang-format off
  return {
      {"7 sounds the bell", one("AB\aCD"), {{6, 10, "ABCD "}}, 1},
      // The tab takes B to column 17, the name's blanks then fill up to column 30, and the move to
      // column 30 starts a new row first.
      {"9 tabs", one("A\tB"), {{6, 1, Fit(" 0       A      B")}, {7, 30, "F1.dat"}}, 0},
      {"10 ends the row", one("AB\nCD"), {{6, 1, Fit(" 0       AB")}, {7, 1, "CD" + Blank(27) + "F1.dat"}}, 0},
      {"13 ends the row", one("AB\rCD"), {{6, 1, Fit(" 0       AB")}, {7, 1, "CD" + Blank(27) + "F1.dat"}}, 0},
      {"11 goes to the top", second("AB\vCD"), {{6, 1, cdThenF2}, {7, 1, Fit(" 1       AB")}}, 0},
      {"12 clears the list", second("AB\fCD"), {{6, 1, cdThenF2}, {7, 1, Blank(80)}}, 0},
      {"28 steps right", one("AB\x1C" "CD"), {{6, 10, "AB CD "}}, 0},
      {"29 steps left", one("AB\x1D" "CD"), {{6, 10, "ACD "}}, 0},
      {"30 goes up", second("AB\x1E" "CD"), {{6, 10, "FICD" + Blank(16) + "F2.dat"}, {7, 1, Fit(" 1       AB")}}, 0},
      {"31 goes down", one("AB\x1F" "CD"), {{6, 1, Fit(" 0       AB")}, {7, 1, Blank(11) + "CD" + Blank(16) + "F1.dat"}}, 0},
      {"13 in a ticker", one("NAME", "T\rX"), {{6, 70, Fit("T", 11)}, {7, 1, Fit("X")}}, 0},
  };
  // clang-format on
}

}  // namespace

TEST(Hostile, ControlBytesInNamesAndTickersActOnTheScreen) {
  for (const ControlCase& c : ControlCases()) {
    SCOPED_TRACE(c.what);
    RunOptions options = Prepare(
        {kOldDataPath, Kind::File, MasterFile(static_cast<int>(c.entries.size()), c.entries)});
    ProgramRun run(options);
    ListToTheClosingPrompt(*run);
    for (const Shown& s : c.shown) {
      EXPECT_EQ(RowText(*run, s.row).substr(s.column - 1, s.text.size()), s.text)
          << "row " << s.row;
    }
    EXPECT_EQ(Count(run->output, '\a'), c.bells);
    EndAtTheClosingPrompt(*run);
    std::string log = kOldLog;
    for (const MasterEntry& e : c.entries) log += LogLine(NameOf(e), e.fileNumber);
    EXPECT_EQ(ReadFile(options.directory + "/dte.fle"), log);  // the names logged as stored
  }
}
