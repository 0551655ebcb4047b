/* Draws, with ncurses, the screens another program showed, as a program written with ncurses
   would: each screen's rows put in with mvaddstr, one run of one colour at a time, the cursor
   placed and shown or hidden, then one refresh, which sends the terminal only what changed. The
   first screen is drawn at the start; each next one after a key, read from a poll without a time
   limit (as the program's own key waits are, so the benchmark sees the same kind of wait). After
   the last screen, endwin ends the run, as the program ends after its last.

   Reads the file "screens" in the current directory: for each screen a line
   "CURSOR-ROW CURSOR-COLUMN VISIBLE" (1-based), then 25 lines of 80 cells of UTF-8 text, then 25
   lines of 80 cells of three characters each: the foreground and background palette index in
   hexadecimal ('x' for the default colour) and '1' for blink, else '0'. */
#define _XOPEN_SOURCE_EXTENDED
#include <curses.h>
#include <locale.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { kRows = 25, kColumns = 80, kMostPairs = 256 };

typedef struct {
  int cursorRow, cursorColumn, cursorVisible;
  char text[kRows][kColumns * 4 + 2];
  char attributes[kRows][kColumns * 3 + 2];
} Screen;

static int pairColours[kMostPairs][2];
static int pairCount = 1;

static int Colour(char digit) {
  if (digit == 'x') return -1;
  return digit <= '9' ? digit - '0' : digit - 'a' + 10;
}

/* The colour pair of a foreground and background, made on first use. */
static int Pair(int foreground, int background) {
  for (int pair = 1; pair < pairCount; ++pair) {
    if (pairColours[pair][0] == foreground && pairColours[pair][1] == background) return pair;
  }
  if (pairCount == kMostPairs) return 0;
  pairColours[pairCount][0] = foreground;
  pairColours[pairCount][1] = background;
  init_pair((short)pairCount, (short)foreground, (short)background);
  return pairCount++;
}

static int ReadScreen(FILE* file, Screen* screen) {
  char line[64];
  if (!fgets(line, sizeof line, file) ||
      sscanf(line, "%d %d %d", &screen->cursorRow, &screen->cursorColumn, &screen->cursorVisible) !=
          3) {
    return 0;
  }
  for (int row = 0; row < kRows; ++row) {
    if (!fgets(screen->text[row], sizeof screen->text[row], file)) return 0;
  }
  for (int row = 0; row < kRows; ++row) {
    if (!fgets(screen->attributes[row], sizeof screen->attributes[row], file)) return 0;
  }
  return 1;
}

/* The bytes of the UTF-8 character that starts at `text`. */
static int CharacterLength(const char* text) {
  int length = 1;
  while ((text[length] & 0xC0) == 0x80) ++length;
  return length;
}

static void DrawRow(const Screen* screen, int row) {
  const char* text = screen->text[row];
  const char* attributes = screen->attributes[row];
  int column = 0;
  while (column < kColumns) {
    /* One run of cells in one colour and blink. */
    const char* start = text;
    int first = column;
    do {
      text += CharacterLength(text);
      ++column;
    } while (column < kColumns && memcmp(attributes + 3 * column, attributes + 3 * first, 3) == 0);
    const char* cell = attributes + 3 * first;
    attr_t blink = cell[2] == '1' ? A_BLINK : A_NORMAL;
    attrset(COLOR_PAIR(Pair(Colour(cell[0]), Colour(cell[1]))) | blink);
    char run[kColumns * 4 + 1];
    memcpy(run, start, (size_t)(text - start));
    run[text - start] = '\0';
    mvaddstr(row, first, run);
  }
}

static void WaitForKey(void) {
  struct pollfd input = {STDIN_FILENO, POLLIN, 0};
  char key;
  if (poll(&input, 1, -1) == 1) (void)!read(STDIN_FILENO, &key, 1);
}

int main(void) {
  static Screen screen;
  FILE* file = fopen("screens", "r");
  if (file == NULL) return 1;
  setlocale(LC_ALL, "");
  initscr();
  start_color();
  use_default_colors();
  raw();
  noecho();
  for (int count = 0; ReadScreen(file, &screen); ++count) {
    if (count > 0) WaitForKey();
    for (int row = 0; row < kRows; ++row) DrawRow(&screen, row);
    curs_set(screen.cursorVisible);
    move(screen.cursorRow - 1, screen.cursorColumn - 1);
    refresh();
  }
  endwin();
  fclose(file);
  return 0;
}
