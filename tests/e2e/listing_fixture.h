// What the listing's end-to-end tests share: a start directory with a data path and its master,
// the rows and log lines its entries give, the way through the dialogue to the first page, and a
// gate that holds up the opens of files as a slow disk would.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/pty_harness.h"
#include "support/screen_texts.h"

// The row of an entry with one-row dates: number, name, data file, dates, fields, ticker.
inline std::string EntryRow(int shownNumber, const MasterEntry& e) {
  char start[16], end[16], fields[8];
  std::snprintf(start, sizeof start, " %.0f ", e.startDate);
  std::snprintf(end, sizeof end, " %.0f ", e.endDate);
  std::snprintf(fields, sizeof fields, " %d ", e.fieldCount);
  std::string row = Fit(" " + std::to_string(shownNumber) + " ", 9);
  row += Fit(Fit(e.name, 16), 20);
  row += Fit("F" + std::to_string(e.fileNumber) + ".dat", 10);
  row += Fit(start, 10);
  row += Fit(end, 12);
  row += Fit(fields, 8);
  row += Fit(e.ticker, 11);
  return row;
}

inline std::vector<MasterEntry> Entries(int count) {
  std::vector<MasterEntry> entries;
  for (int i = 1; i <= count; ++i) {
    entries.push_back(
        {i % 256, 7, "STOCK " + std::to_string(i), "TK" + std::to_string(i), 850102, 1001229});
  }
  return entries;
}

inline std::string LogLine(const MasterEntry& e) {
  return "\"" + Fit(e.name, 16) + "\",\"" + std::to_string(e.fileNumber) + "\"\r\n";
}

// A start directory whose default.pth names `dataPath`, with a master of `entries` in `dataDir`.
inline RunOptions Listing(const std::string& dataPath, const std::string& dataDir,
                          const std::vector<MasterEntry>& entries) {
  RunOptions options;
  options.directory = MakeTempDirectory();
  WriteFile(options.directory + "/default.pth", dataPath + "\r\n");
  std::string dir = options.directory + "/" + dataDir;
  std::system(("mkdir -p '" + dir + "'").c_str());
  WriteFile(dir + "/master", MasterFile(static_cast<int>(entries.size()), entries));
  return options;
}

// Answers the dialogue's question with Enter and waits for the first page.
inline void PassDialogue(TerminalRun& run) {
  ASSERT_TRUE(WaitForText(run, 13, 1, kAnswerPrompt)) << RowText(run, 13);
  SendKeys(run, "\r");
  ASSERT_TRUE(WaitForText(run, 23, 15, "  PRESS ANY KEY TO SCROLL")) << RowText(run, 23);
}

// Pumps until `row` reads `text` while the program waits for something other than a key; false
// when the program stalls before.
inline bool RowComes(TerminalRun& run, int row, const std::string& text) {
  for (ProgressWatch watch = WatchProgress(run); !Stalled(run, watch); Pump(run, 10)) {
    if (RowText(run, row) == text) return true;
  }
  return RowText(run, row) == text;
}

// Holds up the opens of files in one directory, as a slow disk would: every open waits until the
// test lets it go. Closing the group lets every open still held go on.
struct OpenGate {
  int group = -1;
  int held = -1;  // the event's descriptor of an open being held

  explicit OpenGate(const std::string& directory) {
    group = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY);
    if (group >= 0 && fanotify_mark(group, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD,
                                    AT_FDCWD, directory.c_str()) != 0) {
      close(group);
      group = -1;
    }
  }
  ~OpenGate() {
    if (held >= 0) Let(held);
    if (group >= 0) close(group);
  }
  void Let(int fd) {
    struct fanotify_response response = {fd, FAN_ALLOW};
    [[maybe_unused]] ssize_t written = write(group, &response, sizeof response);
    close(fd);
  }
  // Lets every open go on, pumping the terminal, until one of a file whose name ends in `name`
  // comes, which is held; false when the program stalls before.
  bool HoldOpenOf(TerminalRun& run, const std::string& name) {
    for (ProgressWatch watch = WatchProgress(run); !Stalled(run, watch);) {
      struct pollfd fd = {group, POLLIN, 0};
      if (poll(&fd, 1, 20) > 0) {
        struct fanotify_event_metadata event;
        if (read(group, &event, sizeof event) != sizeof event) continue;
        char path[4096] = {};
        std::string link = "/proc/self/fd/" + std::to_string(event.fd);
        ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
        std::string opened(path, length > 0 ? static_cast<std::size_t>(length) : 0);
        if (opened.size() >= name.size() &&
            opened.compare(opened.size() - name.size(), name.size(), name) == 0) {
          held = event.fd;
          return true;
        }
        Let(event.fd);
      }
      Pump(run, 0);
    }
    return false;
  }
  void LetHeld() {
    Let(held);
    held = -1;
  }
  void LetAll() {
    close(group);
    group = -1;
  }
};
