// The promotion library's termination handler (see termination.h). It only reads fixed records,
// and calls kill, waitpid, the file calls of SharedFile::EndAllUses, sigaction and raise.
#include "catalogue/promote/termination.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "catalogue/promote/shared_file.h"

namespace {

const int kSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGXFSZ};
const int kSignalCount = sizeof kSignals / sizeof kSignals[0];

int watches = 0;
volatile pid_t owner = 0;       // the process that installed the handler
volatile pid_t fetchGroup = 0;  // the running fetch program's process group
struct sigaction previous[kSignalCount];
bool replaced[kSignalCount];
bool installed = false;

void OnTermination(int signal) {
  const int savedErrno = errno;
  if (getpid() == owner) {
    if (fetchGroup > 0) {
      kill(-fetchGroup, SIGKILL);
      while (waitpid(fetchGroup, nullptr, 0) < 0 && errno == EINTR) {
      }
      fetchGroup = 0;
    }
    SharedFile::EndAllUses();
  }
  for (int i = 0; i < kSignalCount; ++i)
    if (kSignals[i] == signal && replaced[i]) {
      sigaction(signal, &previous[i], nullptr);
      replaced[i] = false;
    }
  raise(signal);
  errno = savedErrno;
}

void Install() {
  struct sigaction action = {};
  action.sa_handler = OnTermination;
  action.sa_mask = PromoteSignalsHeld::Set();
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < kSignalCount; ++i) {
    sigaction(kSignals[i], nullptr, &previous[i]);
    replaced[i] = !(previous[i].sa_flags & SA_SIGINFO) && previous[i].sa_handler != SIG_IGN &&
                  sigaction(kSignals[i], &action, nullptr) == 0;
  }
  owner = getpid();
  installed = true;
}

// Gives the signals their previous actions back where the handler is still the current one. A
// handler installed after this one and still in place keeps passing signals on to it, which
// then finds nothing to do and passes them on in turn.
void Uninstall() {
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction current;
    if (!replaced[i] || sigaction(kSignals[i], nullptr, &current) != 0 ||
        current.sa_handler != OnTermination)
      continue;
    sigaction(kSignals[i], &previous[i], nullptr);
    replaced[i] = false;
  }
  installed = false;
  for (int i = 0; i < kSignalCount; ++i) installed = installed || replaced[i];
}

}  // namespace

PromoteTerminationWatch::PromoteTerminationWatch() {
  const PromoteSignalsHeld held;
  if (watches++ == 0 && !installed) Install();
}

PromoteTerminationWatch::~PromoteTerminationWatch() {
  const PromoteSignalsHeld held;
  if (--watches == 0 && installed) Uninstall();
}

sigset_t PromoteSignalsHeld::Set() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kSignals) sigaddset(&set, signal);
  return set;
}

PromoteSignalsHeld::PromoteSignalsHeld() {
  const sigset_t set = Set();
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

PromoteSignalsHeld::~PromoteSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

void PromoteWatchFetch(pid_t group) { fetchGroup = group; }
