// Termination cleanups, in child processes: each cleanup runs once, the one installed last
// first, the signal then ends the process as before (as pid 1 of a pid namespace too, with the
// status the signal gives), ignored signals stay ignored, and a signal action someone else sets
// meanwhile never keeps the cleanups from being installed again.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "catalogue/util/termination_signals.h"

namespace {

int pipeEnd = -1;  // where the cleanups write their letters

void CleanA() { (void)!write(pipeEnd, "A", 1); }
void CleanB() { (void)!write(pipeEnd, "B", 1); }

using HandlerA = TerminationHandler<CleanA>;
using HandlerB = TerminationHandler<CleanB>;

// Runs body in a child process with the cleanups writing into a pipe, then raises signal there;
// answers what the cleanups wrote, and stores how the child ended.
std::string InChild(const std::function<void()> &body, int signal, int *status) {
  int ends[2];
  if (pipe(ends) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    pipeEnd = ends[1];
    body();
    raise(signal);
    _exit(0);
  }
  close(ends[1]);
  std::string written;
  char letter;
  while (read(ends[0], &letter, 1) == 1) written += letter;
  close(ends[0]);
  waitpid(child, status, 0);
  return written;
}

TEST(TerminationHandler, CleansUpInChainOrderAndTheSignalEndsTheProcess) {
  struct Case {
    const char *what;
    std::function<void()> body;
    const char *written;
  } cases[] = {
      {"one", [] { HandlerA::Install(); }, "A"},
      {"two",
       [] {
         HandlerA::Install();
         HandlerB::Install();
       },
       "BA"},
      {"the later one uninstalled",
       [] {
         HandlerA::Install();
         HandlerB::Install();
         HandlerB::Uninstall();
       },
       "A"},
      {"the first one uninstalled under the later",
       [] {
         HandlerA::Install();
         HandlerB::Install();
         HandlerA::Uninstall();
       },
       "B"},
      {"installed and uninstalled",
       [] {
         HandlerA::Install();
         HandlerA::Uninstall();
       },
       ""},
      // As the status display does when it starts: one of the signals is set to be ignored.
      {"installed again after a signal was set to be ignored meanwhile",
       [] {
         HandlerA::Install();
         signal(SIGPIPE, SIG_IGN);
         HandlerA::Uninstall();
         HandlerA::Install();
       },
       "A"},
  };
  for (const Case &c : cases) {
    int status = 0;
    EXPECT_EQ(InChild(c.body, SIGTERM, &status), c.written) << c.what;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << c.what;
  }
}

TEST(TerminationHandler, IgnoredSignalsStayIgnored) {
  int status = 0;
  const std::string written = InChild(
      [] {
        signal(SIGHUP, SIG_IGN);
        HandlerA::Install();
        HandlerA::Uninstall();
      },
      SIGHUP, &status);
  EXPECT_EQ(written, "");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(InChild(
                [] {
                  signal(SIGHUP, SIG_IGN);
                  HandlerA::Install();
                },
                SIGHUP, &status),
            "");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Set to be ignored while a cleanup is installed: ignored then and after.
  for (bool uninstalled : {false, true}) {
    EXPECT_EQ(InChild(
                  [uninstalled] {
                    HandlerA::Install();
                    signal(SIGPIPE, SIG_IGN);
                    if (uninstalled) HandlerA::Uninstall();
                  },
                  SIGPIPE, &status),
              "")
        << uninstalled;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << uninstalled;
  }
}

void WriteXAndExit(int) {
  (void)!write(pipeEnd, "X", 1);
  _exit(0);
}

// A handler someone else gives a signal while a cleanup is installed runs after the cleanups
// once they are installed again.
TEST(TerminationHandler, AHandlerSetMeanwhileRunsAfterTheCleanups) {
  int status = 0;
  EXPECT_EQ(InChild(
                [] {
                  HandlerA::Install();
                  signal(SIGTERM, WriteXAndExit);
                  HandlerB::Install();
                },
                SIGTERM, &status),
            "BAX");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// InChild with the child pid 1 of a pid namespace of its own (made in a process between them):
// false when the system refuses to make one.
bool InChildAsPidOne(const std::function<void()> &body, int signal, std::string *written,
                     int *status) {
  const int kNoNamespace = 77;
  int ends[2];
  if (pipe(ends) != 0) return false;
  const pid_t between = fork();
  if (between == 0) {
    close(ends[0]);
    if (unshare(CLONE_NEWPID) != 0) _exit(kNoNamespace);
    int childStatus = 0;
    const std::string letters = InChild(body, signal, &childStatus);
    (void)!write(ends[1], &childStatus, sizeof childStatus);
    (void)!write(ends[1], letters.data(), letters.size());
    _exit(0);
  }
  close(ends[1]);
  std::string report;
  char byte;
  while (read(ends[0], &byte, 1) == 1) report += byte;
  close(ends[0]);
  int betweenStatus = 0;
  waitpid(between, &betweenStatus, 0);
  if (!WIFEXITED(betweenStatus) || WEXITSTATUS(betweenStatus) == kNoNamespace ||
      report.size() < sizeof *status)
    return false;
  std::memcpy(status, report.data(), sizeof *status);
  *written = report.substr(sizeof *status);
  return true;
}

// Forks a child that raises SIGTERM; writes "S" when the signal ended it, else "X".
void ChildEndsBySigterm() {
  const pid_t child = fork();
  if (child == 0) {
    raise(SIGTERM);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  (void)!write(pipeEnd, WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM ? "S" : "X", 1);
}

// As pid 1 of a pid namespace, which no default action of a signal ends, a termination signal
// that the process raises itself ends it with 128 + its number after the cleanups (installed
// before or after); ignored signals and the file-size limit keep their course, and a child of
// pid 1 ends by the signal's default action. Elsewhere the signal ends the process as before.
TEST(TerminationHandler, AsPidOneATerminationSignalEndsTheProcessWithItsStatus) {
  const auto ending = EndOnTerminationSignalsAsPidOne;
  struct Case {
    const char *what;
    std::function<void()> body;
    int signal;
    const char *written;
    int exitStatus;
  } cases[] = {
      {"terminate", ending, SIGTERM, "", 128 + SIGTERM},
      {"hang-up", ending, SIGHUP, "", 128 + SIGHUP},
      {"interrupt", ending, SIGINT, "", 128 + SIGINT},
      {"quit", ending, SIGQUIT, "", 128 + SIGQUIT},
      {"broken pipe", ending, SIGPIPE, "", 128 + SIGPIPE},
      {"a cleanup installed after",
       [] {
         EndOnTerminationSignalsAsPidOne();
         HandlerA::Install();
       },
       SIGTERM, "A", 128 + SIGTERM},
      {"cleanups installed before",
       [] {
         HandlerA::Install();
         HandlerB::Install();
         EndOnTerminationSignalsAsPidOne();
       },
       SIGHUP, "BA", 128 + SIGHUP},
      {"a cleanup installed and uninstalled",
       [] {
         HandlerA::Install();
         EndOnTerminationSignalsAsPidOne();
         HandlerA::Uninstall();
       },
       SIGINT, "", 128 + SIGINT},
      {"an ignored signal",
       [] {
         signal(SIGHUP, SIG_IGN);
         EndOnTerminationSignalsAsPidOne();
         HandlerA::Install();
       },
       SIGHUP, "", 0},
      {"the file-size limit",
       [] {
         TakeFileSizeLimitAsWriteError();
         EndOnTerminationSignalsAsPidOne();
         HandlerA::Install();
       },
       SIGXFSZ, "", 0},
      {"a child of pid 1",
       [] {
         EndOnTerminationSignalsAsPidOne();
         ChildEndsBySigterm();
       },
       SIGTERM, "S", 128 + SIGTERM},
  };
  for (const Case &c : cases) {
    std::string written;
    int status = 0;
    if (!InChildAsPidOne(c.body, c.signal, &written, &status))
      GTEST_SKIP() << "no pid namespace can be made here (it needs CAP_SYS_ADMIN)";
    EXPECT_EQ(written, c.written) << c.what;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitStatus)
        << c.what << ": " << status;
  }
  int status = 0;
  EXPECT_EQ(InChild(
                [] {
                  EndOnTerminationSignalsAsPidOne();
                  HandlerA::Install();
                },
                SIGTERM, &status),
            "A")
      << "not pid 1";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "not pid 1: " << status;
}

}  // namespace
