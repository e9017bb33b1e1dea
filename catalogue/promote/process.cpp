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

// Waits until the supervisor and the warden have ended (the end of report, closed then) and
// answers the command's wait status as the supervisor reported it; Promote::kSupervisorLost when
// it ended without reporting (it was killed; the warden has ended the command); -1 when the
// termination handler ended it. The handler lets go of it before it is reaped, so that it never
// signals a process id that may have passed to another process.
int WaitForSupervisor(pid_t supervisor, int report) {
  int status = 0;
  const bool reported = ReadFetchReport(report, &status);
  siginfo_t ended;
  int waited;
  while ((waited = waitid(P_PID, supervisor, &ended, WEXITED | WNOWAIT)) < 0 && errno == EINTR) {
  }
  {
    const TerminationSignalsHeld held;
    PromoteWatchFetch(0, -1);
  }
  close(report);
  if (waited < 0 || waitpid(supervisor, nullptr, 0) != supervisor) return -1;
  return reported ? status : Promote::kSupervisorLost;
}

// Says once in the run when /proc does not show its processes: what its fetch commands leave
// behind is then searched for among the process ids, and may be ended late or not at all.
void TellWhereProcessesAreNotShown() {
  static bool told = false;
  if (told || ProcShowsThisProcess()) return;
  told = true;
  std::fprintf(stderr,
               "Promote: /proc does not show this run's processes: what a fetch command leaves "
               "behind is searched for by process id, and may be ended late or not at all\n");
}

}  // namespace

int Promote::Process(const char *cmd, ...) {
  std::string line = cmd;
  va_list args;
  va_start(args, cmd);
  if (va_arg(args, const char *))
    while (const char *arg = va_arg(args, const char *)) line += " " + ShellQuoted(arg);
  va_end(args);

  TellWhereProcessesAreNotShown();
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
    if (supervisor > 0) PromoteWatchFetch(supervisor, report[0]);
  }
  close(report[1]);
  if (supervisor < 0) {
    std::perror("Promote::Process: fork");
    close(report[0]);
    return -1;
  }
  return WaitForSupervisor(supervisor, report[0]);
}
