// What a run of the promotion library undoes when a termination signal (hang-up, interrupt,
// quit, terminate, broken pipe, file size limit) ends it: the fetch program it waits for is
// ended with its whole process group and waited for, so nothing lands in the archive after the
// run; then the run's uses of shared fetched files are released as at a normal end (a file it
// used last is removed). The signal then takes its previous course. The handler is in place only
// while a fetch runs or a use is held; a handler installed after it (the engine's removal of
// temporary product files) passes the signal on to it.
#pragma once

#include <signal.h>
#include <sys/types.h>

// Keeps the handler in place for its lifetime (nested watches count).
class PromoteTerminationWatch {
 public:
  PromoteTerminationWatch();
  ~PromoteTerminationWatch();
  PromoteTerminationWatch(const PromoteTerminationWatch &) = delete;
  PromoteTerminationWatch &operator=(const PromoteTerminationWatch &) = delete;
};

// Holds the termination signals back for its lifetime, so that the handler never sees the
// records it reads half changed; a signal that arrives meanwhile is delivered when it ends.
class PromoteSignalsHeld {
 public:
  PromoteSignalsHeld();
  ~PromoteSignalsHeld();
  PromoteSignalsHeld(const PromoteSignalsHeld &) = delete;
  PromoteSignalsHeld &operator=(const PromoteSignalsHeld &) = delete;

  // The signals held.
  static sigset_t Set();

 private:
  sigset_t previous_;
};

// The process group of the fetch program now running (its leader's id; 0: none), which the
// handler ends. Set with the signals held.
void PromoteWatchFetch(pid_t group);
