// Drawing the cells of one row that differ from what the terminal shows: runs of blanks as
// erases and runs of one cell as repeats where that is shorter, the moves between the runs the
// shortest, unchanged cells between two changes written again where that costs no more.
#include "platform/drawing/terminal_cells.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/drawing/code_page_437.h"
#include "platform/drawing/terminal_moves.h"
#include "platform/drawing/terminal_output.h"
#include "platform/drawing/terminal_viewport.h"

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

// The bytes of a repeat of the last character `count` times (REP), `count` at least 1.
std::size_t RepeatBytes(int count) {
  return count < 10 ? 4 : count < 100 ? 5 : 6;
}

// How many times a repeat (REP) takes the cell at `column` of `row`, a glyph of `glyphBytes`,
// again after it is written, up to `last`: the same cell again and again (a rule of "="); 0 where
// writing them costs no more, or the terminal cannot repeat.
int RepeatCount(const TerminalDrawing& drawing, const TextScreen& screen, int row, int column,
                int last, std::size_t glyphBytes) {
  const auto& cells = screen.cells[row - 1];
  if (!drawing.repeatsCharacters || column >= last || !SameCell(cells[column], cells[column - 1])) {
    return 0;
  }
  int repeats = SameCellsAfter(screen, row, column, last);
  // A repeat that ends one column short of the right margin leaves some terminals (libvterm)
  // about to wrap: such a run is repeated one cell less, and that cell written as it is.
  if (column + repeats == drawing.columns - 1 + drawing.columnOffset) --repeats;
  return repeats > 0 && RepeatBytes(repeats) < glyphBytes * static_cast<std::size_t>(repeats)
             ? repeats
             : 0;
}

// Draws grid columns first..last of `row` (the caller notes them as shown). Where the terminal
// erases in colour, a run of blanks inside goes out as an erase when that and the move over it
// are shorter than the blanks.
void DrawRun(TerminalDrawing& drawing, const TextScreen& screen, int row, int first, int last,
             const std::array<std::string_view, 256>& glyphs,
             const std::array<char, 256>& oneByte) {
  MoveTo(drawing, row, first);
  const auto& cells = screen.cells[row - 1];
  const bool erases = drawing.erasesInColour;
  int column = first;
  while (column <= last) {
    // A stretch of cells in the pen's colour that go out as a byte each, without an erase or a
    // repeat among them, is gathered and added at once.
    char bytes[kScreenColumns];
    int end = column;
    const int pen = drawing.shownAttribute;
    const bool blanksErase = erases && (pen & kBlinkBit) == 0;
    while (end <= last) {
      ScreenCell cell = cells[end - 1];
      char byte = oneByte[cell.code];
      if (cell.attribute != pen || byte == '\0') break;
      if (blanksErase && IsBlank(cell)) {
        // Blanks fewer than an erase of them costs are written.
        int spanEnd = BlankSpanEnd(screen, row, end, last);
        if (spanEnd - end + 1 > EraseBytes(spanEnd - end + 1)) break;
        for (; end <= spanEnd; ++end) bytes[end - column] = oneByte[cells[end - 1].code];
        continue;
      }
      if (RepeatCount(drawing, screen, row, end, last, 1) > 0) break;
      bytes[end - column] = byte;
      ++end;
    }
    if (end > column) {
      drawing.out.append(bytes, static_cast<std::size_t>(end - column));
      drawing.atColumn = end;
      column = end;
      continue;
    }
    const ScreenCell& cell = cells[column - 1];
    // Each cell goes out in its own colour: the pen changes only where the colour does.
    if (cell.attribute != drawing.shownAttribute) SetPen(drawing, cell.attribute);
    // A run of blanks goes out as an erase where that and the move over it cost fewer bytes;
    // the least erase costs four.
    int spanEnd = erases && (cell.attribute & kBlinkBit) == 0 && IsBlank(cell)
                      ? BlankSpanEnd(screen, row, column, last)
                      : column - 1;
    int count = spanEnd - column + 1;
    if (count > EraseBytes(count) &&
        EraseBytes(count) + (spanEnd < last ? RightBytes(drawing, column, spanEnd + 1) : 0) <
            count) {
      EmitEraseCells(drawing, count);
      if (spanEnd < last) {
        EmitMoveRight(drawing, column - drawing.columnOffset, spanEnd + 1 - drawing.columnOffset);
      }
      drawing.atColumn = spanEnd < last ? spanEnd + 1 : column;  // an erase leaves the cursor
      column = spanEnd + 1;
      continue;
    }
    std::string_view glyph = glyphs[cell.code];
    if (glyph.size() == 1) {
      drawing.out += glyph.front();
    } else {
      Emit(drawing, glyph);
    }
    // The same cell again and again (a rule of "=") is written once and repeated.
    if (int repeats = RepeatCount(drawing, screen, row, column, last, glyph.size()); repeats > 0) {
      EmitRepeat(drawing, repeats);
      column += repeats;
    }
    drawing.atColumn = column + 1;
    ++column;
  }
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

// Erases grid columns first..last of `row` in the colour of the model's cells there (the caller
// notes them as shown).
void EraseTail(TerminalDrawing& drawing, const TextScreen& screen, int row, int first, int last) {
  MoveTo(drawing, row, first);
  SetPen(drawing, screen.cells[row - 1][first - 1].attribute);
  EmitEraseCells(drawing, last - first + 1);
}

// Which cells of a row differ from what the terminal shows: 1 at index c for column c; the
// bytes beyond the last column are 2, so that a look eight at a time may read past it.
using ChangedCells = std::array<std::uint8_t, kScreenColumns + 9>;

ChangedCells FindChangedCells(const TerminalDrawing& drawing, const TextScreen& screen, int row,
                              bool all) {
  ChangedCells changed;
  changed.fill(2);
  changed[0] = 0;
  const auto& cells = screen.cells[row - 1];
  const auto& shown = drawing.shown[row - 1];
  for (int c = 0; c < kScreenColumns; ++c) {
    changed[c + 1] = all || !SameCell(cells[c], shown[c]);
  }
  return changed;
}

// The first column from `column` on, before `end`, whose mark is not `mark` (0 or 1); `end` when
// there is none. Eight marks are looked at a time.
int SkipMarks(const ChangedCells& changed, int column, int end, std::uint8_t mark) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  const std::uint64_t same = mark * kOnes;
  while (column < end) {
    std::uint64_t marks;
    std::memcpy(&marks, &changed[column], sizeof marks);
    if (marks != same) {
      if constexpr (std::endian::native == std::endian::little) {
        column += std::countr_zero(marks ^ same) / 8;
      } else {
        while (changed[column] == mark) ++column;
      }
      return std::min(column, end);
    }
    column += 8;
  }
  return end;
}

// The first changed column from `column` on, before `end`; `end` when there is none.
int NextChanged(const ChangedCells& changed, int column, int end) {
  return SkipMarks(changed, column, end, 0);
}

}  // namespace

// Draws the cells of `row` that differ from what the terminal shows (all of them with `all`).
void DrawCells(TerminalDrawing& drawing, const TextScreen& screen, int row, bool all) {
  int first = FirstColumn(drawing);
  int tail = ErasableTail(drawing, screen, row, all);
  const auto& glyphs = Glyphs(drawing.utf8);
  const auto& oneByte = OneByteGlyphs(drawing.utf8);
  ChangedCells changed = FindChangedCells(drawing, screen, row, all);
  int column = NextChanged(changed, first, tail);
  while (column < tail) {
    // Coming from the row above, the cursor starts in the first column: unchanged cells before
    // the first change are written again where that is shorter than moving over them.
    if (column > first && ByLineFeed(drawing, row) &&
        column - first <= RightBytes(drawing, first, column)) {
      column = first;
    }
    // Unchanged cells between two changed ones are written again where that costs no more bytes
    // than moving over them.
    // The next run starts at the changed cell after the gap, if any.
    int last = column;
    int nextRun = tail;
    for (int next = column + 1;;) {
      next = SkipMarks(changed, next, tail, 1);
      if (next - 1 > last) last = next - 1;
      int after = NextChanged(changed, next, tail);
      if (after >= tail) break;
      // A move costs one byte at least and five at most.
      int gap = after - last - 1;
      if (gap > 1 && (gap > 5 || gap > RightBytes(drawing, last + 1, after))) {
        nextRun = after;
        break;
      }
      last = after;
      next = after + 1;
    }
    DrawRun(drawing, screen, row, column, last, glyphs, oneByte);
    column = nextRun;
  }
  if (tail <= LastColumn(drawing)) EraseTail(drawing, screen, row, tail, LastColumn(drawing));
  // Every changed cell of the part shown is drawn now, and the others were as the grid has them.
  const auto& cells = screen.cells[row - 1];
  std::copy(&cells[first - 1], &cells[LastColumn(drawing) - 1] + 1,
            &drawing.shown[row - 1][first - 1]);
}
