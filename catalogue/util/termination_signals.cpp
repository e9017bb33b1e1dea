// Termination signals: the set, the guard holding them back, the one handler that runs the
// installed cleanups and passes the signal on, and the action that ends pid 1 (see
// termination_signals.h).
#include "catalogue/util/termination_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>

namespace {

const int kSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGXFSZ};
const int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// The installed cleanups in the order they were installed, and for each signal whether the
// handler below took it and the action it replaced. Changed only with the signals held.
void (*volatile cleanups[termination_detail::kMostCleanups])();
volatile sig_atomic_t cleanupCount = 0;
struct sigaction replaced[kSignalCount];
volatile sig_atomic_t taken[kSignalCount];

void RunCleanups(int signal);

bool IsOurs(const struct sigaction &action) {
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == RunCleanups;
}

bool IsDefault(const struct sigaction &action) {
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
}

// Gives signal (index i) the action the handler replaced, or the default one when it has none.
void GiveBack(int i) {
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigaction(kSignals[i], taken[i] ? &replaced[i] : &fallback, nullptr);
  taken[i] = 0;
}

// Runs each installed cleanup, the one installed last first.
void RunEachCleanup() {
  for (int n = cleanupCount; n-- > 0;) cleanups[n]();
}

void RunCleanups(int signal) {
  const int savedErrno = errno;
  RunEachCleanup();
  // The signal takes its earlier course once the handler returns.
  for (int i = 0; i < kSignalCount; ++i)
    if (kSignals[i] == signal) GiveBack(i);
  raise(signal);
  errno = savedErrno;
}

// Brings the signals' actions in line with the cleanups: with any installed, the handler takes
// each signal whose action is not its own and is neither ignored nor SA_SIGINFO; with none, each
// signal it holds gets its earlier action back. A signal whose action someone else set since it
// was taken (the status display ignoring SIGPIPE) is no longer counted as held, so that such a
// change never keeps the handler from the other signals later.
void TakeSignals() {
  struct sigaction handler = {};
  handler.sa_handler = RunCleanups;
  handler.sa_mask = TerminationSignalSet();
  handler.sa_flags = SA_RESTART;
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction current;
    if (sigaction(kSignals[i], nullptr, &current) != 0) continue;
    const bool ours = IsOurs(current);
    if (!ours) taken[i] = 0;
    if (cleanupCount > 0 && !ours && !(current.sa_flags & SA_SIGINFO) &&
        current.sa_handler != SIG_IGN) {
      replaced[i] = current;
      taken[i] = sigaction(kSignals[i], &handler, nullptr) == 0;
    } else if (cleanupCount == 0 && ours) {
      GiveBack(i);
    }
  }
}

// The action the termination signals take as pid 1 in place of their default one: ends the
// process with the status the signal gives. In a child of pid 1 between fork and exec, which
// the signal's default action ends, it gives the signal that action.
void EndAsPidOne(int signal) {
  if (getpid() == 1) _exit(128 + signal);
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigaction(signal, &byDefault, nullptr);
  raise(signal);
}

int IndexOf(void (*cleanup)()) {
  for (int n = 0; n < cleanupCount; ++n)
    if (cleanups[n] == cleanup) return n;
  return -1;
}

}  // namespace

sigset_t TerminationSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kSignals) sigaddset(&set, signal);
  return set;
}

void RunTerminationCleanups() {
  const TerminationSignalsHeld held;
  RunEachCleanup();
}

void TakeFileSizeLimitAsWriteError() {
  struct sigaction current;
  if (sigaction(SIGXFSZ, nullptr, &current) != 0 ||
      (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN))
    return;
  struct sigaction nothing = {};
  nothing.sa_sigaction = [](int, siginfo_t *, void *) {};
  nothing.sa_flags = SA_SIGINFO;
  sigaction(SIGXFSZ, &nothing, nullptr);
}

void EndOnTerminationSignalsAsPidOne() {
  if (getpid() != 1) return;
  const TerminationSignalsHeld held;
  struct sigaction ending = {};
  ending.sa_handler = EndAsPidOne;
  ending.sa_mask = TerminationSignalSet();
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction current;
    if (kSignals[i] == SIGXFSZ || sigaction(kSignals[i], nullptr, &current) != 0) continue;
    if (!IsOurs(current)) {
      if (IsDefault(current)) sigaction(kSignals[i], &ending, nullptr);
    } else if (!taken[i] || IsDefault(replaced[i])) {
      // Taken by the cleanups: the signal takes the ending action after them.
      replaced[i] = ending;
      taken[i] = 1;
    }
  }
}

TerminationSignalsHeld::TerminationSignalsHeld() {
  const sigset_t set = TerminationSignalSet();
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

TerminationSignalsHeld::~TerminationSignalsHeld() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

namespace termination_detail {

void Install(void (*cleanup)()) {
  const TerminationSignalsHeld held;
  if (IndexOf(cleanup) < 0 && cleanupCount < kMostCleanups) {
    cleanups[cleanupCount] = cleanup;
    cleanupCount = cleanupCount + 1;
  }
  TakeSignals();
}

void Uninstall(void (*cleanup)()) {
  const TerminationSignalsHeld held;
  const int at = IndexOf(cleanup);
  if (at >= 0) {
    for (int n = at; n + 1 < cleanupCount; ++n) cleanups[n] = cleanups[n + 1];
    cleanupCount = cleanupCount - 1;
  }
  TakeSignals();
}

bool Installed(void (*cleanup)()) {
  const TerminationSignalsHeld held;
  return IndexOf(cleanup) >= 0;
}

}  // namespace termination_detail
