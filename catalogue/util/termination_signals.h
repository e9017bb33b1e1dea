// The termination signals (hang-up, interrupt, quit, terminate, broken pipe, file size limit),
// a guard that holds them back, and the cleanups that run when one of them ends the process.
//
// While any cleanup is installed, each termination signal that is neither ignored nor handled
// with SA_SIGINFO runs every installed cleanup (the one installed last first) and then takes the
// course it had before the cleanups took it. An action that someone else sets meanwhile stands:
// a signal set to be ignored stays ignored, and a signal given another handler is taken again
// (over that handler) by the next Install or Uninstall. When the last cleanup is uninstalled,
// each signal still taken gets its earlier action back.
#pragma once

#include <signal.h>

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

// Runs every installed cleanup now (the one installed last first), as a termination signal
// does, without the signal: for a process that ends in another way while cleanups are installed
// (exit() from a window closed during a conversion). They stay installed.
void RunTerminationCleanups();

// Makes a write past the file-size limit (RLIMIT_FSIZE) fail with EFBIG, which the program
// reports like a full disk, in place of SIGXFSZ ending the process: unless SIGXFSZ is ignored
// already, it gets a handler that does nothing. The handler takes SA_SIGINFO, so that the
// cleanups above leave SIGXFSZ to it; and a handler, unlike an ignored signal, is not passed on
// to the programs the process starts.
void TakeFileSizeLimitAsWriteError();

// Makes the termination signals end the process when it is pid 1 of a pid namespace (a
// container without an init process), where the system never takes a signal's default action
// that would end it (whether the signal comes from outside or is raised by the process itself):
// there, hang-up, interrupt, quit, terminate and broken pipe, unless they have an action other
// than the default one, get a handler that ends the process with the status 128 + the signal's
// number, after the installed cleanups have run. Elsewhere nothing changes, so that a parent sees
// the process ended by the signal. A child of pid 1 that has not yet replaced itself with another
// program takes the signal's default action. The file-size limit is left to
// TakeFileSizeLimitAsWriteError.
void EndOnTerminationSignalsAsPidOne();

namespace termination_detail {

// At most this many different cleanups are installed at once.
constexpr int kMostCleanups = 8;

void Install(void (*cleanup)());
void Uninstall(void (*cleanup)());
bool Installed(void (*cleanup)());

}  // namespace termination_detail

// The cleanup Cleanup, installed and uninstalled as a whole (installing it twice installs it
// once). Cleanup runs in a signal handler: it is async-signal-safe and decides itself whether
// this process has anything to clean (a child between fork and exec runs it too).
template <void (*Cleanup)()>
class TerminationHandler {
 public:
  static void Install() { termination_detail::Install(Cleanup); }
  static void Uninstall() { termination_detail::Uninstall(Cleanup); }
  static bool Installed() { return termination_detail::Installed(Cleanup); }
};
