// Running a fetch command under a supervisor and ending it (see fetch_supervisor.h). The
// supervisor finds the processes of the command through /proc (each process's parent) with
// system calls alone, so that it allocates nothing after fork.
#include "catalogue/promote/fetch_supervisor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

namespace {

const char kShell[] = "/bin/sh";
enum { kCannotRun = 127 };

// How much longer than the grace the run waits for the supervisor before it kills it.
const int kSupervisorMarginSeconds = 3;
// The pause between two looks at processes that are ending.
const timespec kPause = {0, 20 * 1000 * 1000};
// The most processes of one command the supervisor keeps track of.
const int kMostMembers = 1024;

sigset_t SetOf(std::initializer_list<int> signals) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : signals) sigaddset(&set, signal);
  return set;
}

// The time seconds from now on the monotonic clock.
timespec SecondsFromNow(int seconds) {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  t.tv_sec += seconds;
  return t;
}

bool Passed(const timespec &deadline) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec > deadline.tv_sec ||
         (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
}

// Reaps child once it has ended: true; false when it has not ended by deadline.
bool ReapBy(pid_t child, const timespec &deadline) {
  for (;;) {
    const pid_t waited = waitpid(child, nullptr, WNOHANG);
    if (waited == child || (waited < 0 && errno != EINTR)) return true;
    if (Passed(deadline)) return false;
    nanosleep(&kPause, nullptr);
  }
}

// The process id a directory name of /proc stands for; 0 for any other name.
pid_t ProcessId(const char *name) {
  long id = 0;
  for (const char *c = name; *c; ++c) {
    if (*c < '0' || *c > '9' || id > 100000000) return 0;
    id = id * 10 + (*c - '0');
  }
  return static_cast<pid_t>(id);
}

// The parent of the process whose /proc directory is name; 0 when it cannot be read.
pid_t ParentOf(int proc, const char *name) {
  char path[64];
  const size_t length = std::strlen(name);
  if (length + sizeof "/stat" > sizeof path) return 0;
  std::memcpy(path, name, length);
  std::memcpy(path + length, "/stat", sizeof "/stat");
  const int fd = openat(proc, path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[256];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return 0;
  text[n] = '\0';
  // "pid (name) state parent ...": the name may hold any character, the fields after it none
  // of ')'.
  const char *end = std::strrchr(text, ')');
  if (!end || std::strlen(end) < 5 || end[1] != ' ' || end[3] != ' ') return 0;
  return static_cast<pid_t>(std::strtol(end + 4, nullptr, 10));
}

// Calls found(pid, parent) for each process there is.
template <typename Found>
void ForEachProcess(Found found) {
  const int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc < 0) return;
  alignas(dirent64) char buffer[8192];
  ssize_t length;
  while ((length = getdents64(proc, buffer, sizeof buffer)) > 0)
    for (ssize_t at = 0; at < length;) {
      const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
      at += entry->d_reclen;
      const pid_t pid = ProcessId(entry->d_name);
      const pid_t parent = pid > 0 ? ParentOf(proc, entry->d_name) : 0;
      if (parent > 0) found(pid, parent);
    }
  close(proc);
}

// The supervisor and the processes of its command found so far.
class Family {
 public:
  Family() : members_{getpid()}, count_(1) {}

  // Takes in each process whose parent is a member, until a look through the processes finds
  // none more.
  void TakeInAll() {
    int found;
    do {
      found = 0;
      ForEachProcess([&](pid_t pid, pid_t parent) {
        if (Has(parent) && !Has(pid) && Add(pid)) ++found;
      });
    } while (found > 0);
  }

  // Sends SIGTERM to every member but the supervisor, and SIGCONT, so that a stopped one acts
  // on it.
  void Terminate() const {
    for (int i = 1; i < count_; ++i) {
      kill(members_[i], SIGTERM);
      kill(members_[i], SIGCONT);
    }
  }

  // Kills each process whose parent is a member, taking it in: answers how many were killed.
  int KillChildren() {
    int killed = 0;
    ForEachProcess([&](pid_t pid, pid_t parent) {
      if (!Has(parent)) return;
      if (kill(pid, SIGKILL) == 0) ++killed;
      if (!Has(pid)) Add(pid);
    });
    return killed;
  }

 private:
  bool Has(pid_t pid) const {
    for (int i = 0; i < count_; ++i)
      if (members_[i] == pid) return true;
    return false;
  }

  bool Add(pid_t pid) {
    if (count_ == kMostMembers) return false;
    members_[count_++] = pid;
    return true;
  }

  pid_t members_[kMostMembers];
  int count_;
};

// The shell the supervisor started, and how it ended.
struct Shell {
  pid_t pid = -1;
  int status = 0;
  bool ended = false;

  // Reaps every child of the supervisor that has ended: true while one is left.
  bool ReapChildren() {
    for (;;) {
      int childStatus = 0;
      const pid_t child = waitpid(-1, &childStatus, WNOHANG);
      if (child <= 0) return child == 0;
      if (child == pid) {
        status = childStatus;
        ended = true;
      }
    }
  }
};

// Ends every process of the command: SIGTERM to each one there is, then a wait until none is
// left or the grace has passed (what they start meanwhile to clean up is left to run), then
// SIGKILL until none is left (or none of those left may be signalled).
void EndCommand(Shell &shell) {
  Family family;
  family.TakeInAll();
  family.Terminate();
  const timespec deadline = SecondsFromNow(kFetchGraceSeconds);
  const sigset_t childEnded = SetOf({SIGCHLD});
  while (shell.ReapChildren() && !Passed(deadline)) sigtimedwait(&childEnded, nullptr, &kPause);
  while (shell.ReapChildren() && family.KillChildren() > 0)
    sigtimedwait(&childEnded, nullptr, &kPause);
}

// Ends the supervisor as the shell ended.
[[noreturn]] void ExitAs(const Shell &shell) {
  if (shell.ended && WIFSIGNALED(shell.status)) {
    const int signal = WTERMSIG(shell.status);
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(signal, &byDefault, nullptr);
    const sigset_t only = SetOf({signal});
    raise(signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
  }
  _exit(shell.ended && WIFEXITED(shell.status) ? WEXITSTATUS(shell.status) : kCannotRun);
}

}  // namespace

void SuperviseFetch(pid_t run, const char *line, const sigset_t &commandMask) {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigaction(SIGCHLD, &byDefault, nullptr);  // its children are waited for, whatever the run does
  const sigset_t awaited = SetOf({SIGTERM, SIGCHLD});
  sigprocmask(SIG_BLOCK, &awaited, nullptr);
  if (getppid() != run) _exit(kCannotRun);  // the run ended before the death signal was asked for
  Shell shell;
  shell.pid = fork();
  if (shell.pid == 0) {
    sigprocmask(SIG_SETMASK, &commandMask, nullptr);
    execl(kShell, "sh", "-c", line, static_cast<char *>(nullptr));
    std::fprintf(stderr, "Promote::Process: cannot run %s: ", kShell);
    std::perror("");
    _exit(kCannotRun);
  }
  if (shell.pid < 0) _exit(kCannotRun);
  while (!shell.ended) {
    siginfo_t info;
    if (sigwaitinfo(&awaited, &info) == SIGTERM) {
      EndCommand(shell);
      break;
    }
    shell.ReapChildren();
  }
  ExitAs(shell);
}

void EndFetchSupervisor(pid_t supervisor) {
  kill(supervisor, SIGTERM);
  kill(supervisor, SIGCONT);  // a stopped supervisor acts on it at once
  if (ReapBy(supervisor, SecondsFromNow(kFetchGraceSeconds + kSupervisorMarginSeconds))) return;
  kill(supervisor, SIGKILL);
  while (waitpid(supervisor, nullptr, 0) < 0 && errno == EINTR) {
  }
}
