// What the listing's end-to-end tests share: a start directory with a data path and its master,
// the rows and log lines its entries give, and the way through the dialogue to the first page.
#pragma once

#include <gtest/gtest.h>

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
