// Running a fetch command under a supervisor and a warden, and ending it (see
// fetch_supervisor.h). Both use system calls alone, so that they allocate nothing after fork.
#include "catalogue/promote/fetch_supervisor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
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

// How much longer than the grace the run waits for the supervisor before it kills it; and the
// supervisor for the warden, once it has asked it to end the command.
const int kSupervisorMarginSeconds = 3;
const int kWardenMarginSeconds = 1;
// The pause between two looks at processes that are ending.
const timespec kPause = {0, 20 * 1000 * 1000};
// The longest a supervising process goes on killing processes that do not end.
const int kKillingSeconds = 10;
// The most processes of one command a supervising process keeps track of.
const int kMostProcesses = 1024;
// The highest process id the system gives (its limit on 64-bit systems): looked up to where the
// ids given since a supervising process was made have wrapped around.
const pid_t kHighestPid = 4194304;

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

// A handle on the process pid (pidfd), which names that process only, even once the system has
// given its id to another; -1 (errno ENOSYS) where the system has no such handles.
int OpenHandle(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  static_cast<void>(pid);
  errno = ENOSYS;
  return -1;
#endif
}

int SignalThrough(int handle, int signal) {
#ifdef SYS_pidfd_send_signal
  return static_cast<int>(syscall(SYS_pidfd_send_signal, handle, signal, nullptr, 0));
#else
  static_cast<void>(handle);
  static_cast<void>(signal);
  errno = ENOSYS;
  return -1;
#endif
}

// Fixed-size set of process ids.
class PidSet {
 public:
  bool Has(pid_t pid) const {
    for (int i = 0; i < count_; ++i)
      if (pids_[i] == pid) return true;
    return false;
  }
  // False when the set is full.
  bool Add(pid_t pid) {
    if (count_ == kMostProcesses) return false;
    pids_[count_++] = pid;
    return true;
  }
  int size() const { return count_; }
  pid_t operator[](int i) const { return pids_[i]; }

 private:
  pid_t pids_[kMostProcesses];
  int count_ = 0;
};

// The process id a directory name of /proc stands for; 0 for any other name.
pid_t ProcessId(const char *name) {
  long id = 0;
  for (const char *c = name; *c; ++c) {
    if (*c < '0' || *c > '9' || id > 100000000) return 0;
    id = id * 10 + (*c - '0');
  }
  return static_cast<pid_t>(id);
}

// The directory name of pid in /proc.
void DirectoryName(pid_t pid, char (&name)[16]) {
  char digits[16];
  int n = 0;
  do digits[n++] = static_cast<char>('0' + pid % 10);
  while ((pid /= 10) > 0 && n < 15);
  for (int i = 0; i < n; ++i) name[i] = digits[n - 1 - i];
  name[n] = '\0';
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

// /proc opened, when it shows this process; else -1.
int OpenProc() {
  const int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  char self[16];
  DirectoryName(getpid(), self);
  if (proc >= 0 && ParentOf(proc, self) > 0) return proc;
  if (proc >= 0) close(proc);
  return -1;
}

// Calls found(pid, parent) for each process /proc shows.
template <typename Found>
void ForEachProcess(int proc, Found found) {
  alignas(dirent64) char buffer[8192];
  ssize_t length;
  lseek(proc, 0, SEEK_SET);
  while ((length = getdents64(proc, buffer, sizeof buffer)) > 0)
    for (ssize_t at = 0; at < length;) {
      const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
      at += entry->d_reclen;
      const pid_t pid = ProcessId(entry->d_name);
      const pid_t parent = pid > 0 ? ParentOf(proc, entry->d_name) : 0;
      if (parent > 0) found(pid, parent);
    }
}

// The process id the system gave last: that of a child made for the purpose; -1 when none can
// be made.
pid_t NewestPid() {
  const pid_t newest = fork();
  if (newest == 0) _exit(0);
  if (newest > 0)
    while (waitpid(newest, nullptr, 0) < 0 && errno == EINTR) {
    }
  return newest;
}

// Calls found(pid, ended) for each child of this process (ended: not waited for yet) that was
// made no later than the process id newest (NewestPid). Without /proc, each process id given in
// between is asked about: a child is made after its parent, and a process handed to this
// process as its subreaper was made below it, later still.
template <typename Found>
void ForEachChild(pid_t newest, Found found) {
  const pid_t self = getpid();
  if (newest < 0) return;
  const auto ask = [&](pid_t from, pid_t to) {
    for (pid_t pid = from; pid <= to; ++pid) {
      siginfo_t info;
      info.si_pid = 0;
      if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
        found(pid, info.si_pid != 0);
    }
  };
  if (newest > self) {
    ask(self + 1, newest - 1);
  } else {
    ask(self + 1, kHighestPid);
    ask(2, newest - 1);
  }
}

// This process and every process below it that /proc shows (whose parent is one of them).
class Family {
 public:
  explicit Family(int proc) : proc_(proc) { members_.Add(getpid()); }

  // Takes in each process whose parent is a member, until a look through the processes finds
  // none more.
  void TakeInAll() {
    int found;
    do {
      found = 0;
      ForEachProcess(proc_, [&](pid_t pid, pid_t parent) {
        if (members_.Has(parent) && !members_.Has(pid) && members_.Add(pid)) ++found;
      });
    } while (found > 0);
  }

  // Sends signal to each member but this process, when it is still one (its parent a member):
  // answers how many got it.
  int Signal(int signal) const {
    int sent = 0;
    for (int i = 1; i < members_.size(); ++i)
      if (SignalMember(members_[i], signal)) ++sent;
    return sent;
  }

 private:
  bool SignalMember(pid_t pid, int signal) const {
    const int handle = OpenHandle(pid);
    if (handle < 0) return errno == ENOSYS && kill(pid, signal) == 0;
    // The handle holds the process the id names now, which may have come since the look through
    // the processes: it is signalled only when it is one of them.
    char name[16];
    DirectoryName(pid, name);
    const bool sent = members_.Has(ParentOf(proc_, name)) && SignalThrough(handle, signal) == 0;
    if (sent && signal == SIGTERM) SignalThrough(handle, SIGCONT);  // a stopped one acts on it
    close(handle);
    return sent;
  }

  int proc_;
  PidSet members_;
};

// Sends SIGTERM (and SIGCONT) once to each process below this process that there is when it is
// made, not to what they start later to clean up: with /proc (open as proc) to all of them at
// once; without (proc -1), to each child of this process as it comes (a process whose parent
// has ended becomes one). A child is signalled by its id, which stays its own until it is reaped.
class Termination {
 public:
  explicit Termination(int proc) : proc_(proc), newest_(proc >= 0 ? 0 : NewestPid()) {}

  // Signals those not signalled yet.
  void SignalNewcomers() {
    if (proc_ >= 0) {
      if (signalled_.size() > 0) return;
      signalled_.Add(getpid());
      Family family(proc_);
      family.TakeInAll();
      family.Signal(SIGTERM);
      return;
    }
    ForEachChild(newest_, [&](pid_t pid, bool ended) {
      if (ended || signalled_.Has(pid)) return;
      kill(pid, SIGTERM);
      kill(pid, SIGCONT);
      signalled_.Add(pid);
    });
  }

 private:
  int proc_;
  pid_t newest_;
  PidSet signalled_;
};

// Sends SIGKILL to every process below this process there is (with /proc open as proc) or to
// each of its children (proc -1): answers how many got it, counting the children that have
// ended and wait to be reaped.
int KillAllBelow(int proc) {
  if (proc >= 0) {
    Family family(proc);
    family.TakeInAll();
    return family.Signal(SIGKILL);
  }
  int sent = 0;
  ForEachChild(NewestPid(), [&](pid_t pid, bool ended) {
    if (ended || kill(pid, SIGKILL) == 0) ++sent;
  });
  return sent;
}

// The child whose end decides how a supervising process ends (the shell for the warden, the
// warden for the supervisor), and how it ended.
struct Watched {
  pid_t pid = -1;
  int status = 0;
  bool ended = false;

  // Reaps every child that has ended: true while one is left (as a subreaper, while anything
  // is left below this process).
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

// Ends everything below this process. With grace: SIGTERM to each process there is (without
// /proc each generation of children in turn), until none is left or the grace has passed (what
// they start meanwhile to clean up is left to run). Then SIGKILL until none is left (or none of
// those left may be signalled, or they have not ended after kKillingSeconds).
void EndAllBelow(Watched &watched, bool withGrace) {
  if (!watched.ReapChildren()) return;
  const int proc = OpenProc();
  const sigset_t childEnded = SetOf({SIGCHLD});
  if (withGrace) {
    Termination termination(proc);
    const timespec deadline = SecondsFromNow(kFetchGraceSeconds);
    do {
      termination.SignalNewcomers();
      sigtimedwait(&childEnded, nullptr, &kPause);
    } while (watched.ReapChildren() && !Passed(deadline));
  }
  const timespec deadline = SecondsFromNow(kKillingSeconds);
  while (watched.ReapChildren() && !Passed(deadline) && KillAllBelow(proc) > 0)
    sigtimedwait(&childEnded, nullptr, &kPause);
  if (proc >= 0) close(proc);
}

// Ends the warden as the shell ended.
[[noreturn]] void ExitAs(const Watched &shell) {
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

// Becomes the subreaper of what lies below and asks for SIGTERM when parent dies; false when it
// has died already.
bool WatchFrom(pid_t parent) {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  return getppid() == parent;
}

// Waits for child to end or for SIGTERM (SIGTERM and SIGCHLD held): true when asked to end.
bool AskedBeforeEnd(Watched &child) {
  const sigset_t awaited = SetOf({SIGTERM, SIGCHLD});
  bool asked = false;
  while (!child.ended && !asked) {
    siginfo_t info;
    asked = sigwaitinfo(&awaited, &info) == SIGTERM;
    child.ReapChildren();
  }
  return asked;
}

// The warden: runs line through the shell and ends all of the command once the shell has ended,
// or when asked to; then ends as the shell ended.
[[noreturn]] void Ward(pid_t supervisor, const char *line, const sigset_t &commandMask) {
  if (!WatchFrom(supervisor)) _exit(kCannotRun);
  Watched shell;
  shell.pid = fork();
  if (shell.pid == 0) {
    sigprocmask(SIG_SETMASK, &commandMask, nullptr);
    execl(kShell, "sh", "-c", line, static_cast<char *>(nullptr));
    std::fprintf(stderr, "Promote::Process: cannot run %s: ", kShell);
    std::perror("");
    _exit(kCannotRun);
  }
  if (shell.pid < 0) _exit(kCannotRun);
  AskedBeforeEnd(shell);
  EndAllBelow(shell, true);
  ExitAs(shell);
}

void Report(int report, int status) {
  while (write(report, &status, sizeof status) < 0 && errno == EINTR) {
  }
  close(report);
}

}  // namespace

void SuperviseFetch(pid_t run, const char *line, const sigset_t &commandMask, int report) {
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigaction(SIGCHLD, &byDefault, nullptr);  // its children are waited for, whatever the run does
  const sigset_t awaited = SetOf({SIGTERM, SIGCHLD});
  sigprocmask(SIG_BLOCK, &awaited, nullptr);
  if (!WatchFrom(run)) _exit(kCannotRun);  // the run ended before the death signal was asked for
  const pid_t self = getpid();
  Watched warden;
  warden.pid = fork();
  if (warden.pid == 0) {
    close(report);
    Ward(self, line, commandMask);
  }
  if (warden.pid < 0) {
    Report(report, W_EXITCODE(kCannotRun, 0));
    _exit(0);
  }
  const bool asked = AskedBeforeEnd(warden);
  if (asked && !warden.ended) {
    kill(warden.pid, SIGTERM);
    kill(warden.pid, SIGCONT);  // a stopped warden acts on it at once
    const timespec deadline = SecondsFromNow(kFetchGraceSeconds + kWardenMarginSeconds);
    const sigset_t childEnded = SetOf({SIGCHLD});
    while (warden.ReapChildren() && !warden.ended && !Passed(deadline))
      sigtimedwait(&childEnded, nullptr, &kPause);
  }
  // What is left once the warden has ended: all of the command, when the warden was killed.
  EndAllBelow(warden, !asked);
  Report(report, warden.ended ? warden.status : W_EXITCODE(0, SIGKILL));
  _exit(0);
}

void EndFetchSupervisor(pid_t supervisor) {
  kill(supervisor, SIGTERM);
  kill(supervisor, SIGCONT);  // a stopped supervisor acts on it at once
  if (ReapBy(supervisor, SecondsFromNow(kFetchGraceSeconds + kSupervisorMarginSeconds))) return;
  kill(supervisor, SIGKILL);
  while (waitpid(supervisor, nullptr, 0) < 0 && errno == EINTR) {
  }
}
