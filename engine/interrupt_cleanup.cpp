// Removing watched files from a signal handler: the paths are kept in fixed buffers, so that the
// handler only reads memory and calls unlink, sigaction and raise.
#include "engine/interrupt_cleanup.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const int kSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGXFSZ};
const int kSignalCount = sizeof kSignals / sizeof kSignals[0];

struct Slot {
  volatile sig_atomic_t watched;
  char path[PATH_MAX];
};

Slot slots[Z2P_INTERRUPT_SLOTS];
volatile pid_t owner = 0;  // the process that watches
struct sigaction previous[kSignalCount];
bool replaced[kSignalCount];  // the handler is installed for kSignals[i]
bool installed = false;

sigset_t TerminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kSignals) sigaddset(&set, signal);
  return set;
}

// Removes the watched files, gives the signal its previous action back and raises it again; it
// is delivered that way once the handler returns.
void OnTermination(int signal) {
  const int savedErrno = errno;
  if (getpid() == owner)
    for (const Slot &slot : slots)
      if (slot.watched) unlink(slot.path);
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
  action.sa_mask = TerminationSignals();
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < kSignalCount; ++i) {
    sigaction(kSignals[i], nullptr, &previous[i]);
    replaced[i] = !(previous[i].sa_flags & SA_SIGINFO) && previous[i].sa_handler != SIG_IGN &&
                  sigaction(kSignals[i], &action, nullptr) == 0;
  }
  installed = true;
}

void Uninstall() {
  for (int i = 0; i < kSignalCount; ++i)
    if (replaced[i]) sigaction(kSignals[i], &previous[i], nullptr);
  installed = false;
}

}  // namespace

void Z2P_remove_on_interrupt(int slot, const std::string &path) {
  if (slot < 0 || slot >= Z2P_INTERRUPT_SLOTS) return;
  const TerminationSignalsHeld held;
  Slot &watched = slots[slot];
  watched.watched = 0;
  if (!path.empty() && path.size() < sizeof watched.path) {
    std::memcpy(watched.path, path.c_str(), path.size() + 1);
    watched.watched = 1;
  }
  bool any = false;
  for (const Slot &each : slots) any = any || each.watched;
  if (any) owner = getpid();
  if (any && !installed)
    Install();
  else if (!any && installed)
    Uninstall();
}

TerminationSignalsHeld::TerminationSignalsHeld() {
  const sigset_t set = TerminationSignals();
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

TerminationSignalsHeld::~TerminationSignalsHeld() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}
