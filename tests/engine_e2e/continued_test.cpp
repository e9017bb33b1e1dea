// The continued conversion end to end: a change of the number of samples per record makes a
// second product through a second run of the program, and the boundary rule names it apart; a
// termination signal to the first run ends the second one too.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "tests/engine_e2e/product.h"
#include "tests/engine_e2e/conversion_installation.h"
#include "tests/support/processes.h"

namespace e2e {
namespace {

using namespace zolk::fixtures;
namespace fs = std::filesystem;

// Records of four steps at 03:07:30 and 03:07:40, then of two steps from changeMsec on, ten
// seconds apart; with cut set the file ends with a piece of a record instead of its marker.
Source ChangingSource(long changeMsec, bool cut = false) {
  SourceOptions options;
  Source source = RegularSource(options, 0, 0, 1);
  source.files = {SpanFile(options, 0, Msec(24, 0) - 1)};
  ZolkFilePair &files = source.files[0].files;
  const int32_t four = files.AddHeader(Header(options));
  files.AddRecord(Record(options, Msec(3, 7, 30), four, 0));
  files.AddRecord(Record(options, Msec(3, 7, 40), four, 1));
  const int32_t two = files.AddHeader(Header(options, 2));
  for (int r = 0; r < 4; ++r)
    files.AddRecord(Record(options, static_cast<uint32_t>(changeMsec + 10000 * r), two, 2 + r, 2));
  if (cut)
    files.AddDataBytes(std::string(12, '\x01'));
  else
    files.EndWithMarker(ZOLK_NEXT_FILE_OFFSET);
  return source;
}

std::vector<std::string> Begins(const std::string &table) {
  std::vector<std::string> begins;
  for (const std::string &row : TableRows(table)) begins.push_back(RowFields(row).at(0));
  return begins;
}

std::vector<std::string> AnswerFiles(const Installation &installation) {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(installation.Temp()))
    names.push_back(entry.path().filename());
  return names;
}

JobFileDesc ChangeJob() {
  return Job("ABC", "2004005 03 07 30", 3 * 3600 + 7 * 60 + 30, "2004005 04 00 00", 4 * 3600,
             {JobSensorItem(0)});
}

// The change lies in the job's first minute: the second product starts at the next whole
// minute, so the two products get different names.
TEST(ContinuedConversion, AChangeInTheStartMinuteContinuesAtTheNextMinute) {
  Installation installation;
  installation.Write(ChangingSource(Msec(3, 7, 50)));
  const RunResult run = installation.Convert("change.Z2P", ChangeJob());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out,
            "The file ABC20040050308E_FLUS01.CSV has been generated.\n"
            "The file ABC20040050307E_FLUS01.CSV has been generated.\n");
  const std::vector<std::string> first = {"2004-005T03:07:30.000", "2004-005T03:07:40.000"};
  EXPECT_EQ(Begins(installation.WorkFile("ABC20040050307E_FLUS01.CSV")), first);
  const std::vector<std::string> second = {"2004-005T03:08:00.000", "2004-005T03:08:10.000",
                                           "2004-005T03:08:20.000"};
  EXPECT_EQ(Begins(installation.WorkFile("ABC20040050308E_FLUS01.CSV")), second);
  const std::string label = installation.WorkFile("ABC20040050308E_FLUS01.LBL");
  EXPECT_EQ(LabelValues(label, "ITEMS"), std::vector<std::string>{"2"});
  EXPECT_EQ(LabelValues(label, "START_TIME"), std::vector<std::string>{"2004-005T03:08:00.000"});
  EXPECT_EQ(LabelValues(label, "FILE_RECORDS"), std::vector<std::string>{"3"});
  const std::string firstLabel = installation.WorkFile("ABC20040050307E_FLUS01.LBL");
  EXPECT_EQ(LabelValues(firstLabel, "FILE_RECORDS"), std::vector<std::string>{"2"});
  // Both products whole under their names, and nothing else left by either run.
  EXPECT_EQ(NamesIn(installation.Work()),
            (std::set<std::string>{"change.Z2P", "ABC20040050307E_FLUS01.CSV",
                                   "ABC20040050307E_FLUS01.LBL", "ABC20040050308E_FLUS01.CSV",
                                   "ABC20040050308E_FLUS01.LBL"}));
  EXPECT_TRUE(AnswerFiles(installation).empty());
}

// A change in a later minute: the second product starts at the record that changed.
TEST(ContinuedConversion, AChangeInALaterMinuteContinuesAtTheChangedRecord) {
  Installation installation;
  installation.Write(ChangingSource(Msec(3, 9, 5)));
  const RunResult run = installation.Convert("later.Z2P", ChangeJob());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out,
            "The file ABC20040050309E_FLUS01.CSV has been generated.\n"
            "The file ABC20040050307E_FLUS01.CSV has been generated.\n");
  const std::vector<std::string> second = {"2004-005T03:09:05.000", "2004-005T03:09:15.000",
                                           "2004-005T03:09:25.000", "2004-005T03:09:35.000"};
  EXPECT_EQ(Begins(installation.WorkFile("ABC20040050309E_FLUS01.CSV")), second);
  EXPECT_TRUE(AnswerFiles(installation).empty());
}

// A change after the stop time continues nothing: the record that changed begins after the
// stop, so the product ends before it and no second run is made.
TEST(ContinuedConversion, AChangeAfterTheStopTimeEndsTheProductWithoutASecondRun) {
  Installation installation;
  installation.Write(ChangingSource(Msec(3, 9, 5)));
  const RunResult run = installation.Convert(
      "stop.Z2P", Job("ABC", "2004005 03 07 30", 3 * 3600 + 7 * 60 + 30, "2004005 03 08 00",
                      3 * 3600 + 8 * 60, {JobSensorItem(0)}));
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "The file ABC20040050307E_FLUS01.CSV has been generated.\n");
  EXPECT_EQ(Begins(installation.WorkFile("ABC20040050307E_FLUS01.CSV")).size(), 2u);
  EXPECT_FALSE(fs::exists(installation.Work() / "ABC20040050309E_FLUS01.CSV"));
  EXPECT_TRUE(AnswerFiles(installation).empty());
}

// The second run meets a broken record after the change and fails: its product is removed, the
// first product stays complete, the failure is reported and the exit status is 4.
TEST(ContinuedConversion, AFailedSecondRunIsReportedAndFailsTheBatchRun) {
  Installation installation;
  installation.Write(ChangingSource(Msec(3, 9, 5), true));
  const RunResult run = installation.Convert("fail.Z2P", ChangeJob());
  EXPECT_EQ(run.status, 4);
  EXPECT_NE(run.out.find("The continued conversion"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("The file ABC20040050307E_FLUS01.CSV has been generated."),
            std::string::npos)
      << run.out;
  EXPECT_EQ(Begins(installation.WorkFile("ABC20040050307E_FLUS01.CSV")).size(), 2u);
  EXPECT_EQ(NamesIn(installation.Work()),
            (std::set<std::string>{"fail.Z2P", "ABC20040050307E_FLUS01.CSV",
                                   "ABC20040050307E_FLUS01.LBL"}));
  EXPECT_TRUE(AnswerFiles(installation).empty());
}

// SIGTERM to a run that waits for its second run (a stand-in that waits until it is ended, named
// as the program by argv[0]): the second run is ended first, then the run, with the status the
// signal gives it (143 as pid 1 of a pid namespace, where the system would otherwise end the
// second run with SIGKILL), and neither leaves a product or a temporary file.
TEST(ContinuedConversion, ATerminationSignalEndsTheSecondRunFirst) {
  const struct {
    const char *what;
    bool pidOne;
  } cases[] = {{"as an ordinary process", false}, {"as pid 1", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Installation installation;
    installation.Write(ChangingSource(Msec(3, 9, 5)));
    WriteJobFile(installation.Work() / "change.Z2P", ChangeJob());
    const fs::path started = installation.root() / "second.started";
    const fs::path ended = installation.root() / "second.ended";
    const fs::path second = installation.root() / "bin" / "second-run";
    std::ofstream(second) << "#!/bin/sh\n"
                          << "trap 'kill $!; echo TERM > \"" << ended.string()
                          << "\"; exit 143' TERM\n"
                          << "sleep 600 &\n"
                          << "echo > \"" << started.string() << "\"\n"
                          << "wait\n";
    fs::permissions(second, fs::perms(0755));
    const pid_t run =
        StartProgram(installation.Work(), installation.root(), {"-FName", "change"},
                     installation.Environment(), second.string(), [pidOne = c.pidOne] {
                       if (pidOne) process_test::BecomePidOneOfANewNamespace(true);
                     });
    bool waiting = false;
    for (int i = 0; i < 60000 && !waiting; ++i) {
      waiting = fs::exists(started);
      siginfo_t info = {};
      if (!waiting &&
          (waitid(P_PID, static_cast<id_t>(run), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           info.si_pid != 0))
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!waiting) {
      const RunResult result = installation.FinishProgram(run);
      if (result.status == process_test::kNoPidNamespace)
        GTEST_SKIP() << "no pid namespace can be made here (it needs CAP_SYS_ADMIN)";
      FAIL() << "no second run began: " << result.out << result.err;
    }
    const std::vector<pid_t> inside = process_test::ChildrenOf(run);
    const pid_t program = c.pidOne && !inside.empty() ? inside[0] : run;
    kill(program, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(run, &status, 0), run);
    if (c.pidOne) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    }
    EXPECT_EQ(FileText(ended), "TERM\n") << "the second run was not asked to end";
    EXPECT_EQ(NamesIn(installation.Work()), std::set<std::string>{"change.Z2P"});
  }
}

}  // namespace
}  // namespace e2e
