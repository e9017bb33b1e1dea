// The processes of the system as the tests watch them: what /proc shows of each, a process
// without /proc (in a private mount namespace whose /proc is an empty file system, as a fetch
// command's supervisor may meet in a container), and a program run as pid 1 of a pid namespace
// (a container without an init process).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace process_test {

// A process as /proc/<pid>/stat shows it.
struct ProcessStat {
  pid_t pid;
  char state;  // 'Z' for one that has ended and is not yet waited for
  pid_t parent, group, session;
};
// The processes there are now.
std::vector<ProcessStat> Processes();
// The processes whose parent is pid, that have not ended.
std::vector<pid_t> ChildrenOf(pid_t pid);

// Reads fd (a pipe from processes) until its end: the text read; *ended false when the end did
// not come within a minute. read (when given) is called with the text read so far after each
// part of it.
std::string ReadToEnd(int fd, bool *ended,
                      const std::function<void(const std::string &)> &read = nullptr);

// Waits up to a minute until found() holds, asking every `every`: true when it held; false when
// the process pid (a child of this process, which stays to be waited for) ended first or the
// minute passed.
bool WaitUntil(const std::function<bool()> &found, pid_t pid,
               std::chrono::microseconds every = std::chrono::milliseconds(1));

// Waits up to bound for the child process pid to end: true, with its wait status in *status;
// after that it hangs: it is killed, and the answer is false. The bound only stops a broken
// test from hanging.
bool WaitForChildEnd(pid_t pid, int *status,
                     std::chrono::milliseconds bound = std::chrono::minutes(1));

// Waits up to a minute for the process pid (not a child of this process) to be gone: false when
// it is still there.
bool WaitUntilGone(pid_t pid);
// WaitUntilGone for each of pids: false when one is still there (it is then killed).
bool WaitUntilAllGone(const std::vector<pid_t> &pids);

// Puts the calling process (and what it starts later) in a mount namespace of its own with an
// empty file system over /proc, which shows no process. 0, or the errno value of the step the
// system refused (making a mount namespace needs CAP_SYS_ADMIN). In a build with sanitizers,
// whose runtime reads its options from /proc/self/environ and whose leak check reads /proc, the
// file system holds that one file (in a directory "self"), turning the leak check off for the
// programs started there.
int EnterPrivateEmptyProc();
// The exit status a child process gives when EnterPrivateEmptyProc failed in it, so that its
// parent skips the test.
enum { kNoPrivateProc = 77 };

// In a child about to replace itself with a program: makes the program pid 1 of a pid namespace
// of its own, as `unshare --pid --fork` starts it; with ownProc also in a mount namespace of its
// own whose /proc shows that pid namespace (`--mount-proc`), without it the /proc of the
// namespace around stays. The calling process stays between its parent and the program, which
// is its only child: it waits for the program and ends as the program ended (the same exit
// status, or the signal that ended it raised again), never returning; only the program's
// process returns. Exit status kNoPidNamespace when the system refuses (it needs CAP_SYS_ADMIN).
void BecomePidOneOfANewNamespace(bool ownProc);
enum { kNoPidNamespace = 78 };

// In a process of a pid namespace whose /proc shows that namespace: a descriptor, open across
// exec, that sets the last process id the namespace gave when a number is written to it (the
// next id given is the one after it, or the lowest once it is the highest the system allows),
// with *limit the system's limit (pid_max: every id is below it). -1 when the system refuses
// (writing it needs CAP_SYS_ADMIN in the namespace).
int OpenLastIdGiven(long *limit);
// Writes id to lastIdGiven (from OpenLastIdGiven): false when the system refuses it.
bool GiveIdsAfter(int lastIdGiven, long id);

}  // namespace process_test
