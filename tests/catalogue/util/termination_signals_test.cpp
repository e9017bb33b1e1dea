// Chained termination handlers, in child processes: each cleanup runs once in the order the
// handlers chain, the signal then ends the process as before, and ignored signals stay ignored,
// also when the handler installed first is uninstalled while a later one still stands over it.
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
      // A stays in the chain under B, which passes the signal on to it.
      {"the first one uninstalled under the later",
       [] {
         HandlerA::Install();
         HandlerB::Install();
         HandlerA::Uninstall();
       },
       "BA"},
      {"installed and uninstalled",
       [] {
         HandlerA::Install();
         HandlerA::Uninstall();
       },
       ""},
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
}

}  // namespace
