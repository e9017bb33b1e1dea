// The supervision of a fetch command. The run starts a supervisor, the supervisor a warden, and
// the warden the command through the shell. Supervisor and warden are each the subreaper of what
// lies below them (what a process of the command leaves behind is handed to them), so each has
// children for as long as anything of the command is left below it, and each can end all of it:
// - the warden ends every process of the command that is left when the command's shell has
//   ended, and all of them when it is asked to (SIGTERM), which the system also sends it when the
//   supervisor dies;
// - the supervisor passes the run's request on to the warden (the system sends it SIGTERM when
//   the run dies), ends what is left below it once the warden has ended (all of the command, when
//   the warden was killed), and then tells the run how the command ended.
// So nothing of the command outlives its run, nor holds the run's output after it, whichever of
// the three ends first; and the run sees the report's end only once supervisor and warden have
// both ended, so it returns only once nothing of the command is left, whichever of the two was
// killed. Ending gives each process SIGTERM (and SIGCONT) and kFetchGraceSeconds to clean up (a
// fetch program removes its partial copy), and then SIGKILL, until none is left or 10 s have
// passed. The processes are found through /proc (each process's parent) where it is the run's
// own; without (none, or one of another pid namespace), a supervising process finds its own
// children (which the processes below a process that ended become) among the process ids given
// since it was made, one generation after another, a part at a time so that the grace and the
// bound hold, resting between the parts so that the search takes a small share of a core. A
// process is signalled through a handle (pidfd) where the system has them, so that an id the
// system has meanwhile given to another process is never signalled. What is left
// at the end (another user's processes, which the run may not signal; what outlived the bound
// or could not be found) is said on standard error by the last of the two to end.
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

// True when /proc is this process's own (its "self" names this process), where the processes of
// a fetch command are found through their parents.
bool ProcShowsThisProcess();

// In the child of fork, with the termination signals held: the supervisor. It asks for SIGTERM
// when run (its parent) dies, has the warden run line through /bin/sh with the signal mask
// commandMask, and writes the command's wait status (an int; 127 as exit status when the shell
// could not run) to report (the writing end of a close-on-exec pipe) once nothing of the command
// is left. Supervisor and warden both hold report until they end, and nothing else of the
// command does. A supervisor that ends without writing it was killed: the warden ends the
// command then.
[[noreturn]] void SuperviseFetch(pid_t run, const char *line, const sigset_t &commandMask,
                                 int report);

// From the run: reads report (the reading end of SuperviseFetch's pipe) until its end, which
// comes once supervisor and warden have ended: true when the supervisor reported the command's
// wait status (in *status).
bool ReadFetchReport(int report, int *status);

// From the run, also in a signal handler (async-signal-safe): asks supervisor to end its command
// and waits for the end of report (reading what is there), a little longer than the grace; kills
// the supervisor when it has not come by then, and waits for the warden to end the command, a
// little longer than the grace and the bound. The supervisor is reaped; report stays open.
void EndFetchSupervisor(pid_t supervisor, int report);
