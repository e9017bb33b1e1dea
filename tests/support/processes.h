// The processes of the system as the tests watch them: what /proc shows of each, and a process
// without /proc (in a private mount namespace whose /proc is an empty file system, as a fetch
// command's supervisor may meet in a container).
#pragma once

#include <sys/types.h>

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
// not come within a minute.
std::string ReadToEnd(int fd, bool *ended);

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

}  // namespace process_test
