// The command line: the options that tell about the program, and a wrong argument, answered
// before the terminal or any file is touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "e2e/pty_harness.h"

namespace {

// A directory in which a run would list and log: default.pth naming data\ with one entry.
RunOptions InListingDirectory(std::vector<std::string> arguments) {
  RunOptions options;
  options.directory = MakeTempDirectory();
  WriteFile(options.directory + "/default.pth", "data\\\r\n");
  std::filesystem::create_directory(options.directory + "/data");
  WriteFile(options.directory + "/data/master", MasterFile(2, {{1, 5, "ENTRY", "T"}}));
  options.stdoutFile = MakeTempDirectory() + "/out";
  options.arguments = std::move(arguments);
  return options;
}

std::set<std::string> FilesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    names.insert(entry.path().string());
  }
  return names;
}

}  // namespace

TEST(CommandLine, OptionsAnswerOnStandardOutputAndTouchNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string outputStart;
  };
  const Case cases[] = {
      {{"--help"}, "Usage: kavorin [--help | --version]\n"},
      {{"-h"}, "Usage: kavorin [--help | --version]\n"},
      {{"--version"}, "kavorin " KAVORIN_VERSION "\n"},
  };
  for (const Case& c : cases) {
    RunOptions options = InListingDirectory(c.arguments);
    std::set<std::string> before = FilesIn(options.directory);
    ProgramRun run(options);
    ASSERT_TRUE(WaitForExit(*run)) << c.arguments[0];
    EXPECT_EQ(run->status, 0) << c.arguments[0];
    std::string output = ReadFile(options.stdoutFile);
    EXPECT_EQ(output.rfind(c.outputStart, 0), 0u) << output;
    if (c.arguments[0] == "--help") {
      // Where the path comes from, what is written, the statuses and the manual.
      for (const char* part : {"default.pth", "dte.fle", "Exit status", "130", "man kavorin"}) {
        EXPECT_NE(output.find(part), std::string::npos) << part;
      }
    }
    EXPECT_EQ(run->output, "") << c.arguments[0] << ": nothing reaches the terminal";
    EXPECT_EQ(FilesIn(options.directory), before) << "no log, no master created";
    ExpectModesGivenBack(*run);
  }
}

TEST(CommandLine, AnyOtherArgumentIsRefusedWithStatusTwoAndNoRun) {
  struct Case {
    std::vector<std::string> arguments;
    std::string named;
  };
  const Case cases[] = {
      {{"--bogus"}, "--bogus"},       {{"-x"}, "-x"}, {{"c:\\data\\"}, "c:\\data\\"},
      {{"--help", "extra"}, "extra"}, {{""}, ""},
  };
  for (const Case& c : cases) {
    RunOptions options = InListingDirectory(c.arguments);
    std::set<std::string> before = FilesIn(options.directory);
    ProgramRun run(options);
    ASSERT_TRUE(WaitForExit(*run)) << c.named;
    EXPECT_EQ(run->status, 2) << c.named;
    EXPECT_EQ(ReadFile(options.stdoutFile), "") << c.named;
    // Standard error is the terminal here: the line, then the usage, and not a byte of a run.
    std::string expected = "kavorin: unexpected argument '" + c.named + "'\r\nUsage: kavorin";
    EXPECT_EQ(run->output.rfind(expected, 0), 0u) << run->output;
    EXPECT_EQ(run->output.find('\x1b'), std::string::npos) << "no question, no drawing";
    EXPECT_EQ(FilesIn(options.directory), before) << c.named;
    ExpectModesGivenBack(*run);
  }
}

TEST(CommandLine, AnswerThatCannotBeWrittenEndsWithStatusOne) {
  RunOptions options = InListingDirectory({"--version"});
  options.stdoutFile = "/dev/full";
  ProgramRun run(options);
  ASSERT_TRUE(WaitForExit(*run));
  EXPECT_EQ(run->status, 1);
  EXPECT_NE(run->output.find("cannot write"), std::string::npos) << run->output;
}
