// Drawing the rows of the grid that changed: only the cells that differ from what the terminal
// shows, runs of blanks as erases and runs of one cell as repeats where that is shorter.
#include "platform/drawing/terminal_rows.h"

#include <cstring>
#include <string>

#include "platform/drawing/code_page_437.h"
#include "platform/drawing/terminal_moves.h"
#include "platform/drawing/terminal_output.h"
#include "platform/drawing/terminal_sequences.h"
#include "platform/drawing/terminal_viewport.h"

bool SameCell(const ScreenCell& a, const ScreenCell& b) {
  return a.code == b.code && a.attribute == b.attribute;
}

bool IsBlank(const ScreenCell& cell) {
  return cell.code == ' ' || cell.code == 0;
}

bool RowShown(const TerminalDrawing& drawing, const TextScreen& screen, int row) {
  return drawing.shownValid && !drawing.staleRows[row - 1] &&
         std::memcmp(&screen.cells[row - 1], &drawing.shown[row - 1], sizeof screen.cells[0]) == 0;
}

namespace {

// The last column of the run of blanks in one colour that starts at `first` of `row`, no
// further than `last`; `first` - 1 when that cell is no blank.
int BlankSpanEnd(const TextScreen& screen, int row, int first, int last) {
  const auto& cells = screen.cells[row - 1];
  int end = first - 1;
  while (end < last && IsBlank(cells[end]) && cells[end].attribute == cells[first - 1].attribute) {
    ++end;
  }
  return end;
}

// How many cells after `column` of `row`, up to `last`, equal it.
int SameCellsAfter(const TextScreen& screen, int row, int column, int last) {
  const auto& cells = screen.cells[row - 1];
  int count = 0;
  while (column + count < last && SameCell(cells[column + count], cells[column - 1])) ++count;
  return count;
}

// Draws grid columns first..last of `row`. Where the terminal erases in colour, a run of blanks
// inside goes out as an erase when that and the move over it are shorter than the blanks.
void DrawRun(TerminalDrawing& drawing, const TextScreen& screen, int row, int first, int last) {
  MoveTo(drawing, row, first);
  std::string text;
  CellAttribute attribute = screen.cells[row - 1][first - 1].attribute;
  auto flush = [&] {
    if (text.empty()) return;
    SetPen(drawing, attribute);
    Emit(drawing, text);
    text.clear();
  };
  int column = first;
  while (column <= last) {
    const ScreenCell& cell = screen.cells[row - 1][column - 1];
    int spanEnd = drawing.erasesInColour && (cell.attribute & kBlinkBit) == 0
                      ? BlankSpanEnd(screen, row, column, last)
                      : column - 1;
    int count = spanEnd - column + 1;
    int move = spanEnd < last ? RightBytes(drawing, column, spanEnd + 1) : 0;
    if (count > 0 && EraseBytes(count) + move < count) {
      flush();
      attribute = cell.attribute;
      SetPen(drawing, attribute);
      Emit(drawing, EraseCells(count));
      if (spanEnd < last) {
        Emit(drawing,
             MoveRight(drawing, column - drawing.columnOffset, spanEnd + 1 - drawing.columnOffset));
      }
      for (int c = column; c <= spanEnd; ++c)
        drawing.shown[row - 1][c - 1] = screen.cells[row - 1][c - 1];
      drawing.atColumn = spanEnd < last ? spanEnd + 1 : column;  // an erase leaves the cursor
      column = spanEnd + 1;
      continue;
    }
    if (cell.attribute != attribute) flush();
    attribute = cell.attribute;
    std::string glyph = drawing.utf8 ? GlyphUtf8(cell.code) : GlyphAscii(cell.code);
    text += glyph;
    drawing.shown[row - 1][column - 1] = cell;
    // The same cell again and again (a rule of "=") is written once and repeated.
    int repeats = drawing.repeatsCharacters ? SameCellsAfter(screen, row, column, last) : 0;
    // A repeat that ends one column short of the right margin leaves some terminals (libvterm)
    // about to wrap: such a run is repeated one cell less, and that cell written as it is.
    if (column + repeats - drawing.columnOffset == drawing.columns - 1) --repeats;
    std::string repeat = kControlSequence + std::to_string(repeats) + "b";
    if (repeats > 0 && repeat.size() < glyph.size() * static_cast<std::size_t>(repeats)) {
      text += repeat;
      for (int c = column + 1; c <= column + repeats; ++c) drawing.shown[row - 1][c - 1] = cell;
      column += repeats;
    }
    drawing.atColumn = column + 1;
    ++column;
  }
  flush();
}

// The first column of the blank end of `row` that is worth erasing rather than writing: blanks in
// one colour, without blink, of which enough differ from what the terminal shows. `last` + 1 when
// there is none.
int ErasableTail(const TerminalDrawing& drawing, const TextScreen& screen, int row, bool all) {
  constexpr int kFewestCellsToErase = 6;  // an erase costs about as much as writing this many
  const auto& cells = screen.cells[row - 1];
  int first = FirstColumn(drawing);
  int last = LastColumn(drawing);
  int tail = last + 1;
  while (tail > first && IsBlank(cells[tail - 2]) &&
         cells[tail - 2].attribute == cells[last - 1].attribute) {
    --tail;
  }
  if (!drawing.erasesInColour || tail > last || (cells[last - 1].attribute & kBlinkBit) != 0) {
    return last + 1;
  }
  int differing = 0;
  for (int column = tail; column <= last; ++column) {
    if (all || !SameCell(cells[column - 1], drawing.shown[row - 1][column - 1])) ++differing;
  }
  return differing >= kFewestCellsToErase ? tail : last + 1;
}

// Erases grid columns first..last of `row` in the colour of the model's cells there.
void EraseTail(TerminalDrawing& drawing, const TextScreen& screen, int row, int first, int last) {
  MoveTo(drawing, row, first);
  SetPen(drawing, screen.cells[row - 1][first - 1].attribute);
  Emit(drawing, EraseCells(last - first + 1));
  for (int column = first; column <= last; ++column) {
    drawing.shown[row - 1][column - 1] = screen.cells[row - 1][column - 1];
  }
}

}  // namespace

void DrawRow(TerminalDrawing& drawing, const TextScreen& screen, int row) {
  if (RowShown(drawing, screen, row)) return;
  bool all = !drawing.shownValid || drawing.staleRows[row - 1];
  drawing.staleRows[row - 1] = false;
  int first = FirstColumn(drawing);
  int tail = ErasableTail(drawing, screen, row, all);
  int column = first;
  auto changed = [&](int c) {
    return all || !SameCell(screen.cells[row - 1][c - 1], drawing.shown[row - 1][c - 1]);
  };
  while (column < tail) {
    if (!changed(column)) {
      ++column;
      continue;
    }
    // Coming from the row above, the cursor starts in the first column: unchanged cells before
    // the first change are written again where that is shorter than moving over them.
    if (column > first && ByLineFeed(drawing, row) &&
        column - first <= RightBytes(drawing, first, column)) {
      column = first;
    }
    // Unchanged cells between two changed ones are written again where that costs no more bytes
    // than moving over them.
    int last = column;
    for (int next = column + 1; next < tail; ++next) {
      if (!changed(next)) continue;
      int gap = next - last - 1;
      if (gap > RightBytes(drawing, last + 1, next)) break;
      last = next;
    }
    DrawRun(drawing, screen, row, column, last);
    column = last + 1;
  }
  if (tail <= LastColumn(drawing)) EraseTail(drawing, screen, row, tail, LastColumn(drawing));
}
