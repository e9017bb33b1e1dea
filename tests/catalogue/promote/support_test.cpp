// The promotion library's small classes: time texts and order, the fetch server list, and
// running a fetch program with an argument vector and ending it, all of it, with its run, when
// it ends itself, or when one of its supervising processes is killed; with /proc and without.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "catalogue/db/sql.h"
#include "catalogue/promote/cserver.h"
#include "catalogue/promote/promote.h"
#include "catalogue/promote/status_protocol.h"
#include "catalogue/promote/time_obj.h"
#include "catalogue/util/textutil.h"
#include "tests/catalogue/promote/harness.h"
#include "tests/support/processes.h"

namespace {

namespace fs = std::filesystem;

struct TimeTextCase {
  int year, day;
  long msec;
  FormatType format;
  const char *text;
};

TEST(TimeObj, GetTimeStrLayouts) {
  const long t = 3723004;  // 01:02:03.004
  const TimeTextCase cases[] = {
      {2004, 5, t, TIME_TEXT, "2004/005 01:02:03"},
      {2004, 5, t, TIME_FILE_NAME, "20040050102"},
      {2004, 5, t, TIME_ARGUMENT, "2004:005:01:02:03"},
      {2004, 5, t, TIME_OF_DAY, "01:02:03.04"},
      {2004, 5, 3723123, TIME_OF_DAY, "01:02:03.123"},
      {2004, 5, 0, TIME_OF_DAY, "00:00:00.00"},
      {1999, 365, 86399999, TIME_TEXT, "1999/365 23:59:59"},
      {1999, 365, 86399999, TIME_FILE_NAME, "19993652359"},
      {999, 1, 60000, TIME_TEXT, " 999/001 00:01:00"},
      {999, 1, 60000, TIME_ARGUMENT, "0999:001:00:01:00"},
  };
  for (const TimeTextCase &c : cases) {
    TimeObj time(c.year, c.day, c.msec);
    EXPECT_STREQ(c.text, time.GetTimeStr(c.format)) << c.year << " " << c.day << " " << c.msec;
  }
}

TEST(TimeObj, UnknownFormatKeepsThePreviousText) {
  TimeObj a(2004, 5, 3723004), b(1990, 1, 0);
  a.GetTimeStr(TIME_ARGUMENT);
  EXPECT_STREQ("2004:005:01:02:03", b.GetTimeStr(7));
  EXPECT_STREQ("2004:005:01:02:03", b.GetTimeStr(-1));
}

TEST(TimeObj, CompareWith) {
  struct Case {
    TimeObj a, b;
    int order;
  } cases[] = {
      {{2004, 5, 10}, {2004, 6, 0}, -1},
      {{2004, 6, 0}, {2004, 5, 10}, 1},
      {{2004, 5, 10}, {2004, 5, 10}, 0},
      {{2004, 5, 10}, {2004, 5, 11}, -1},
      {{2003, 365, 86399999}, {2004, 1, 0}, -1},
      {{2005, 1, 0}, {2004, 366, 86399999}, 1},
      // Fields compare as unsigned numbers: a negative year sorts after every real one.
      {{-1, 1, 0}, {2004, 1, 0}, 1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.order, c.a.CompareWith(&c.b))
        << c.a.GetTimeStr(TIME_TEXT) << " vs " << c.b.GetTimeStr(TIME_TEXT);
  TimeObj self(2004, 5, 10);
  EXPECT_EQ(0, self.CompareWith(&self));
}

TEST(TimeObj, AssignmentCopiesAllFields) {
  TimeObj a(2004, 5, 10), b;
  b = a;
  EXPECT_EQ(0, b.CompareWith(&a));
  EXPECT_EQ(2004, b.GetYear());
  EXPECT_EQ(5, b.GetDay());
  EXPECT_EQ(10, b.GetMSec());
}

CServer *ThreeServers() {
  CServer *s = new CServer("a");
  s->AddServer("b")->AddServer("c");
  return s;
}

TEST(CServer, ListOperations) {
  CServer empty;
  EXPECT_EQ(-1, empty.GetCurrentServer());
  EXPECT_EQ(0, empty.GetNumServers());
  EXPECT_EQ(-1, empty.GetNextServer(0));
  EXPECT_EQ(nullptr, empty.GetServerIPFromID(0));

  std::unique_ptr<CServer> s(ThreeServers());
  EXPECT_EQ(3, s->GetNumServers());
  EXPECT_EQ(0, s->GetCurrentServer());
  const struct {
    int index;
    int answer;
    int current;
  } steps[] = {{0, 1, 1}, {1, 2, 2}, {2, -1, 0}, {5, -1, 0}, {-1, 0, 0}};
  for (const auto &step : steps) {
    EXPECT_EQ(step.answer, s->GetNextServer(step.index)) << step.index;
    EXPECT_EQ(step.current, s->GetCurrentServer()) << step.index;
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(i, s->GetID(i));
    EXPECT_EQ(0, s->GetFailures(i));
    EXPECT_EQ(0, s->IsSQL(i));
  }
  EXPECT_STREQ("b", s->GetServerIPFromID(1));
  s->SetSQL(2, 1);
  EXPECT_EQ(1, s->IsSQL(2));
}

TEST(CServer, RemoveKeepsTheVectorsParallelAndNeverTheLast) {
  std::unique_ptr<CServer> s(ThreeServers());
  s->SetSQL(2, 1);
  EXPECT_EQ(1, s->RemoveServer(1));
  ASSERT_EQ(2, s->GetNumServers());
  EXPECT_STREQ("c", s->GetServerIPFromID(1));
  EXPECT_EQ(2, s->GetID(1));  // ids are not renumbered
  EXPECT_EQ(1, s->IsSQL(1));
  EXPECT_EQ(0, s->RemoveServer(7));
  EXPECT_EQ(1, s->RemoveServer(0));
  EXPECT_EQ(0, s->RemoveServer(0));
  EXPECT_STREQ("c", s->GetServerIPFromID(0));
  s->AddServer("d");
  EXPECT_EQ(1, s->GetID(1));  // the count before adding
}

TEST(CServer, FailureCountsAndRemoval) {
  // Failures of a server that is not current only count.
  std::unique_ptr<CServer> s(ThreeServers());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(0, s->ServerFailure(1));
  EXPECT_EQ(5, s->GetFailures(1));
  EXPECT_EQ(3, s->GetNumServers());

  // The fourth failure of the current server removes it, with its name on stderr.
  CServer two("first");
  two.AddServer("second");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(0, two.ServerFailure(0));
  testing::internal::CaptureStderr();
  EXPECT_EQ(1, two.ServerFailure(0));
  EXPECT_EQ("first is no longer a good server.... We will remove it from the list!\n",
            testing::internal::GetCapturedStderr());
  ASSERT_EQ(1, two.GetNumServers());
  EXPECT_STREQ("second", two.GetServerIPFromID(0));

  // The last server is never removed, however often it fails.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(0, two.ServerFailure(0));
  EXPECT_EQ(1, two.GetNumServers());
}

TEST(CServer, NextAfterFailureDoesNotSkipTheServerThatMovesUp) {
  std::unique_ptr<CServer> s(ThreeServers());
  for (int i = 0; i < 3; ++i) s->ServerFailure(0);
  // a is removed on its fourth failure: b moves into slot 0 and is tried next.
  testing::internal::CaptureStderr();
  EXPECT_EQ(0, s->NextAfterFailure(0));
  testing::internal::GetCapturedStderr();
  EXPECT_STREQ("b", s->GetServerIPFromID(0));
  EXPECT_EQ(0, s->GetCurrentServer());
  // A failure that removes nothing moves on as GetNextServer does.
  EXPECT_EQ(1, s->NextAfterFailure(0));
  EXPECT_EQ(-1, s->NextAfterFailure(1));
  EXPECT_EQ(0, s->GetCurrentServer());

  // Removing the last server of the list ends the round.
  std::unique_ptr<CServer> t(ThreeServers());
  t->GetNextServer(1);  // current = 2
  for (int i = 0; i < 3; ++i) t->ServerFailure(2);
  testing::internal::CaptureStderr();
  EXPECT_EQ(-1, t->NextAfterFailure(2));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(2, t->GetNumServers());
  EXPECT_EQ(0, t->GetCurrentServer());
}

TEST(StatusProtocol, Lines) {
  EXPECT_EQ("PercentSetup   0\n", PercentSetupLine(0));
  EXPECT_EQ("PercentSetup 1234\n", PercentSetupLine(1234));
  EXPECT_STREQ("PercentDec\n", kPercentDecLine);
  EXPECT_EQ("List +      123   7 P - ABC20040050102H from alpha\n",
            ListLine('+', 123, 7, 'P', "ABC20040050102H", "alpha"));
  EXPECT_EQ("List - 12345678 999 C - f from s\n", ListLine('-', 12345678, 999, 'C', "f", "s"));
  // Past entry 999 and past an 8-digit process id the state and the mark stay whole.
  EXPECT_EQ("List - 123456789 1000 E - f from s\n", ListLine('-', 123456789, 1000, 'E', "f", "s"));
  // Long names are not cut.
  std::string name(300, 'n');
  std::string line = ListLine('+', 1, 0, 'P', name.c_str(), "server");
  EXPECT_EQ(name + " from server\n", line.substr(line.find(" - ") + 3));
}

// The names promotion writes into the hierarchy table are quoted by the catalogue's quoting
// for the current engine (SQLite's outside a MySQL catalogue).
TEST(SqlText, NamesBecomeLiteralsThatCannotEndEarly) {
  const struct {
    const char *text;
    const char *literal;
  } cases[] = {
      {"ABC", "'ABC'"},
      {"", "''"},
      {nullptr, "NULL"},
      {"O'Brien", "'O''Brien'"},
      {"x'); DROP TABLE hierarchy; --", "'x''); DROP TABLE hierarchy; --'"},
      {"a\\'b", "'a\\''b'"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.literal, dbQuoteText(c.text)) << (c.text ? c.text : "null");
}

TEST(Process, RunsTheCommandThroughTheShellAndPassesEachAddedWordAsItStands) {
  zolk::fixtures::ScratchDir dir;
  std::string log = dir / "calls.log";
  zolk::fixtures::ScopedEnv logVar("STANDIN_LOG", log.c_str());
  std::string witness = dir / "pwned";
  std::string hostile = "x; touch " + witness;
  std::string quoted = "it's \"quoted\" $(touch " + witness + ") `id` \\ 'a' > " + witness;
  const std::string program = ShellQuoted(harness::kGulvane);
  // The configured command as installations write it: the program, a wrapper, options.
  for (const std::string &command :
       {program, "env " + program, "nice -n 1 " + program, "FETCH_SITE=x " + program}) {
    SCOPED_TRACE(command);
    fs::remove(log);
    int status =
        Promote::Process(command.c_str(), "Gulvane", "a b", hostile.c_str(), quoted.c_str(), "",
                         "*", "\n", static_cast<const char *>(nullptr));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(2, WEXITSTATUS(status));  // too few arguments for a fetch
    std::vector<std::vector<std::string>> calls = harness::ReadCalls(log);
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ((std::vector<std::string>{"Gulvane", "a b", hostile, quoted, "", "*", "\n"}),
              calls[0]);
    EXPECT_FALSE(harness::Exists(witness));
  }
}

TEST(Process, AnswersTheWaitStatus) {
  EXPECT_EQ(0, Promote::Process("exit 0", "sh", static_cast<const char *>(nullptr)));
  int status = Promote::Process("/bin/sh -c", "sh", "exit 3", static_cast<const char *>(nullptr));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(3, WEXITSTATUS(status));
  status = Promote::Process("kill -TERM $$", "sh", static_cast<const char *>(nullptr));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  testing::internal::CaptureStderr();
  status = Promote::Process("/nonexistent/program", "program", static_cast<const char *>(nullptr));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(127, WEXITSTATUS(status));
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("/nonexistent/program"));
}

// A fetch command still running when its run ends: the run is killed, or ended by a
// termination signal. Every process the command started ends with it, so the file it would
// have written never appears.
TEST(Process, TheCommandEndsWithTheRunThatStartedIt) {
  for (int signal : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(signal);
    zolk::fixtures::ScratchDir dir;
    const std::string started = dir / "started", landed = dir / "landed";
    // A command of several processes: the shell waits for sleep, then writes.
    const std::string command =
        "touch " + ShellQuoted(started) + "; sleep 1; touch " + ShellQuoted(landed) + "; :";
    std::fflush(nullptr);
    const pid_t run = fork();
    ASSERT_GE(run, 0);
    if (run == 0)
      _exit(Promote::Process(command.c_str(), "sh", static_cast<const char *>(nullptr)));
    while (!harness::Exists(started)) usleep(1000);
    kill(run, signal);
    int status = 0;
    ASSERT_EQ(run, waitpid(run, &status, 0));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    sleep(2);
    EXPECT_FALSE(harness::Exists(landed));
  }
  // Not ended, the same command writes its file.
  zolk::fixtures::ScratchDir dir;
  const std::string landed = dir / "landed";
  EXPECT_EQ(0, Promote::Process(("sleep 0; touch " + ShellQuoted(landed)).c_str(), "sh",
                                static_cast<const char *>(nullptr)));
  EXPECT_TRUE(harness::Exists(landed));
}

bool Gone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// How Promote::Process answered, as the exit status of the run that called it (RunCommand).
enum { kSupervisorLostExit = 60, kSignalledExit = 64 };

// Runs command through Promote::Process in a child process standing for a run, in a mount
// namespace of its own with an empty /proc when withoutProc, with its standard output the pipe
// output: the run's process id. The run exits with the command's exit status, kSignalledExit plus
// the signal that ended it, or kSupervisorLostExit.
pid_t RunCommand(const std::string &command, bool withoutProc, int output = -1) {
  std::fflush(nullptr);
  const pid_t run = fork();
  if (run != 0) return run;
  if (withoutProc && process_test::EnterPrivateEmptyProc() != 0)
    _exit(process_test::kNoPrivateProc);
  if (output >= 0) dup2(output, STDOUT_FILENO);
  const int status = Promote::Process(command.c_str(), "sh", static_cast<const char *>(nullptr));
  std::fflush(nullptr);
  if (status == Promote::kSupervisorLost) _exit(kSupervisorLostExit);
  _exit(WIFSIGNALED(status) ? kSignalledExit + WTERMSIG(status) : WEXITSTATUS(status));
}

// Starts a run with start (given the writing end of a pipe for its output) and reads its output:
// what it wrote, with *ended false when its output had not ended after a minute, and *status
// its wait status (-1 when it had not ended after another minute: it is killed then).
std::string OutputOfRun(const std::function<pid_t(int)> &start, bool *ended, int *status) {
  int output[2];
  *ended = false;
  *status = -1;
  if (pipe(output) != 0) return "";
  const pid_t run = start(output[1]);
  close(output[1]);
  const std::string text = process_test::ReadToEnd(output[0], ended);
  close(output[0]);
  if (run < 0 || !process_test::WaitForChildEnd(run, status)) *status = -1;
  return text;
}

// A part of a fetch command that leaves processes behind it: one in the background, one in a
// session of its own, and one that ignores SIGTERM; each writes its id as a line of pids.
const char kLeftBehind[] =
    "sleep 600 & echo $! >> pids; setsid sleep 600 & echo $! >> pids; "
    "(trap '' TERM; exec sleep 600) & echo $! >> pids; ";

// A fetch command still running when its run ends, killed or ended by a termination signal:
// its processes get SIGTERM first, with time to clean up (a trap), a process that ignores
// SIGTERM is killed after a grace, and a process left behind in a session of its own ends too.
// Ended by a signal, the run returns only once all of them have ended. The same without /proc
// (where the system allows a private one).
TEST(Process, EndingItsRunGivesTheCommandTimeToCleanUpAndThenEndsAllOfIt) {
  struct Case {
    const char *what, *script;
    size_t processes;  // the processes that write their ids
    bool cleans;
  } cases[] = {
      {"cleans up on SIGTERM", "cleans.sh", 1, true},
      {"ignores SIGTERM", "ignores.sh", 1, false},
      {"leaves a process in a session of its own", "escapes.sh", 2, true},
  };
  for (bool withoutProc : {false, true})
    for (int signal : {SIGTERM, SIGKILL})
      for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", run ended by signal " + std::to_string(signal) +
                     (withoutProc ? ", without /proc" : ""));
        zolk::fixtures::ScratchDir dir;
        harness::WriteEndableScripts(dir.path());
        const pid_t run = RunCommand("sh " + ShellQuoted(dir / c.script), withoutProc);
        ASSERT_GE(run, 0);
        const std::vector<pid_t> pids = harness::WaitForPids(dir.path(), c.processes);
        if (pids.size() != c.processes) {
          kill(run, SIGKILL);
          int status = 0;
          waitpid(run, &status, 0);
          if (WIFEXITED(status) && WEXITSTATUS(status) == process_test::kNoPrivateProc)
            GTEST_SKIP() << "no mount namespace of its own can be made here: "
                            "the run without /proc is not tried";
          FAIL() << "the command did not start";
        }

        kill(run, signal);
        int status = 0;
        ASSERT_TRUE(process_test::WaitForChildEnd(run, &status)) << "the run hangs";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
        if (signal != SIGKILL) {
          for (pid_t pid : pids) EXPECT_TRUE(Gone(pid)) << pid << " outlived its run";
        }
        EXPECT_TRUE(process_test::WaitUntilAllGone(pids)) << "the command did not end";
        EXPECT_EQ(harness::Exists(dir / "cleaned"), c.cleans);
      }
}

// A fetch command that ends by itself and leaves processes behind it: the run's Process returns
// once they have ended too (given SIGTERM, and SIGKILL after the grace), so that none of them
// outlives the fetch or holds the run's output (a reader of it sees its end). With /proc and
// without.
TEST(Process, NothingOfACommandOutlivesItsEnd) {
  for (bool withoutProc : {false, true}) {
    SCOPED_TRACE(withoutProc ? "without /proc" : "with /proc");
    zolk::fixtures::ScratchDir dir;
    bool ended = false;
    int status = 0;
    const std::string text = OutputOfRun(
        [&](int output) {
          return RunCommand("cd " + ShellQuoted(dir.path()) + "; " + kLeftBehind + "echo done",
                            withoutProc, output);
        },
        &ended, &status);
    if (WIFEXITED(status) && WEXITSTATUS(status) == process_test::kNoPrivateProc)
      GTEST_SKIP() << "no mount namespace of its own can be made here: "
                      "the run without /proc is not tried";
    EXPECT_TRUE(ended) << "the run's output did not end";
    EXPECT_EQ(text, "done\n");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::vector<pid_t> pids = harness::WaitForPids(dir.path(), 3);
    ASSERT_EQ(pids.size(), 3u);
    for (pid_t pid : pids) EXPECT_TRUE(Gone(pid)) << pid << " outlived its command";
    process_test::WaitUntilAllGone(pids);
  }
}

// The supervisor (the run's child) or the warden below it killed while the command runs: the
// other one ends every process of the command, and the run returns only once all of it has
// ended. A killed warden leaves it to the supervisor, which reports the command killed; a killed
// supervisor leaves the run without a report, and the warden ends the command. With /proc and
// without.
TEST(Process, ACommandOutlivesNeitherOfItsSupervisors) {
  for (bool withoutProc : {false, true})
    for (bool supervisor : {true, false}) {
      SCOPED_TRACE(std::string(supervisor ? "supervisor" : "warden") + " killed" +
                   (withoutProc ? ", without /proc" : ""));
      zolk::fixtures::ScratchDir dir;
      const pid_t run =
          RunCommand("cd " + ShellQuoted(dir.path()) + "; echo $$ >> pids; " + kLeftBehind + "wait",
                     withoutProc);
      const std::vector<pid_t> pids = harness::WaitForPids(dir.path(), 4);
      std::vector<pid_t> supervisors = process_test::ChildrenOf(run);
      if (supervisors.size() == 1) {
        const std::vector<pid_t> wardens = process_test::ChildrenOf(supervisors[0]);
        supervisors.insert(supervisors.end(), wardens.begin(), wardens.end());
      }
      if (pids.size() != 4 || supervisors.size() != 2) {
        kill(run, SIGKILL);
        int status = 0;
        waitpid(run, &status, 0);
        process_test::WaitUntilAllGone(pids);
        if (WIFEXITED(status) && WEXITSTATUS(status) == process_test::kNoPrivateProc)
          GTEST_SKIP() << "no mount namespace of its own can be made here: "
                          "the run without /proc is not tried";
        FAIL() << "the command did not start under a supervisor and a warden";
      }

      kill(supervisors[supervisor ? 0 : 1], SIGKILL);
      int status = 0;
      ASSERT_TRUE(process_test::WaitForChildEnd(run, &status)) << "the run hangs";
      ASSERT_TRUE(WIFEXITED(status)) << status;
      if (supervisor) {
        EXPECT_EQ(WEXITSTATUS(status), kSupervisorLostExit);
      } else {
        EXPECT_EQ(WEXITSTATUS(status), kSignalledExit + SIGKILL);
      }
      for (pid_t pid : pids) EXPECT_TRUE(Gone(pid)) << pid << " outlived the run";
      EXPECT_TRUE(process_test::WaitUntilAllGone(pids)) << "the command outlived its supervisor";
    }
}

// Exit status of the run of RunAfterAWrap when the system gives it no pid namespace of its own.
enum { kNoWrapHere = 79 };

// Runs command through Promote::Process as the first process of a pid namespace of its own,
// without /proc, with its standard output and standard error output. The supervisor and the
// warden have ids about 1,000; then the command has the ids wrap around before it goes on (the
// lowest ids are given next), so that the warden's search for what the command leaves behind
// goes through every id above its own up to the highest a system may have (4,194,304), as it
// cannot learn the system's limit. The run writes "cpu <microseconds>" last, what the fetch's
// processes spent in all (supervisor, warden and command).
pid_t RunAfterAWrap(const std::string &command, int output) {
  std::fflush(nullptr);
  const pid_t namespaceParent = fork();
  if (namespaceParent != 0) return namespaceParent;
  dup2(output, STDOUT_FILENO);
  dup2(output, STDERR_FILENO);
  process_test::BecomePidOneOfANewNamespace(true);
  long limit = 0;
  const int lastIdGiven = process_test::OpenLastIdGiven(&limit);
  const int kLastIdGiven = 9;  // the descriptor the command writes to
  if (lastIdGiven < 0 || dup2(lastIdGiven, kLastIdGiven) < 0 ||
      !process_test::GiveIdsAfter(kLastIdGiven, 999) || process_test::EnterPrivateEmptyProc() != 0)
    _exit(kNoWrapHere);
  const std::string line =
      "echo " + std::to_string(limit - 1) + " >&" + std::to_string(kLastIdGiven) + "; " + command;
  const int status = Promote::Process(line.c_str(), "sh", static_cast<const char *>(nullptr));
  rusage spent = {};
  getrusage(RUSAGE_CHILDREN, &spent);
  std::printf("cpu %ld\n", (spent.ru_utime.tv_sec + spent.ru_stime.tv_sec) * 1000000L +
                               spent.ru_utime.tv_usec + spent.ru_stime.tv_usec);
  std::fflush(nullptr);
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : kSignalledExit + WTERMSIG(status));
}

// After a wrap of the process ids, a fetch command leaves processes behind: the warden finds
// and ends them all, and its search through the ids rests between its parts, so that the fetch
// spends well under a second of CPU however many ids there are to ask about (without rests, the
// grace alone kept a core busy for two seconds). Left by the command's shell: one in the
// background, one in a session of its own and one that ignores SIGTERM (killed after the
// grace). Left below a process that ends on SIGTERM: its child, the warden's only once the look
// has passed its id, gets SIGTERM in the grace all the same (the look begins anew when a child
// ends) and cleans up.
TEST(Process, TheSearchForWhatACommandLeftAfterAWrapOfTheIdsTakesLittleCpu) {
  const struct {
    const char *what, *command;  // command: a part of a command line, in the scripts' directory
    size_t processes;            // the processes that write their ids
    bool cleans;
  } cases[] = {
      {"left by the command's shell", kLeftBehind, 3, false},
      {"left below a process that ends",
       "sh escapes.sh & until { read a && read b; } < pids; do sleep 0.1; done 2>/dev/null; ", 2,
       true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    zolk::fixtures::ScratchDir dir;
    harness::WriteEndableScripts(dir.path());
    bool ended = false;
    int status = 0;
    const std::string text = OutputOfRun(
        [&](int output) {
          return RunAfterAWrap("cd " + ShellQuoted(dir.path()) + "; " + c.command + "echo done",
                               output);
        },
        &ended, &status);
    if (WIFEXITED(status) && (WEXITSTATUS(status) == kNoWrapHere ||
                              WEXITSTATUS(status) == process_test::kNoPidNamespace))
      GTEST_SKIP() << "no pid namespace whose ids wrap around can be made here: not tried";
    EXPECT_TRUE(ended) << "the run's output did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << text;
    EXPECT_NE(text.find("done\n"), std::string::npos) << text;
    EXPECT_NE(text.find("/proc does not show this run's processes"), std::string::npos) << text;
    EXPECT_EQ(text.find("could not be"), std::string::npos) << "left behind: " << text;
    EXPECT_EQ(harness::WaitForPids(dir.path(), c.processes).size(), c.processes) << text;
    EXPECT_EQ(harness::Exists(dir / "cleaned"), c.cleans);
    const size_t cpu = text.rfind("cpu ");
    ASSERT_NE(cpu, std::string::npos) << text;
    EXPECT_LT(std::atol(text.c_str() + cpu + 4), 1000000L) << "microseconds of CPU: " << text;
  }
}
}  // namespace
