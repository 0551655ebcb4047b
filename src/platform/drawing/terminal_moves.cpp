// Moving the terminal's cursor: the shortest way, with the tab stops that make moves short, and
// the absolute move. The moves are added to the batch in place.
#include "platform/drawing/terminal_moves.h"

#include <charconv>
#include <string>
#include <vector>

#include "platform/drawing/terminal_output.h"
#include "platform/drawing/terminal_sequences.h"

namespace {

int ColumnMoveBytes(int column) {
  return column < 10 ? 4 : 5;
}

// The tab bytes that take the cursor from column `from` to column `to` of its row, or -1 when
// `to` is no tab stop. The stops stand in ascending order.
int TabMoveBytes(const std::vector<int>& stops, int from, int to) {
  int tabs = 0;
  bool reaches = false;
  for (int stop : stops) {
    if (stop > to) break;
    tabs += stop > from;
    reaches = stop == to;
  }
  return reaches ? tabs : -1;
}

// Adds the decimal digits of `value` to `out`.
void AppendNumber(std::string& out, int value) {
  char digits[12];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Adds a control sequence with one number to `out`: CSI, the number, the final byte.
void AppendSequence(std::string& out, int value, char final) {
  out += kControlSequence;
  AppendNumber(out, value);
  out += final;
}

// Adds the shortest move from column `from` to column `to` of the same row, `from` < `to`.
void AppendMoveRight(std::string& out, const std::vector<int>& stops, int from, int to) {
  int tabs = TabMoveBytes(stops, from, to);
  if (tabs >= 0 && tabs < ColumnMoveBytes(to)) {
    if (tabs == 1) {
      out += '\t';
    } else {
      out.append(static_cast<std::size_t>(tabs), '\t');
    }
  } else {
    AppendSequence(out, to, 'G');
  }
}

}  // namespace

// The bytes of the shortest way from column `from` to column `to` of the same row, `from` < `to`.
int MoveRightBytes(const TerminalDrawing& drawing, int from, int to) {
  int tabs = TabMoveBytes(drawing.tabStops, from, to);
  return tabs >= 0 && tabs < ColumnMoveBytes(to) ? tabs : ColumnMoveBytes(to);
}

std::string MoveRight(const TerminalDrawing& drawing, int from, int to) {
  std::string move;
  AppendMoveRight(move, drawing.tabStops, from, to);
  return move;
}

void EmitMoveRight(TerminalDrawing& drawing, int from, int to) {
  AppendMoveRight(drawing.out, drawing.tabStops, from, to);
}

// True when the cursor reaches grid row `row` by one line feed: it stands on the row above, which
// is not the terminal's last (where a line feed would scroll).
bool ByLineFeed(const TerminalDrawing& drawing, int row) {
  return drawing.atRow >= 1 && drawing.atRow == row - 1 &&
         drawing.atRow - drawing.rowOffset < drawing.lines;
}

// Moves the terminal's cursor to grid (row, column) the shortest way it knows: within the row by
// tabs or by column alone, to the next row by LF (never on the last row, where LF would scroll),
// else by row and column.
void MoveTo(TerminalDrawing& drawing, int row, int column) {
  if (drawing.atRow == row && drawing.atColumn == column) return;
  int from = drawing.atColumn - drawing.columnOffset;
  int to = column - drawing.columnOffset;
  if (drawing.atRow == row && drawing.atColumn >= 1) {
    if (from < to) {
      EmitMoveRight(drawing, from, to);
    } else {
      AppendSequence(drawing.out, to, 'G');
    }
  } else if (ByLineFeed(drawing, row)) {
    // CR LF: the terminal's output processing is off while the program runs.
    Emit(drawing, "\r\n");
    if (to > 1) EmitMoveRight(drawing, 1, to);
  } else {
    GotoTerminal(drawing, row - drawing.rowOffset, to);
  }
  drawing.atRow = row;
  drawing.atColumn = column;
}

void EmitEraseCells(TerminalDrawing& drawing, int count) {
  AppendSequence(drawing.out, count, 'X');
}

void EmitRepeat(TerminalDrawing& drawing, int count) {
  AppendSequence(drawing.out, count, 'b');
}

void GotoTerminal(TerminalDrawing& drawing, int row, int column) {
  if (row == 1 && column == 1) {
    Emit(drawing, "\x1b[H");
  } else if (column == 1) {
    AppendSequence(drawing.out, row, 'H');
  } else {
    AppendSequence(drawing.out, row, ';');
    AppendNumber(drawing.out, column);
    drawing.out += 'H';
  }
}
