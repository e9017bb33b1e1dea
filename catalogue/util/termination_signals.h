// The termination signals (hang-up, interrupt, quit, terminate, broken pipe, file size limit),
// a guard that holds them back, and a handler for them that runs a cleanup and then lets the
// signal take its previous course. Several such handlers may be in place at once: each one
// installed later passes the signal on to the one it replaced.
#pragma once

#include <signal.h>

#include <cerrno>

// The termination signals as a set.
sigset_t TerminationSignalSet();

// Holds the termination signals back for its lifetime (in the calling thread), so that a
// handler never sees the records it reads half changed; a signal that arrives meanwhile is
// delivered when the holder ends.
class TerminationSignalsHeld {
 public:
  TerminationSignalsHeld();
  ~TerminationSignalsHeld();
  TerminationSignalsHeld(const TerminationSignalsHeld &) = delete;
  TerminationSignalsHeld &operator=(const TerminationSignalsHeld &) = delete;

 private:
  sigset_t previous_;
};

// The actions one handler replaced. Lives in static storage (zero there: nothing replaced);
// Install and Uninstall are called with the termination signals held.
class TerminationChain {
 public:
  static constexpr int kSignalCount = 6;

  // Makes handler the action of each termination signal that is neither ignored nor handled
  // with SA_SIGINFO, keeping the action it replaces.
  void Install(void (*handler)(int));
  // Gives each signal its replaced action back where handler is still the current action. A
  // handler installed after this one and still in place keeps passing signals on to it, which
  // is then expected to find nothing to clean and pass them on in turn.
  void Uninstall(void (*handler)(int));
  // Whether handler is still the action of some signal it replaced.
  bool Installed() const { return installed_; }
  // From the handler: gives signal its replaced action back and raises it again, so that it
  // takes that course once the handler returns. Async-signal-safe.
  void PassOn(int signal);

 private:
  struct sigaction previous_[kSignalCount];
  volatile sig_atomic_t replaced_[kSignalCount];
  bool installed_;
};

// The handler that calls Cleanup (async-signal-safe; it decides itself whether this process
// has anything to clean) and then passes the signal on. One per Cleanup function, so that each
// has a signal action of its own.
template <void (*Cleanup)()>
class TerminationHandler {
 public:
  static void Install() { chain_.Install(OnSignal); }
  static void Uninstall() { chain_.Uninstall(OnSignal); }
  static bool Installed() { return chain_.Installed(); }

 private:
  static void OnSignal(int signal) {
    const int savedErrno = errno;
    Cleanup();
    chain_.PassOn(signal);
    errno = savedErrno;
  }

  static inline TerminationChain chain_;
};
