// Termination signals: the set, the guard holding them back, and the chained handler's
// install, uninstall and passing on (see termination_signals.h).
#include "catalogue/util/termination_signals.h"

#include <pthread.h>

namespace {

const int kSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGXFSZ};
static_assert(sizeof kSignals / sizeof kSignals[0] == TerminationChain::kSignalCount,
              "one kept action per termination signal");

}  // namespace

sigset_t TerminationSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kSignals) sigaddset(&set, signal);
  return set;
}

TerminationSignalsHeld::TerminationSignalsHeld() {
  const sigset_t set = TerminationSignalSet();
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

TerminationSignalsHeld::~TerminationSignalsHeld() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void TerminationChain::Install(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_mask = TerminationSignalSet();
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < kSignalCount; ++i) {
    sigaction(kSignals[i], nullptr, &previous_[i]);
    replaced_[i] = !(previous_[i].sa_flags & SA_SIGINFO) && previous_[i].sa_handler != SIG_IGN &&
                   sigaction(kSignals[i], &action, nullptr) == 0;
  }
  installed_ = true;
}

void TerminationChain::Uninstall(void (*handler)(int)) {
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction current;
    if (!replaced_[i] || sigaction(kSignals[i], nullptr, &current) != 0 ||
        current.sa_handler != handler)
      continue;
    sigaction(kSignals[i], &previous_[i], nullptr);
    replaced_[i] = 0;
  }
  installed_ = false;
  for (int i = 0; i < kSignalCount; ++i) installed_ = installed_ || replaced_[i];
}

void TerminationChain::PassOn(int signal) {
  for (int i = 0; i < kSignalCount; ++i)
    if (kSignals[i] == signal && replaced_[i]) {
      sigaction(signal, &previous_[i], nullptr);
      replaced_[i] = 0;
    }
  raise(signal);
}
