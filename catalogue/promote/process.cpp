// Promote::Process: runs a fetch command through the shell, its added words quoted, under a
// supervisor and a warden (see fetch_supervisor.h) that end all of the command with it or with
// the run, and waits for it.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "catalogue/promote/fetch_supervisor.h"
#include "catalogue/promote/promote.h"
#include "catalogue/promote/termination.h"
#include "catalogue/util/termination_signals.h"
#include "catalogue/util/textutil.h"

namespace {

// Waits for the supervisor to end and answers the command's wait status as it reported it on
// report (closed then); Promote::kSupervisorLost when it ended without reporting (it was killed);
// -1 when the termination handler ended it. The handler lets go of it before it is reaped, so
// that it never signals a process id that may have passed to another process.
int WaitForSupervisor(pid_t supervisor, int report) {
  siginfo_t ended;
  int waited;
  while ((waited = waitid(P_PID, supervisor, &ended, WEXITED | WNOWAIT)) < 0 && errno == EINTR) {
  }
  {
    const TerminationSignalsHeld held;
    PromoteWatchFetch(0);
  }
  int status = 0;
  ssize_t length;
  while ((length = read(report, &status, sizeof status)) < 0 && errno == EINTR) {
  }
  close(report);
  if (waited < 0 || waitpid(supervisor, nullptr, 0) != supervisor) return -1;
  return length == static_cast<ssize_t>(sizeof status) ? status : Promote::kSupervisorLost;
}

}  // namespace

int Promote::Process(const char *cmd, ...) {
  std::string line = cmd;
  va_list args;
  va_start(args, cmd);
  if (va_arg(args, const char *))
    while (const char *arg = va_arg(args, const char *)) line += " " + ShellQuoted(arg);
  va_end(args);

  std::fflush(nullptr);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    std::perror("Promote::Process: pipe");
    return -1;
  }
  const PromoteTerminationWatch watch;
  sigset_t commandMask;
  sigprocmask(SIG_BLOCK, nullptr, &commandMask);
  const pid_t run = getpid();
  pid_t supervisor;
  {
    const TerminationSignalsHeld held;
    supervisor = fork();
    if (supervisor == 0) {
      close(report[0]);
      SuperviseFetch(run, line.c_str(), commandMask, report[1]);
    }
    if (supervisor > 0) PromoteWatchFetch(supervisor);
  }
  close(report[1]);
  if (supervisor < 0) {
    std::perror("Promote::Process: fork");
    close(report[0]);
    return -1;
  }
  return WaitForSupervisor(supervisor, report[0]);
}
