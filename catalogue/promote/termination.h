// What a run of the promotion library undoes when a termination signal (hang-up, interrupt,
// quit, terminate, broken pipe, file size limit) ends it: the fetch command it waits for is
// ended through its supervisor, which gives it a grace to clean up before killing it, and waited
// for, so that nothing lands in the archive after the run; then the run's uses of shared fetched
// files are released as at a normal end (a file it used last is removed). The signal then takes
// its previous course. The handler is in place only while a fetch runs or a use is held.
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

// The supervisor of the fetch command now running (0: none) and the reading end of its report
// (-1), through which the handler has the command ended and waits until it is gone. Set with the
// termination signals held (TerminationSignalsHeld), and cleared before the supervisor is
// reaped.
void PromoteWatchFetch(pid_t supervisor, int report);
