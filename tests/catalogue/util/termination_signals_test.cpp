// Termination cleanups, in child processes: each cleanup runs once, the one installed last
// first, the signal then ends the process as before, ignored signals stay ignored, and a signal
// action someone else sets meanwhile never keeps the cleanups from being installed again.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace
