// Fetch commands through the program, run by a wrapper that leaves processes behind it (one in
// the background, one in a session of its own, as a copy over ssh leaves its connection master):
// nothing of a fetch command outlives its run or holds the run's output, whether the command
// ends by itself, the run is ended or killed, or one of the two processes that supervise the
// command (the run's child and the warden below it) is killed; with /proc and, where the system
// allows a private mount namespace, without it. A supervisor killed under a fetch leaves the
// fetch's mark for the next run to settle, which converts as if nothing had happened.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/engine_e2e/conversion_installation.h"
#include "tests/engine_e2e/wrapped_fetch.h"
#include "tests/support/processes.h"

namespace e2e {
namespace {

using namespace zolk::fixtures;
namespace fs = std::filesystem;

// The file of Pids() the wrapper of LeaveTwo writes the ids of the processes it leaves in.
const char kLeft[] = "left";

// Makes fetch's wrapper start two processes meant to stay (each writing its id as a line of the
// file kLeft in Pids()) before it runs the Gulvane stand-in.
void LeaveTwo(const WrappedFetch &fetch) {
  const std::string left = (fetch.Pids() / kLeft).string();
  fetch.Wrap("sleep 600 & echo $! >> '" + left + "'\nsetsid sleep 600 & echo $! >> '" + left + "'");
}

// In the program's child before exec, when withoutProc: a mount namespace of its own with an
// empty /proc (exit status kNoPrivateProc when the system refuses it).
std::function<void()> ProcAsAsked(bool withoutProc, int output = -1) {
  return [withoutProc, output] {
    if (output >= 0) dup2(output, STDOUT_FILENO);
    if (withoutProc && process_test::EnterPrivateEmptyProc() != 0)
      _exit(process_test::kNoPrivateProc);
  };
}

// The file whose private copy the fetch program program writes into the archive
// (".<file>.<host>.<process id>.part", or with a random part after the process id).
std::string FileFetchedBy(const Installation &installation, pid_t program) {
  const std::regex copy(R"(\.(.+)\.[A-Za-z0-9_-]+\.)" + std::to_string(program) +
                        R"((-[0-9a-f]{8})?\.part)");
  std::smatch match;
  for (const std::string &name : NamesIn(installation.Archive()))
    if (std::regex_match(name, match, copy)) return match[1];
  return "";
}

const char kNoNamespace[] =
    "no mount namespace of its own can be made here: the run without /proc is not tried";

// `ZOLKtoPDS -FName slow | cat`: the reader of the run's output sees its end when the run ends,
// although the fetch commands started processes meant to stay, which are gone by then.
TEST(FetchCommands, NothingTheyLeaveOutlivesTheRunOrHoldsItsOutput) {
  for (bool withoutProc : {false, true}) {
    SCOPED_TRACE(withoutProc ? "without /proc" : "with /proc");
    WrappedFetch fetch;
    LeaveTwo(fetch);
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    const pid_t run =
        StartProgram(fetch.installation.Work(), fetch.installation.root(), {"-FName", "slow"},
                     fetch.installation.Environment(), "", ProcAsAsked(withoutProc, output[1]));
    close(output[1]);
    bool ended = false;
    process_test::ReadToEnd(output[0], &ended);
    close(output[0]);
    const RunResult result = fetch.installation.FinishProgram(run);
    if (result.status == process_test::kNoPrivateProc) GTEST_SKIP() << kNoNamespace;
    EXPECT_TRUE(ended) << "the run's output did not end with it";
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<pid_t> left = fetch.Left(kLeft);
    EXPECT_GE(left.size(), 4u);  // two for each of the two files fetched at least
    for (pid_t pid : left) EXPECT_NE(kill(pid, 0), 0) << pid << " outlived its fetch command";
    process_test::WaitUntilAllGone(left);
    EXPECT_EQ(NamesIn(fetch.installation.Archive()), std::set<std::string>{});
  }
}

// The process a case ends while the run's first fetch runs, and how.
enum class Ended { RunBySigterm, RunKilled, SupervisorKilled, WardenKilled };

// Each of them ended while the fetch program writes its copy: every process of the fetch command
// is gone within the grace (when the run returns, unless the run itself was killed); the archive
// holds at most what a killed run leaves (an empty lock file and the mark that the fetch began),
// never the file or a part of it; and the next run converts and leaves the archive empty.
TEST(FetchCommands, NoneOutlivesItsRunOrEitherOfItsSupervisors) {
  const struct {
    const char *what;
    Ended ended;
  } cases[] = {{"run ended by SIGTERM", Ended::RunBySigterm},
               {"run killed", Ended::RunKilled},
               {"supervisor killed", Ended::SupervisorKilled},
               {"warden killed", Ended::WardenKilled}};
  for (bool withoutProc : {false, true})
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.what) + (withoutProc ? ", without /proc" : ""));
      WrappedFetch fetch;
      LeaveTwo(fetch);
      Installation &installation = fetch.installation;
      const pid_t run = StartProgram(installation.Work(), installation.root(), {"-FName", "slow"},
                                     installation.Environment({{"GULVANE_DELAY", "600"}}), "",
                                     ProcAsAsked(withoutProc));
      const pid_t program = installation.WaitForPartialCopy(run);
      if (program == 0) {
        const RunResult result = installation.FinishProgram(run);
        if (result.status == process_test::kNoPrivateProc) GTEST_SKIP() << kNoNamespace;
        FAIL() << "no fetch began: " << result.out << result.err;
      }
      const std::string fetched = FileFetchedBy(installation, program);
      const std::string mark = "." + fetched + ".fetched";
      std::vector<pid_t> command = fetch.Left(kLeft);
      command.push_back(program);
      const std::vector<pid_t> supervisor = process_test::ChildrenOf(run);
      ASSERT_EQ(supervisor.size(), 1u);
      const std::vector<pid_t> warden = process_test::ChildrenOf(supervisor[0]);
      ASSERT_EQ(warden.size(), 1u);

      switch (c.ended) {
        case Ended::RunBySigterm:
          kill(run, SIGTERM);
          break;
        case Ended::RunKilled:
          kill(run, SIGKILL);
          break;
        case Ended::SupervisorKilled:
          kill(supervisor[0], SIGKILL);
          break;
        case Ended::WardenKilled:
          kill(warden[0], SIGKILL);
          break;
      }
      int status = 0;
      ASSERT_EQ(waitpid(run, &status, 0), run);
      const std::string err = FileText(installation.root() / "run.err");
      if (c.ended != Ended::RunKilled) {
        for (pid_t pid : command) EXPECT_NE(kill(pid, 0), 0) << pid << " outlived its run";
      }
      EXPECT_TRUE(process_test::WaitUntilAllGone(command)) << "the fetch command outlived";

      std::set<std::string> left;
      switch (c.ended) {
        case Ended::RunBySigterm:
          EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
          break;
        case Ended::RunKilled:
          EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
          left = {"." + fetched + ".lock", mark};
          break;
        case Ended::SupervisorKilled:
          EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status;
          EXPECT_NE(err.find("the supervisor of the fetch of " +
                             (installation.Archive() / fetched).string() +
                             " was killed; what the fetch leaves there is settled by a later run"),
                    std::string::npos)
              << err;
          left = {mark};
          break;
        case Ended::WardenKilled:
          EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status;
          break;
      }
      EXPECT_EQ(NamesIn(installation.Archive()), left);
      if (left.count(mark)) {
        EXPECT_EQ(FileText(installation.Archive() / mark), "fetching\n");
      }

      const RunResult next = installation.RunProgram({"-FName", "slow"});
      EXPECT_EQ(next.status, 0) << next.out << next.err;
      EXPECT_EQ(NamesIn(installation.Archive()), std::set<std::string>{});
      process_test::WaitUntilAllGone(fetch.Left(kLeft));
    }
}

}  // namespace
}  // namespace e2e
