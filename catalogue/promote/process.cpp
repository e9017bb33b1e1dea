// Promote::Process: runs a fetch command through the shell, its added words quoted, and waits
// for it. A supervisor process stands between this process and the shell: it leads a process
// group of its own, and when this process ends (even killed) the system signals it and it ends
// the whole group, so that no fetch program goes on to put a file into the archive after the
// run that asked for it is gone.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "catalogue/promote/promote.h"
#include "catalogue/promote/termination.h"
#include "catalogue/util/termination_signals.h"
#include "catalogue/util/textutil.h"

namespace {

const char kShell[] = "/bin/sh";

void EndGroup(int) { kill(0, SIGKILL); }

// Gives the signals that the run handles their default actions in the supervisor and the
// command, and the supervisor's SIGTERM the ending of its group.
void ResetSignals(bool supervisor) {
  const sigset_t held = TerminationSignalSet();
  struct sigaction action = {};
  for (int signal = 1; signal < NSIG; ++signal) {
    if (!sigismember(&held, signal)) continue;
    struct sigaction current;
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
      action.sa_handler = SIG_DFL;
      sigaction(signal, &action, nullptr);
    }
  }
  if (supervisor) {
    action.sa_handler = EndGroup;
    sigaction(SIGTERM, &action, nullptr);
  }
  sigprocmask(SIG_UNBLOCK, &held, nullptr);
}

// The supervisor, in the child: runs line through the shell in its own process group and ends
// with the shell's wait status. It is signalled with SIGTERM when run, its parent, ends.
[[noreturn]] void Supervise(pid_t run, const char *line) {
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  ResetSignals(true);
  if (getppid() != run) EndGroup(0);  // the run ended before the death signal was asked for
  const pid_t shell = fork();
  if (shell == 0) {
    ResetSignals(false);
    execl(kShell, "sh", "-c", line, static_cast<char *>(nullptr));
    std::fprintf(stderr, "Promote::Process: cannot run %s: ", kShell);
    std::perror("");
    _exit(127);
  }
  int status = 0;
  while (shell > 0 && waitpid(shell, &status, 0) < 0)
    if (errno != EINTR) _exit(127);
  if (shell < 0) _exit(127);
  if (WIFSIGNALED(status)) {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigaction(WTERMSIG(status), &action, nullptr);
    raise(WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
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
  const PromoteTerminationWatch watch;
  const pid_t run = getpid();
  pid_t child;
  {
    const TerminationSignalsHeld held;
    child = fork();
    if (child == 0) Supervise(run, line.c_str());
    if (child > 0) {
      setpgid(child, child);
      PromoteWatchFetch(child);
    }
  }
  if (child < 0) {
    std::perror("Promote::Process: fork");
    return -1;
  }
  int status = 0;
  int waited;
  while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
  }
  {
    const TerminationSignalsHeld held;
    PromoteWatchFetch(0);
  }
  return waited == child ? status : -1;
}
