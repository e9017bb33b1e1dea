// The supervisor of a fetch command: a child process of the run that starts the command through
// the shell and stays the parent of every process the command starts (their subreaper: what a
// process of the command leaves behind is handed to it), so that it can end them all, when the
// run asks it to (SIGTERM) or when the run dies (the system then sends it SIGTERM). Ending gives
// each of them SIGTERM and kFetchGraceSeconds to clean up (a fetch program removes its partial
// copy), and then SIGKILL.
//
// The command runs in the run's own process group, as any command a shell starts: started from a
// terminal in the foreground, it may read the terminal (a copy asking for a password), and the
// terminal's interrupt, stop and continue reach the command and the run alike. Nothing ever
// hands the terminal to another process group, so however the run ends, the terminal stays with
// the group the user's shell gave it to, and the shell takes it back as after any job.
#pragma once

#include <signal.h>
#include <sys/types.h>

// Seconds a fetch command has between SIGTERM and SIGKILL.
constexpr int kFetchGraceSeconds = 2;

// In the child of fork, with the termination signals held: asks for SIGTERM when run (its
// parent) dies, runs line through /bin/sh with the signal mask commandMask, and ends as the
// shell ended (by the same signal, or with its exit status; 127 when it could not run).
[[noreturn]] void SuperviseFetch(pid_t run, const char *line, const sigset_t &commandMask);

// From the run, also in a signal handler (async-signal-safe): asks supervisor to end its command
// and waits for it a little longer than the grace; kills it when it has not ended by then. It
// is reaped either way.
void EndFetchSupervisor(pid_t supervisor);
