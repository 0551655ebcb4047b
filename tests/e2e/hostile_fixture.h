// What the end-to-end tests of hostile input share: a start directory whose default.pth, master
// and dte.fle are each a file, a directory or a pipe, a user who presses Enter until the run ends,
// and the checks of the screen and the terminal the run leaves.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/pty_harness.h"
#include "support/screen_texts.h"

constexpr int kGrey = 7, kBlack = 0;

inline const std::string kOldLog = "\"OLD ENTRY       \",\"9\"\r\n";
inline const std::string kOldDataPath = "data\\\r\n";
// Far more key waits than any case has (a run of these files ends within a few pages).
constexpr int kKeyWaitLimit = 100;

// What stands where the program expects a file.
enum class Kind { File, Directory, Pipe };

inline void MakeNode(const std::string& path, Kind kind, const std::string& bytes) {
  if (kind == Kind::File) WriteFile(path, bytes);
  if (kind == Kind::Directory) {
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
    WriteFile(path + "/inside", bytes);  // a directory's contents must stay as they were too
  }
  if (kind == Kind::Pipe) {
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
  }
}

inline std::string NodeBytes(const std::string& path, Kind kind) {
  return kind == Kind::Directory ? ReadFile(path + "/inside") : ReadFile(path);
}

inline std::string LogLine(const std::string& name16, int fileNumber) {
  return "\"" + name16 + "\",\"" + std::to_string(fileNumber) + "\"\r\n";
}

inline std::string NameOf(const MasterEntry& entry) {
  return Fit(entry.name, 16);
}

// A start directory with default.pth, a data directory "data" holding `master`, and a dte.fle that
// already holds a line, each of them of the kind asked for.
struct Files {
  std::string dataPath = kOldDataPath;
  Kind dataPathKind = Kind::File;
  std::string master;
  Kind masterKind = Kind::File;
  Kind logKind = Kind::File;
};

inline RunOptions Prepare(const Files& files) {
  RunOptions options;
  options.directory = MakeTempDirectory();
  MakeNode(options.directory + "/default.pth", files.dataPathKind, files.dataPath);
  EXPECT_EQ(mkdir((options.directory + "/data").c_str(), 0755), 0);
  MakeNode(options.directory + "/data/master", files.masterKind, files.master);
  MakeNode(options.directory + "/dte.fle", files.logKind, kOldLog);
  return options;
}

// A user who presses Enter whenever the program waits for a key: no to the question, on at every
// page, and past the closing prompt and the key wait. False when the run has not ended after
// `keyWaits` of them, or has stalled.
inline bool PressEnterUntilExit(TerminalRun& run, int keyWaits = kKeyWaitLimit) {
  for (int wait = 0; wait < keyWaits; ++wait) {
    if (!WaitForKeyRead(run)) return WaitForExit(run);
    SendKeys(run, "\r");
  }
  return false;
}

// The row on which a line starting with `text` stands, or 0.
inline int RowStarting(TerminalRun& run, const std::string& text) {
  std::vector<std::string> rows = ScreenRows(run);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].compare(0, text.size(), text) == 0) return static_cast<int>(i) + 1;
  }
  return 0;
}

inline void ExpectRestoredScreen(TerminalRun& run) {
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(run, row), Blank(80)) << row;
  EXPECT_EQ(CellAt(run, 12, 40).foreground, kGrey);
  EXPECT_EQ(CellAt(run, 12, 40).background, kBlack);
  int row = 0, column = 0;
  CursorAt(run, row, column);
  EXPECT_EQ(row, 6);
  EXPECT_EQ(column, 1);
}

inline int Count(const std::string& bytes, char c) {
  return static_cast<int>(std::count(bytes.begin(), bytes.end(), c));
}

// Answers the question with Enter and waits for the closing prompt of a listing without page wait.
inline void ListToTheClosingPrompt(TerminalRun& run) {
  ASSERT_TRUE(WaitForText(run, 13, 1, kAnswerPrompt)) << RowText(run, 13);
  SendKeys(run, "\r");
  ASSERT_TRUE(WaitForText(run, 25, 32, "PRESS ANY KEY")) << RowText(run, 25);
}

inline void EndAtTheClosingPrompt(TerminalRun& run) {
  SendKeys(run, "\r");
  ASSERT_TRUE(WaitForExit(run));
  EXPECT_EQ(run.status, 0);
  ExpectModesGivenBack(run);
}
