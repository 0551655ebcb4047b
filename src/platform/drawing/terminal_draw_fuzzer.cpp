// The drawing on arbitrary changes of the screen model. Input: one byte of settings (bit 0 the
// terminal erases in colour, bit 1 it speaks UTF-8, bit 2 it repeats characters), the terminal's
// size (rows 1 to 32, columns 1 to 100), its tab stops (a count, then columns), then operations,
// each a byte naming it and its arguments. The bytes the drawing writes (its batch, which stays in
// the record without a terminal) go to a terminal emulator (libvterm); after every present, each
// cell the terminal shows must hold the glyph and the colours of the grid cell it stands for (the
// part of the grid that a smaller terminal shows follows the cursor), cells beyond the grid must be
// blank in the terminal's own colours, and the terminal's cursor must stand at the model's, shown
// or hidden as the model says. A present before a host call may hold back rows that the model
// has blank in one colour: there only the other rows are checked, and the cursor while shown.
#include <vterm.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/screen_setup.h"
#include "console/text_screen.h"
#include "errors/error_stop.h"
#include "fuzz_support.h"
#include "platform/drawing/code_page_437.h"
#include "platform/drawing/terminal_draw.h"
#include "platform/drawing/terminal_drawing.h"
#include "platform/drawing/terminal_output.h"
#include "platform/terminal/terminal_answers.h"

namespace {

// The sequences that set the program's tab stops on a terminal that told none of its own, as the
// session sends them.
std::string ProgramTabStops(const TerminalDrawing& terminal) {
  return SetProgramTabStops(TerminalAnswers{}, terminal.tabStops, terminal.columns);
}

// The longest text an operation writes.
constexpr std::size_t kLongestText = 99;

enum class Op : std::uint8_t {
  WriteText,
  WriteChars,
  LineEnd,
  SetColours,
  MoveCursor,
  SetViewport,
  ClearViewport,
  ClearWholeScreen,
  ToggleKeyLabelRow,
  WriteConsoleText,
  MoveToColumn,
  ShowCursor,
  Resize,
  Present,
  PresentBeforeHostCall,
  kCount,
};

struct Emulator {
  VTerm* vterm = nullptr;
  VTermScreen* screen = nullptr;
  bool cursorVisible = true;
};

int OnTermProp(VTermProp prop, VTermValue* value, void* user) {
  if (prop == VTERM_PROP_CURSORVISIBLE)
    static_cast<Emulator*>(user)->cursorVisible = value->boolean;
  return 1;
}

VTermScreenCallbacks gCallbacks = {};

// The first character of a UTF-8 text.
std::uint32_t FirstCodePoint(const char* text) {
  auto byte = [&](int i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i]));
  };
  if (byte(0) < 0x80) return byte(0);
  if (byte(0) < 0xE0) return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
  return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
}

int PaletteIndex(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return -1;
  }
  return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -2;
}

// Gives the drawing's bytes to the emulator as they are: the terminal's output processing is off
// while the program runs.
void Feed(Emulator& emulator, TerminalDrawing& terminal) {
  vterm_input_write(emulator.vterm, terminal.out.data(), terminal.out.size());
  terminal.out.clear();
}

void CheckCell(const Emulator& emulator, const TerminalDrawing& terminal, const TextScreen& screen,
               int row, int column) {
  VTermScreenCell cell;
  vterm_screen_get_cell(emulator.screen, VTermPos{row - 1, column - 1}, &cell);
  std::uint32_t shown = cell.chars[0] == 0 ? ' ' : cell.chars[0];
  int gridRow = row + terminal.rowOffset;
  int gridColumn = column + terminal.columnOffset;
  if (gridRow > kScreenRows || gridColumn > kScreenColumns) {
    FUZZ_REQUIRE(shown == ' ');
    FUZZ_REQUIRE(PaletteIndex(cell.bg, false) == -1);
    return;
  }
  const ScreenCell& model = screen.cells[gridRow - 1][gridColumn - 1];
  std::string_view glyph = terminal.utf8 ? GlyphUtf8(model.code) : GlyphAscii(model.code);
  FUZZ_REQUIRE(shown == FirstCodePoint(glyph.data()));
  TerminalPen pen = PenForAttribute(model.attribute);
  FUZZ_REQUIRE(PaletteIndex(cell.bg, false) == pen.background);
  if (shown != ' ') {
    FUZZ_REQUIRE(PaletteIndex(cell.fg, true) == pen.foreground);
    FUZZ_REQUIRE(static_cast<bool>(cell.attrs.blink) == pen.blink);
  }
}

// True for a grid row whose cells are all blanks in one colour without blink.
bool BlankGridRow(const TextScreen& screen, int row) {
  if (row > kScreenRows) return false;
  const auto& cells = screen.cells[row - 1];
  for (const ScreenCell& cell : cells) {
    if ((cell.code != ' ' && cell.code != 0) || cell.attribute != cells[0].attribute) return false;
  }
  return (cells[0].attribute & kBlinkBit) == 0;
}

void CheckTerminal(const Emulator& emulator, const TerminalDrawing& terminal,
                   const TextScreen& screen, bool beforeHostCall = false) {
  for (int row = 1; row <= terminal.lines; ++row) {
    if (beforeHostCall && BlankGridRow(screen, row + terminal.rowOffset)) continue;
    for (int column = 1; column <= terminal.columns; ++column) {
      CheckCell(emulator, terminal, screen, row, column);
    }
  }
  FUZZ_REQUIRE(emulator.cursorVisible == screen.cursorShown);
  if (beforeHostCall && !screen.cursorShown) return;
  // The cursor row and column are always among those shown.
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(emulator.vterm), &cursor);
  FUZZ_REQUIRE(cursor.row + 1 + terminal.rowOffset == screen.row);
  FUZZ_REQUIRE(cursor.col + 1 + terminal.columnOffset == std::min(screen.column, kScreenColumns));
}

void Apply(OpReader& in, Emulator& emulator, TerminalDrawing& terminal, TextScreen& screen) {
  auto op = static_cast<Op>(in.Byte() % static_cast<std::uint8_t>(Op::kCount));
  switch (op) {
    case Op::WriteText: {
      bool lineEnd = in.Byte() & 1;
      WriteText(screen, in.Text(kLongestText), lineEnd);
      break;
    }
    case Op::WriteChars:
      WriteChars(screen, in.Text(kLongestText));
      break;
    case Op::LineEnd:
      LineEnd(screen);
      break;
    case Op::SetColours: {
      int foreground = in.Byte() % 32;
      SetColours(screen, foreground, in.Byte() % 16);
      break;
    }
    case Op::MoveCursor: {
      int row = in.Byte() % kScreenRows + 1;
      int column = in.Byte() % kScreenColumns + 1;
      try {
        MoveCursor(screen, row, column);
      } catch (const RunStop&) {
        // Refused: a row outside the viewport; nothing changed.
      }
      break;
    }
    case Op::SetViewport: {
      int top = in.Byte() % kScreenRows + 1;
      int bottom = std::max(top, in.Byte() % kScreenRows + 1);
      SetViewport(screen, top, bottom);
      break;
    }
    case Op::ClearViewport:
      ClearViewport(screen);
      break;
    case Op::ClearWholeScreen:
      ClearWholeScreen(screen);
      break;
    case Op::ToggleKeyLabelRow:
      ToggleKeyLabelRow(screen);
      break;
    case Op::WriteConsoleText:
      WriteConsoleText(screen, in.Text(kLongestText));
      break;
    case Op::MoveToColumn:
      MoveToColumn(screen, in.Byte() % 90);
      break;
    case Op::ShowCursor: {
      std::uint8_t how = in.Byte();
      screen.cursorShown = how & 1;
      screen.blockCursor = how & 2;
      break;
    }
    case Op::Resize:
      terminal.lines = in.Byte() % 32 + 1;
      terminal.columns = in.Byte() % 100 + 1;
      vterm_set_size(emulator.vterm, terminal.lines, terminal.columns);
      EraseForRedraw(terminal);
      Emit(terminal, ProgramTabStops(terminal));
      break;
    case Op::Present:
    case Op::kCount:
      DrawScreen(terminal, screen, false);
      Feed(emulator, terminal);
      CheckTerminal(emulator, terminal, screen);
      break;
    case Op::PresentBeforeHostCall:
      DrawScreen(terminal, screen, true);
      Feed(emulator, terminal);
      CheckTerminal(emulator, terminal, screen, true);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  OpReader in{data, size};
  std::uint8_t settings = in.Byte();
  TerminalDrawing terminal;
  terminal.active = true;
  terminal.erasesInColour = settings & 1;
  terminal.utf8 = settings & 2;
  terminal.repeatsCharacters = settings & 4;
  terminal.lines = in.Byte() % 32 + 1;
  terminal.columns = in.Byte() % 100 + 1;
  // The program's tab stops: up to seven columns, ascending.
  for (int stops = in.Byte() % 8; stops > 0; --stops)
    terminal.tabStops.push_back(in.Byte() % 80 + 1);
  std::sort(terminal.tabStops.begin(), terminal.tabStops.end());
  terminal.tabStops.erase(std::unique(terminal.tabStops.begin(), terminal.tabStops.end()),
                          terminal.tabStops.end());
  TextScreen screen;

  Emulator emulator;
  emulator.vterm = vterm_new(terminal.lines, terminal.columns);
  vterm_set_utf8(emulator.vterm, terminal.utf8);
  emulator.screen = vterm_obtain_screen(emulator.vterm);
  gCallbacks.settermprop = OnTermProp;
  vterm_screen_set_callbacks(emulator.screen, &gCallbacks, &emulator);
  vterm_screen_enable_altscreen(emulator.screen, 0);
  vterm_screen_reset(emulator.screen, 1);
  // What the start sends before the first screen: the cursor hidden, the terminal's own colours
  // and an erase, the program's tab stops.
  Emit(terminal, "\x1b[?25l");
  EraseScreen(terminal, -1);
  Emit(terminal, ProgramTabStops(terminal));
  while (!in.AtEnd()) Apply(in, emulator, terminal, screen);
  DrawScreen(terminal, screen, false);
  Feed(emulator, terminal);
  CheckTerminal(emulator, terminal, screen);
  vterm_free(emulator.vterm);
  return 0;
}
