#include "platform/drawing/terminal_draw.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "console/screen_setup.h"
#include "console/text_screen.h"
#include "flow/data_path_dialogue.h"
#include "flow/listing.h"
#include "flow/main_sequence.h"
#include "platform/drawing/code_page_437.h"
#include "platform/drawing/terminal_output.h"
#include "platform/terminal/terminal_handover.h"
#include "platform/terminal/terminal_session.h"
#include "support/screen_texts.h"
#include "support/test_support.h"

TEST(TerminalDraw, AttributeColoursOntoTheTerminalPalette) {
  struct Case {
    CellAttribute attribute;
    int foreground, background;
    bool blink;
  };
  // PC blue (1) and red (4) are the terminal's 4 and 1; 8 to 15 are the bright entries.
  const Case cases[] = {
      {0x07, 7, 0, false}, {0x4F, 15, 1, false}, {0x01, 4, 0, false},  {0x04, 1, 0, false},
      {0x03, 6, 0, false}, {0x06, 3, 0, false},  {0x09, 12, 0, false}, {0x0C, 9, 0, false},
      {0x08, 8, 0, false}, {0x1E, 11, 4, false}, {0x70, 0, 7, false},  {0xCE, 11, 1, true},
  };
  for (const Case& c : cases) {
    TerminalPen pen = PenForAttribute(c.attribute);
    EXPECT_EQ(pen.foreground, c.foreground) << int(c.attribute);
    EXPECT_EQ(pen.background, c.background) << int(c.attribute);
    EXPECT_EQ(pen.blink, c.blink) << int(c.attribute);
  }
}

namespace {

// What a terminal shows, written out the same way for the emulator's screen and for the part of
// the model that it stands for: the text of each row; the colours of each row as runs of
// "<background><foreground>" in PC colour numbers (hex), "." for the foreground of a blank, "-"
// for the terminal's own colour, a "b" behind a blinking character; the cursor.
struct Shown {
  std::vector<std::string> text;
  std::vector<std::string> colours;
  int cursorRow = 0;
  int cursorColumn = 0;
  bool cursorShown = false;
  bool blockCursor = false;  // only compared while the cursor is shown
};

bool operator==(const Shown& a, const Shown& b) {
  return a.text == b.text && a.colours == b.colours && a.cursorRow == b.cursorRow &&
         a.cursorColumn == b.cursorColumn && a.cursorShown == b.cursorShown &&
         (!a.cursorShown || a.blockCursor == b.blockCursor);
}

void PrintTo(const Shown& shown, std::ostream* out) {
  for (std::size_t row = 0; row < shown.text.size(); ++row) {
    *out << "\n  " << (row < 9 ? " " : "") << row + 1 << " |" << shown.text[row] << "| "
         << shown.colours[row];
  }
  *out << "\n  cursor " << shown.cursorRow << "," << shown.cursorColumn
       << (shown.cursorShown ? (shown.blockCursor ? " block" : " underline") : " hidden");
}

std::string Utf8(std::uint32_t code) {
  std::string text;
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | code >> 6);
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | code >> 12);
    text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
  return text;
}

// Adds a cell's colour to a row's runs.
void AddColour(std::string& runs, std::string& last, int& count, const std::string& colour) {
  if (colour == last) {
    ++count;
    return;
  }
  if (count > 0) runs += (runs.empty() ? "" : " ") + last + "*" + std::to_string(count);
  last = colour;
  count = 1;
}

void EndRuns(std::string& runs, const std::string& last, int count) {
  if (count > 0) runs += (runs.empty() ? "" : " ") + last + "*" + std::to_string(count);
}

char Hex(int digit) {
  return "0123456789ABCDEF"[digit & 15];
}

// The terminal's palette index of each PC colour and back: blue and red trade places, and cyan
// and brown.
constexpr int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string TerminalColour(const VTermScreenCell& cell, bool blank) {
  std::string colour;
  if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) {
    colour += '-';
  } else {
    colour += VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx < 8
                  ? Hex(kPcColour[cell.bg.indexed.idx])
                  : '?';
  }
  if (blank) return colour + '.';
  if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) {
    colour += '-';
  } else {
    int index = cell.fg.indexed.idx;
    colour += VTERM_COLOR_IS_INDEXED(&cell.fg) && index < 16
                  ? Hex(kPcColour[index & 7] + (index & 8))
                  : '?';
  }
  return cell.attrs.blink ? colour + 'b' : colour;
}

// A terminal emulator of `lines` by `columns` that takes the bytes the drawing writes.
struct Emulator {
  Emulator(int lines, int columns, bool utf8) {
    vterm = vterm_new(lines, columns);
    vterm_set_utf8(vterm, utf8);
    screen = vterm_obtain_screen(vterm);
    callbacks.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      auto* emulator = static_cast<Emulator*>(user);
      if (prop == VTERM_PROP_CURSORVISIBLE) emulator->cursorVisible = value->boolean;
      if (prop == VTERM_PROP_CURSORSHAPE) emulator->cursorShape = value->number;
      return 1;
    };
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_screen_reset(screen, 1);
  }
  ~Emulator() { vterm_free(vterm); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  // The bytes as they are: the terminal driver's output processing is off while the program runs.
  void Feed(const std::string& bytes) { vterm_input_write(vterm, bytes.data(), bytes.size()); }

  Shown Screen(int lines, int columns) const {
    Shown shown;
    for (int row = 0; row < lines; ++row) {
      std::string text, runs, last;
      int count = 0;
      for (int column = 0; column < columns; ++column) {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
        std::uint32_t code = cell.chars[0] == 0 ? ' ' : cell.chars[0];
        text += Utf8(code);
        AddColour(runs, last, count, TerminalColour(cell, code == ' '));
      }
      EndRuns(runs, last, count);
      shown.text.push_back(text);
      shown.colours.push_back(runs);
    }
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(vterm), &cursor);
    shown.cursorRow = cursor.row + 1;
    shown.cursorColumn = cursor.col + 1;
    shown.cursorShown = cursorVisible;
    shown.blockCursor = cursorShape == VTERM_PROP_CURSORSHAPE_BLOCK;
    return shown;
  }

  VTerm* vterm = nullptr;
  VTermScreen* screen = nullptr;
  VTermScreenCallbacks callbacks = {};
  bool cursorVisible = true;
  int cursorShape = 0;  // none set yet
};

// What a terminal of `lines` by `columns` must show of `screen` when it shows the grid from row
// `top` and column `left` on: the grid's cells in their glyphs and colours, blanks in the
// terminal's own colours beyond the grid, the cursor where the model's stands.
Shown Expected(const TextScreen& screen, int lines, int columns, int top, int left, bool utf8) {
  Shown shown;
  for (int row = top; row < top + lines; ++row) {
    std::string text, runs, last;
    int count = 0;
    for (int column = left; column < left + columns; ++column) {
      if (row > kScreenRows || column > kScreenColumns) {
        text += ' ';
        AddColour(runs, last, count, "-.");
        continue;
      }
      const ScreenCell& cell = screen.cells[row - 1][column - 1];
      std::string glyph{utf8 ? GlyphUtf8(cell.code) : GlyphAscii(cell.code)};
      text += glyph;
      std::string colour{Hex(cell.attribute >> 4 & 7)};
      if (glyph == " ") {
        colour += '.';
      } else {
        colour += Hex(cell.attribute & 15);
        if (cell.attribute & kBlinkBit) colour += 'b';
      }
      AddColour(runs, last, count, colour);
    }
    EndRuns(runs, last, count);
    shown.text.push_back(text);
    shown.colours.push_back(runs);
  }
  shown.cursorRow = screen.row - top + 1;
  shown.cursorColumn = std::min(screen.column, kScreenColumns) - left + 1;
  shown.cursorShown = screen.cursorShown;
  shown.blockCursor = screen.blockCursor;
  return shown;
}

// How far a run goes before the drawing is looked at: it stops at the key wait named, all keys
// before it typed ahead. The title is shown as a host call shows it, before any key wait.
enum class StopAt { Title, Question, PathEntry, FirstPage, SecondPage, ClosingPrompt };

const char* KeysBefore(StopAt stop) {
  switch (stop) {
    case StopAt::Title:
    case StopAt::Question:
      return "";
    case StopAt::PathEntry:
      return "y\rc:\\x\bdata";  // a yes, then a path typed with a correction
    case StopAt::FirstPage:
      return "\r";
    case StopAt::SecondPage:
      return "\r ";
    case StopAt::ClosingPrompt:
      return "\r  ";
  }
  return "";
}

// A terminal the drawing knows: whether it erases in the current colours, repeats characters
// and speaks UTF-8.
struct Kind {
  const char* name;
  bool erasesInColour, repeatsCharacters, utf8;
};
constexpr Kind kKinds[] = {{"XtermLike", true, true, true}, {"Plain", false, false, false}};

// The line editor's cursor while it waits for a key (the run stops with it hidden again).
enum class Cursor { Hidden, Underline, Block };

struct ScreenCase {
  const char* name;
  StopAt stop;
  Cursor cursor;
  int lines, columns;
  int top, left;  // the first grid row and column the terminal shows
  int markRow;    // a terminal row, and what it begins with: the screen is the one meant
  std::string mark;
};

void PrintTo(const ScreenCase& c, std::ostream* out) {
  *out << c.name;
}
void PrintTo(const Kind& kind, std::ostream* out) {
  *out << kind.name;
}

// MBF singles in file order: 920101 and 921231.
const std::string kStartDate = "\x50\xA2\x60\x94";
const std::string kEndDate = "\xF0\xE8\x60\x94";

// A directory file of `count` entries (32: three pages of the listing); the first name has a glyph
// beyond ASCII (code 0x90, an E with an acute accent).
std::string Master(int count) {
  std::string master(53, '\0');
  master[0] = static_cast<char>(count);
  for (int entry = 1; entry <= count; ++entry) {
    std::string record(53, ' ');
    char name[17], ticker[17];
    std::snprintf(name, sizeof name, entry == 1 ? "CAF\x90 %-11d" : "ENTRY %-10d", entry);
    std::snprintf(ticker, sizeof ticker, "T%-15d", entry);
    record[0] = static_cast<char>(entry);
    record[4] = 5;
    record.replace(7, 16, name);
    record.replace(25, 4, kStartDate);
    record.replace(29, 4, kEndDate);
    record.replace(36, 16, ticker);
    master += record;
  }
  return master;
}

class TerminalDrawScreens : public FileTreeTest,
                            public ::testing::WithParamInterface<std::tuple<ScreenCase, Kind>> {
 protected:
  void SetUp() override {
    FileTreeTest::SetUp();
    MakeHostDirectory(tree.Path("Data"));
    WriteHostFile(tree.Path("default.pth"), "c:\\data\\\r\n");
    WriteHostFile(tree.Path("Data/master"), Master(32));
  }
  // Runs the program's screens up to `stop` on a terminal of the kind and size given, prepared as
  // the terminal's start prepares it, and gives what the emulator shows and what it should.
  static void Draw(const ScreenCase& c, const Kind& kind, Shown& shown, Shown& expected) {
    TerminalSession session;
    TerminalDrawing& drawing = session.drawing;
    drawing.active = true;
    drawing.erasesInColour = kind.erasesInColour;
    drawing.repeatsCharacters = kind.repeatsCharacters;
    drawing.utf8 = kind.utf8;
    drawing.lines = c.lines;
    drawing.columns = c.columns;
    PrepareScreen(session);

    TextScreen screen;
    Keyboard keyboard = Typed(KeysBefore(c.stop));
    keyboard.session = &session;
    StopOf([&] {
      ShowTitle(screen);
      if (c.stop == StopAt::Title) return;
      std::string dataPath = RunDataPathDialogue(screen, keyboard);
      ShowListing(screen, keyboard, dataPath);
    });
    screen.cursorShown = c.cursor != Cursor::Hidden;
    screen.blockCursor = c.cursor == Cursor::Block;
    DrawScreen(drawing, screen, false);

    Emulator emulator(c.lines, c.columns, kind.utf8);
    emulator.Feed(drawing.out);
    shown = emulator.Screen(c.lines, c.columns);
    expected = Expected(screen, c.lines, c.columns, c.top, c.left, kind.utf8);
  }
};

const std::string kListTitle = "                       List of Computrac Data on -->c:\\data\\";

const ScreenCase kScreenCases[] = {
    {"Title", StopAt::Title, Cursor::Hidden, 25, 80, 1, 1, 6, kTitle},
    {"Dialogue", StopAt::Question, Cursor::Hidden, 25, 80, 1, 1, 13, kAnswerPrompt},
    {"PathEntry", StopAt::PathEntry, Cursor::Underline, 25, 80, 1, 1, 20, kPathPrompt + "c:\\data"},
    {"FirstPage", StopAt::FirstPage, Cursor::Hidden, 25, 80, 1, 1, 6, " 0       CAF"},
    {"PageChange", StopAt::SecondPage, Cursor::Hidden, 25, 80, 1, 1, 6, " 15      ENTRY 16 "},
    {"ClosingPrompt", StopAt::ClosingPrompt, Cursor::Hidden, 25, 80, 1, 1, 25,
     Blank(31) + "PRESS ANY KEY"},
    {"FirstPageOn24Rows", StopAt::FirstPage, Cursor::Hidden, 24, 80, 1, 1, 1, kListTitle},
    {"ClosingPromptOn24Rows", StopAt::ClosingPrompt, Cursor::Hidden, 24, 80, 2, 1, 2, kHeader},
    {"PathEntryOn40Columns", StopAt::PathEntry, Cursor::Block, 25, 40, 1, 16, 20,
     Blank(19) + "Enter Path"},
    {"ClosingPromptOn20By40", StopAt::ClosingPrompt, Cursor::Hidden, 20, 40, 6, 6, 20,
     Blank(26) + "PRESS"},
    {"PageChangeOn30By100", StopAt::SecondPage, Cursor::Hidden, 30, 100, 1, 1, 1, kListTitle},
};

}  // namespace

// Each screen of a run, drawn as the program draws it (every key wait and host call before it
// presenting what had changed), then read back from a terminal emulator: the terminal shows
// exactly the model's cells, colours and cursor.
TEST_P(TerminalDrawScreens, TheTerminalShowsTheWholeScreenOfTheModel) {
  const auto& [screenCase, kind] = GetParam();
  Shown shown, expected;
  Draw(screenCase, kind, shown, expected);
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(shown.text[screenCase.markRow - 1].substr(0, screenCase.mark.size()), screenCase.mark);
}

INSTANTIATE_TEST_SUITE_P(, TerminalDrawScreens,
                         ::testing::Combine(::testing::ValuesIn(kScreenCases),
                                            ::testing::ValuesIn(kKinds)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// Before a host call the drawing does nothing when the grid and the cursor stand as it last left
// them. A cell written again with the cursor put back where it stood is a change all the same,
// and a row written again as it stood is none.
TEST(TerminalDraw, AHostCallShowsEveryCellChangedSinceTheLastDrawingWhereverTheCursorStands) {
  TerminalDrawing drawing;
  drawing.active = true;
  drawing.erasesInColour = true;
  drawing.utf8 = true;
  drawing.lines = kScreenRows;
  drawing.columns = kScreenColumns;
  Emulator emulator(kScreenRows, kScreenColumns, true);
  TextScreen screen;
  auto writeAt = [&](int row, const std::string& text) {
    MoveCursor(screen, row, 1);
    WriteText(screen, text, false);
    MoveCursor(screen, 10, 1);
  };
  writeAt(3, "ABC");
  writeAt(4, "DEF");
  DrawScreen(drawing, screen, true);
  emulator.Feed(drawing.out);
  drawing.out.clear();

  writeAt(4, "XYZ");
  DrawScreen(drawing, screen, true);
  emulator.Feed(drawing.out);
  drawing.out.clear();
  Shown shown = emulator.Screen(kScreenRows, kScreenColumns);
  EXPECT_EQ(shown.text[2].substr(0, 3), "ABC");
  EXPECT_EQ(shown.text[3].substr(0, 3), "XYZ");

  writeAt(3, "ABC");
  DrawScreen(drawing, screen, true);
  EXPECT_EQ(drawing.out, "");
}
