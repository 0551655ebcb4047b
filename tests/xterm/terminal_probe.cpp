// Asks the terminal it runs in for its state and writes the answers to a file, one line each:
// the DEC private and ANSI modes (DECRQM), the settings of DECRQSS (graphic rendition, cursor
// style, scroll region, left and right margins), the tab stops (DECTABSR), the character sets in
// use (from DECCIR), the keyboard's modifyOtherKeys setting and kitty protocol flags, where Tabs
// from column 1 take the cursor and whether a long line wraps (from cursor position reports,
// which every terminal gives), and the terminal's line settings (termios). Run before and after a
// program, the two files tell whether the program gave the terminal back as it found it.
//
//   terminal_probe OUTPUT [TEXT]   writes TEXT to the terminal first (a state to start from)
//
// With PROBE_DEVICE set, that terminal device is asked instead of the controlling terminal: so
// the state of a terminal whose program is stopped can be asked from outside.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int kPrivateModes[] = {1,  3,  4,  5,    6,    7,    8,    12,   25,   40,   45,  66,
                             67, 69, 95, 1000, 1002, 1003, 1004, 1006, 1036, 1049, 2004};
const int kAnsiModes[] = {2, 4, 12, 20};
const char* kSettings[] = {"m", " q", "r", "s"};
constexpr int kTabsTried = 12;

void Send(int tty, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t written = write(tty, text.data() + done, text.size() - done);
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

// The cursor position reports (CPR: ESC [ row ; column R) in `answers`, in order.
std::vector<std::pair<int, int>> Positions(const std::string& answers) {
  std::vector<std::pair<int, int>> positions;
  for (std::size_t at = answers.find("\x1b["); at != std::string::npos;
       at = answers.find("\x1b[", at + 1)) {
    int row = 0, column = 0, length = 0;
    if (std::sscanf(answers.c_str() + at, "\x1b[%d;%dR%n", &row, &column, &length) == 2 &&
        length > 0) {
      positions.emplace_back(row, column);
    }
  }
  return positions;
}

// Reads until the answer to the last position question, which every terminal answers and
// which is asked last, or 5 seconds pass.
std::string ReadAnswers(int tty, std::size_t positionQuestions) {
  std::string answers;
  while (Positions(answers).size() < positionQuestions) {
    struct pollfd fd = {tty, POLLIN, 0};
    if (poll(&fd, 1, 5000) <= 0) break;
    char bytes[512];
    ssize_t count = read(tty, bytes, sizeof bytes);
    if (count <= 0) break;
    answers.append(bytes, static_cast<std::size_t>(count));
  }
  return answers;
}

// The answer that follows `start` in `answers`, up to and including `end`.
std::string Answer(const std::string& answers, const std::string& start, const std::string& end) {
  std::size_t at = answers.find(start);
  if (at == std::string::npos) return "(none)";
  std::size_t stop = answers.find(end, at + start.size());
  if (stop == std::string::npos) return "(cut)";
  return answers.substr(at + start.size(), stop - at - start.size());
}

std::string Visible(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == 0x1b) {
      out += "\\e";
    } else if (c < 0x20) {
      out += "^" + std::string(1, static_cast<char>(c + 64));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The kitty keyboard protocol's flags (ESC [ ? flags u), among answers that begin alike.
std::string KittyFlags(const std::string& answers) {
  for (std::size_t at = answers.find("\x1b[?"); at != std::string::npos;
       at = answers.find("\x1b[?", at + 1)) {
    std::size_t end = answers.find_first_not_of("0123456789", at + 3);
    if (end != std::string::npos && answers[end] == 'u')
      return answers.substr(at + 3, end - at - 3);
  }
  return "(none)";
}

// DECCIR's fields: row, column, page, rendition, attributes, flags, GL, GR, sizes, designations.
// The cursor's place is no state of the terminal; the rest is.
std::string CharacterSets(const std::string& report) {
  std::size_t field = 0, at = 0;
  while (field < 6 && at != std::string::npos) {
    at = report.find(';', at);
    if (at != std::string::npos) ++at;
    ++field;
  }
  return at == std::string::npos ? "(none)" : report.substr(at);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const char* device = std::getenv("PROBE_DEVICE");
  int tty = open(device != nullptr ? device : "/dev/tty", O_RDWR | O_NOCTTY);
  if (tty < 0) return 3;
  struct termios before;
  tcgetattr(tty, &before);
  if (argc > 2) Send(tty, argv[2]);
  struct termios raw = before;
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(tty, TCSANOW, &raw);
  std::string questions;
  for (int mode : kPrivateModes) questions += "\x1b[?" + std::to_string(mode) + "$p";
  for (int mode : kAnsiModes) questions += "\x1b[" + std::to_string(mode) + "$p";
  for (const char* setting : kSettings) questions += std::string("\x1bP$q") + setting + "\x1b\\";
  questions += "\x1b[2$w\x1b[1$w\x1b[?4m\x1b[?u\x1b[5n";
  // What a terminal that answers none of that shows as well: where Tabs from column 1 of the top
  // row take the cursor, and whether 81 characters from there wrap to the next row.
  questions +=
      "\x1b"
      "7\x1b[H";
  for (int tab = 0; tab < kTabsTried; ++tab) questions += "\t\x1b[6n";
  questions += "\x1b[H" + std::string(81, '-') +
               "\x1b[6n\x1b[H\x1b[2K\x1b[2;1H\x1b[2K\x1b"
               "8\x1b[6n";
  Send(tty, questions);
  std::string answers = ReadAnswers(tty, kTabsTried + 2);
  tcsetattr(tty, TCSANOW, &before);

  FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) return 4;
  for (int mode : kPrivateModes) {
    std::string start = "\x1b[?" + std::to_string(mode) + ";";
    std::fprintf(out, "DECRQM ?%d %s\n", mode, Answer(answers, start, "$y").c_str());
  }
  for (int mode : kAnsiModes) {
    std::string start = "\x1b[" + std::to_string(mode) + ";";
    std::fprintf(out, "DECRQM %d %s\n", mode, Answer(answers, start, "$y").c_str());
  }
  for (const char* setting : kSettings) {
    // Answers come in the order asked; each is found behind the one before.
    static std::size_t from = 0;
    std::size_t at = answers.find("\x1bP", from);
    std::string body =
        at == std::string::npos ? "(none)" : Answer(answers.substr(at), "\x1bP", "\x1b\\");
    if (at != std::string::npos) from = answers.find("\x1b\\", at) + 2;
    std::fprintf(out, "DECRQSS '%s' %s\n", setting, Visible(body).c_str());
  }
  std::fprintf(out, "DECTABSR %s\n", Visible(Answer(answers, "\x1bP2$u", "\x1b\\")).c_str());
  std::fprintf(out, "CHARSETS %s\n",
               Visible(CharacterSets(Answer(answers, "\x1bP1$u", "\x1b\\"))).c_str());
  std::fprintf(out, "MODIFYOTHERKEYS %s\n", Visible(Answer(answers, "\x1b[>4", "m")).c_str());
  std::fprintf(out, "KITTYKEYBOARD %s\n", KittyFlags(answers).c_str());
  std::vector<std::pair<int, int>> positions = Positions(answers);
  std::fprintf(out, "TABS");
  for (std::size_t i = 0; i < positions.size() && i < kTabsTried; ++i) {
    std::fprintf(out, " %d", positions[i].second);
  }
  std::fprintf(out, "\nWRAP %s\n",
               positions.size() > kTabsTried ? std::to_string(positions[kTabsTried].first).c_str()
                                             : "(none)");
  std::fprintf(out, "TERMIOS %x %x %x %x", before.c_iflag, before.c_oflag, before.c_cflag,
               before.c_lflag);
  for (std::size_t i = 0; i < NCCS; ++i) std::fprintf(out, " %x", before.c_cc[i]);
  std::fprintf(out, "\n");
  std::fclose(out);
  return 0;
}
