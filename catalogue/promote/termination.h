// What a run of the promotion library undoes when a termination signal (hang-up, interrupt,
// quit, terminate, broken pipe, file size limit) ends it: the fetch program it waits for is
// ended with its whole process group and waited for, so nothing lands in the archive after the
// run; then the run's uses of shared fetched files are released as at a normal end (a file it
// used last is removed). The signal then takes its previous course. The handler is in place only
// while a fetch runs or a use is held; a handler installed after it (the engine's removal of
// temporary product files) passes the signal on to it.
#pragma once

#include <sys/types.h>

// Keeps the handler in place for its lifetime (nested watches count).
class PromoteTerminationWatch {
 public:
  PromoteTerminationWatch();
  ~PromoteTerminationWatch();
  PromoteTerminationWatch(const PromoteTerminationWatch &) = delete;
  PromoteTerminationWatch &operator=(const PromoteTerminationWatch &) = delete;
};

// The process group of the fetch program now running (its leader's id; 0: none), which the
// handler ends. Set with the termination signals held (TerminationSignalsHeld).
void PromoteWatchFetch(pid_t group);
