// The program's command line through the real program: what each command line prints on
// standard output and standard error and the exit status it ends with.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/engine_e2e/conversion_installation.h"

namespace e2e {
namespace {

using namespace zolk::fixtures;
namespace fs = std::filesystem;

const char kNoFileName[] = "The filename must be specified using the -FName tag.\n";
const char kGenerated[] = "The file ABC20040050300E_FLUS01.CSV has been generated.\n";

// One installation serves the whole suite and its source is written only once; SetUp merely
// empties the work directory and rewrites job.Z2P, so no test may change the source, and every
// test starts with job.Z2P as its only file.
class CommandLine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    installation_ = new Installation;
    installation_->Write(RegularSource(SourceOptions{}, 3, Msec(3, 0), 60000));
  }
  static void TearDownTestSuite() { delete installation_; }
  void SetUp() override {
    // Removing every entry, not just the products, keeps answer files, bad job files and products
    // of earlier tests from changing what later ones see.
    for (const auto &entry : fs::directory_iterator(installation_->Work())) fs::remove(entry);
    // The job covers 03:00 to 04:00 of 2004/005; the second counts must agree with the clock
    // texts: 3 * 3600 = 10800 and 4 * 3600 = 14400.
    WriteJobFile(
        installation_->Work() / "job.Z2P",
        Job("ABC", "2004005 03 00 00", 3 * 3600, "2004005 04 00 00", 4 * 3600, {JobSensorItem(0)}));
  }

  static Installation *installation_;
};

Installation *CommandLine::installation_ = nullptr;

TEST_F(CommandLine, OutputsAndStatuses) {
  // Each case compares standard output exactly and the exit status; standard error is shown only
  // when a check fails. The -OName case shows the unused-argument messages printed in the reverse
  // of their order on the command line, and the -W 0 and -G -1 cases show that a rejected or
  // unused option still lets the product be generated.
  const struct Case {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> env;
    std::string out;
    int status;
  } cases[] = {
      {{"foo"},
       {},
       std::string("\n The following command is invalid and is ignored:  foo\n") + kNoFileName,
       255},
      {{"-FName"},
       {},
       std::string("\n No value for -FName.  Argument ignored.\n") + kNoFileName,
       255},
      {{"-FName", "nosuch"}, {}, "Can't open the file nosuch.Z2P\n", 255},
      {{"-FName", "job", "-W", "0"},
       {},
       std::string("\n Width of 0 is invalid.  Width argument ignored.\n") + kGenerated,
       0},
      {{"-G", "-1", "-FName", "job"}, {}, kGenerated, 0},
      {{"-OName", "o", "-H", "5", "-W", "4", "-G", "3", "-CTbl", "t", "-FName", "job"},
       {{"Vexor_GHOME", "/opt/vexor"}},
       std::string("-CTbl argument is unused by this application.\n"
                   "-G argument is unused by this application.\n"
                   "-W argument is unused by this application.\n"
                   "-H argument is unused by this application.\n"
                   "-OName argument is unused by this application.\n") +
           kGenerated,
       0},
      {{"-FName", "job", "-BTime", "2004/005:03:07"},
       {},
       "\n Invalid time: 2004/005:03:07   Aborting...\n",
       1},
      {{"-FName", "job", "-BTime", "2004/005:04:00:00"},
       {},
       "The modification to the time parameters results in a start time >= stop time error "
       "condition.\n",
       255},
      {{"-FName", "job", "-ETime", "2004/005:03:01:00.5"}, {}, kGenerated, 0},
      {{"-FName", "nosuch", "-version"}, {}, "1.2\n", 0},
      {{"-FName", "job"}, {{"ORMAK_HOME", "/nonexistent"}}, "", 2},
  };
  // The arguments are joined into words only so that a failing check names the command line that
  // caused it.
  for (const Case &c : cases) {
    const RunResult run = installation_->RunProgram(c.arguments, c.env);
    std::string words;
    for (const std::string &word : c.arguments) words += word + " ";
    EXPECT_EQ(run.out, c.out) << words << "\n" << run.err;
    EXPECT_EQ(run.status, c.status) << words;
  }
}

// The third argument runs the program under the name -version; it prints the version and ends with
// 0 before it ever looks for nosuch.Z2P.
TEST_F(CommandLine, VersionAsTheProgramsOwnNameEndsBeforeAnything) {
  const RunResult run = installation_->RunProgram({"-FName", "nosuch"}, {}, "-version");
  EXPECT_EQ(run.out, "1.2\n");
  EXPECT_EQ(run.status, 0);
}

// Without arguments the program opens its window, which needs an X display (the window's own
// runs are in tests/gui).
TEST_F(CommandLine, WithoutArgumentsTheWindowNeedsADisplay) {
  // DISPLAY is emptied so the run cannot reach a display, whatever the test machine offers.
  const RunResult run = installation_->RunProgram({}, {{"DISPLAY", ""}});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Can't open display"), std::string::npos) << run.err;
}

// An argument ending in .ans is read as named and then deleted; a job name gets .Z2P appended and
// its file is kept.
TEST_F(CommandLine, AnAnswerFileIsRemovedAfterReadingAJobFileNever) {
  fs::copy_file(installation_->Work() / "job.Z2P", installation_->Work() / "next.ans");
  RunResult run = installation_->RunProgram({"-FName", "next.ans"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_FALSE(fs::exists(installation_->Work() / "next.ans"));
  run = installation_->RunProgram({"-FName", "job"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(fs::exists(installation_->Work() / "job.Z2P"));
  // A name holding ".ans" elsewhere is a job file: ".Z2P" is appended and nothing is removed.
  fs::copy_file(installation_->Work() / "job.Z2P", installation_->Work() / "my.answers.Z2P");
  run = installation_->RunProgram({"-FName", "my.answers"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(fs::exists(installation_->Work() / "my.answers.Z2P"));
}

// A job or answer file that does not read ends the run with the reader's message and no
// product; the answer file is removed all the same, the job file never.
TEST_F(CommandLine, AFileThatDoesNotReadEndsTheRunNamingItsLine) {
  // The argument "bad" has .Z2P appended, so the file read is bad.Z2P, while bad.ans is read as
  // named; kept says whether the file should still exist after the run.
  const struct Case {
    const char *argument, *file;
    bool kept;
  } cases[] = {{"bad", "bad.Z2P", true}, {"bad.ans", "bad.ans", false}};
  for (const Case &c : cases) {
    std::ofstream(installation_->Work() / c.file) << "PDS_ATTRIBUTES\n";
    const RunResult run = installation_->RunProgram({"-FName", c.argument});
    EXPECT_EQ(run.out,
              std::string(c.file) + ", line 1: expected ZOLK_TIME, found \"PDS_ATTRIBUTES\"\n");
    EXPECT_EQ(run.status, 255) << c.file;
    EXPECT_EQ(fs::exists(installation_->Work() / c.file), c.kept) << c.file;
    // SetUp emptied the work directory, so the product's absence shows that this run made none.
    EXPECT_FALSE(fs::exists(installation_->Work() / "ABC20040050300E_FLUS01.CSV"));
  }
}

// The overrides narrow the hour to a quarter of a second from 03:01:00. The product's name takes
// the overridden begin (0301 instead of 0300), and its single line is the row that begins at
// 03:01:00.000.
TEST_F(CommandLine, TimeOverridesLimitTheRows) {
  const RunResult run = installation_->RunProgram(
      {"-FName", "job", "-BTime", "2004/005:03:01:00", "-ETime", "2004/005:03:01:00.25"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "The file ABC20040050301E_FLUS01.CSV has been generated.\n");
  const std::string table = installation_->WorkFile("ABC20040050301E_FLUS01.CSV");
  EXPECT_EQ(table.substr(0, 44), "2004-005T03:01:00.000,2004-005T03:01:01.000,");
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 1);
}

}  // namespace
}  // namespace e2e
