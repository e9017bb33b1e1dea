// Running a fetch command under a supervisor and a warden, and ending it (see
// fetch_supervisor.h). Both use system calls alone, so that they allocate nothing after fork.
#include "catalogue/promote/fetch_supervisor.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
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
// The pause between two looks at processes that are ending: the shortest rest of a search for
// them, and the warden's wait for its end.
const long kPauseNanoseconds = 20 * 1000 * 1000;
const timespec kPause = {0, kPauseNanoseconds};
// A search for processes that are ending rests after each look (or part of one) kRestFactor
// times as long as the look took, so that it takes at most a fortieth of a core: less than a
// second of CPU when both supervising processes search for the grace and the bound.
const long kRestFactor = 39;
// The longest a supervising process goes on killing processes that do not end.
const int kKillingSeconds = 10;
// The most processes of one command a supervising process keeps track of.
const int kMostProcesses = 1024;
// The highest process id a system gives (its limit on 64-bit systems), where the system does not
// tell its own.
const pid_t kHighestPid = 4194304;
// Without /proc: the longest one part of a look for children among the process ids goes on
// before the ending looks at what has ended and rests; how many ids are asked about between two
// looks at the clock; and how long the newest id a look learned (by making a process) serves
// the looks after it while no child has ended.
const long kPartNanoseconds = 5 * 1000 * 1000;
const int kIdsBetweenClockLooks = 256;
const long kNewestIdNanoseconds = 250 * 1000 * 1000;

sigset_t SetOf(std::initializer_list<int> signals) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : signals) sigaddset(&set, signal);
  return set;
}

const long kNanosecondsPerSecond = 1000 * 1000 * 1000;

// The time now on the monotonic clock.
timespec Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t;
}

// The nanoseconds from now until t on the monotonic clock: 0 or less once t has passed.
long NanosecondsUntil(const timespec &t) {
  const timespec now = Now();
  return (t.tv_sec - now.tv_sec) * kNanosecondsPerSecond + (t.tv_nsec - now.tv_nsec);
}

// The time nanoseconds from now.
timespec NanosecondsFromNow(long nanoseconds) {
  timespec t = Now();
  t.tv_nsec += nanoseconds;
  t.tv_sec += t.tv_nsec / kNanosecondsPerSecond;
  t.tv_nsec %= kNanosecondsPerSecond;
  return t;
}

timespec SecondsFromNow(int seconds) { return NanosecondsFromNow(seconds * kNanosecondsPerSecond); }

// The time nanoseconds from now, or deadline when that comes sooner.
timespec SoonerOf(const timespec &deadline, long nanoseconds) {
  return NanosecondsUntil(deadline) < nanoseconds ? deadline : NanosecondsFromNow(nanoseconds);
}

bool Passed(const timespec &deadline) { return NanosecondsUntil(deadline) <= 0; }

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

// /proc opened, when it is this process's own: its "self" names this process. (A /proc of another
// pid namespace numbers the processes otherwise: none of this one's is found there by its id.)
// Else -1.
int OpenProc() {
  const int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc < 0) return -1;
  char self[16], named[16];
  DirectoryName(getpid(), self);
  const ssize_t length = readlinkat(proc, "self", named, sizeof named);
  if (length > 0 && static_cast<size_t>(length) == std::strlen(self) &&
      std::memcmp(named, self, static_cast<size_t>(length)) == 0)
    return proc;
  close(proc);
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
// be made. The child is made by vfork: it ends at once, borrowing this process's memory
// meanwhile, so that nothing of that memory is copied.
pid_t NewestPid() {
  const pid_t newest = vfork();
  if (newest == 0) _exit(0);
  if (newest > 0)
    while (waitpid(newest, nullptr, 0) < 0 && errno == EINTR) {
    }
  return newest;
}

// A line for standard error, built in place.
class Line {
 public:
  void Add(const char *text) {
    while (*text && length_ < sizeof text_ - 1) text_[length_++] = *text++;
  }
  void Add(pid_t pid) {
    char digits[16];
    DirectoryName(pid, digits);
    Add(digits);
  }
  // Adds ", " before each part but the first.
  void Separate() {
    if (parts_++ > 0) Add(", ");
  }
  int parts() const { return parts_; }
  void Say() {
    text_[length_] = '\n';
    while (write(STDERR_FILENO, text_, length_ + 1) < 0 && errno == EINTR) {
    }
  }

 private:
  char text_[2048];
  size_t length_ = 0;
  int parts_ = 0;
};

// The highest process id the system gives, as /proc/sys/kernel/pid_max tells (the limit of
// every pid namespace, shown by a /proc of another one too); kHighestPid where it cannot be read.
pid_t HighestPid() {
  const int fd = open("/proc/sys/kernel/pid_max", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kHighestPid;
  char text[16];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  text[n > 0 ? n : 0] = '\0';
  const long highest = std::strtol(text, nullptr, 10) - 1;
  return highest > 1 && highest < kHighestPid ? static_cast<pid_t>(highest) : kHighestPid;
}

// The children of this process, found without /proc by asking about each process id the system
// gave since this process was made (a child is made after its parent, and a process handed to
// this process as its subreaper was made below it, later still): from this process's id up to
// the newest, round past the highest id when the ids have wrapped around. A process made after
// the ids have gone round in full lies outside that range. The ids are asked about a part at a
// time (Look), so that going through every id never keeps a supervising process from its clock;
// after a wrap, the ids above this process's and those from the lowest up are asked about in
// turn, so that the children made on either side of the wrap are found early. The newest id is
// learned by making a process, afresh for a look only when the last one learned may be out of
// date: when a child has ended since (its children, this process's now, may have come since)
// or kNewestIdNanoseconds have passed.
class ChildProbe {
 public:
  // Asks about the next ids, calling found(pid, ended) for each child (ended: not waited for
  // yet), until it has been through them all (true: the next look begins anew) or until has
  // passed (false).
  template <typename Found>
  bool Look(const timespec &until, Found found) {
    if (!begun_) Begin();
    for (;;) {
      bool asked = false;
      for (Range &range : ranges_) {
        const pid_t end = range.end - range.next > kIdsBetweenClockLooks
                              ? range.next + kIdsBetweenClockLooks
                              : range.end;
        for (; range.next < end; ++range.next) {
          asked = true;
          siginfo_t info;
          info.si_pid = 0;
          if (waitid(P_PID, static_cast<id_t>(range.next), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
            found(range.next, info.si_pid != 0);
        }
      }
      if (!asked) {
        begun_ = false;
        return true;
      }
      if (Passed(until)) return false;
    }
  }

  // Has the next look begin anew; with childEnded (a child has ended) learning the newest id
  // afresh.
  void Restart(bool childEnded) {
    begun_ = false;
    if (childEnded) newestKnown_ = false;
  }

 private:
  struct Range {
    pid_t next, end;  // the ids from next to before end
  };

  void Begin() {
    if (!newestKnown_ || Passed(newestOutOfDate_)) {
      newest_ = NewestPid();
      newestOutOfDate_ = NanosecondsFromNow(kNewestIdNanoseconds);
      newestKnown_ = true;
    }
    const pid_t self = getpid();
    // The newest unknown: every id but this process's.
    const pid_t newest = newest_ > 0 ? newest_ : self;
    if (newest > self) {
      ranges_[0] = {self + 1, newest};
      ranges_[1] = {0, 0};
    } else {
      ranges_[0] = {self + 1, HighestPid() + 1};
      ranges_[1] = {2, newest};
    }
    begun_ = true;
  }

  bool begun_ = false, newestKnown_ = false;
  pid_t newest_ = 0;
  timespec newestOutOfDate_ = {};
  Range ranges_[2] = {};
};

// Adds the name of the command of the process whose /proc directory is name, in brackets.
void AddCommandName(int proc, const char *name, Line &line) {
  char path[64];
  const size_t length = std::strlen(name);
  if (length + sizeof "/comm" > sizeof path) return;
  std::memcpy(path, name, length);
  std::memcpy(path + length, "/comm", sizeof "/comm");
  const int fd = openat(proc, path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char text[64];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return;
  text[n] = '\0';
  if (text[n - 1] == '\n') text[n - 1] = '\0';
  line.Add(" (");
  line.Add(text);
  line.Add(")");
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

  // Sends signal to each member but this process, when it is still one (its parent a member),
  // and SIGCONT after SIGTERM (a stopped one acts on it): answers how many got it. Those this
  // process may not signal are added to refused.
  int Signal(int signal, PidSet &refused) const {
    int sent = 0;
    for (int i = 1; i < members_.size(); ++i)
      if (SignalMember(members_[i], signal, refused)) ++sent;
    return sent;
  }

  // How many members but this process are not in refused.
  int CountOutside(const PidSet &refused) const {
    int count = 0;
    for (int i = 1; i < members_.size(); ++i)
      if (!refused.Has(members_[i])) ++count;
    return count;
  }

  // Adds each member but this process to line, with its command's name.
  void Name(Line &line) const {
    for (int i = 1; i < members_.size(); ++i) {
      char name[16];
      DirectoryName(members_[i], name);
      line.Separate();
      line.Add(name);
      AddCommandName(proc_, name, line);
    }
  }

 private:
  bool SignalMember(pid_t pid, int signal, PidSet &refused) const {
    const int handle = OpenHandle(pid);
    int error = 0;
    if (handle < 0) {
      if (errno != ENOSYS || kill(pid, signal) != 0) error = errno;  // no handles: by its id
    } else {
      // The handle holds the process the id names now, which may have come since the look
      // through the processes: it is signalled only when it is one of them.
      char name[16];
      DirectoryName(pid, name);
      if (!members_.Has(ParentOf(proc_, name)))
        error = ESRCH;
      else if (SignalThrough(handle, signal) != 0)
        error = errno;
      else if (signal == SIGTERM)
        SignalThrough(handle, SIGCONT);
      close(handle);
    }
    if (error == EPERM && !refused.Has(pid)) refused.Add(pid);
    return error == 0;
  }

  int proc_;
  PidSet members_;
};

// Ends what lies below this process, one look at a time (see EndAllBelow): with /proc (open as
// proc) every process there, found through each one's parent; without (proc -1), the children
// of this process (ChildProbe), which the processes below a process that ended become. A child
// is signalled by its id, which stays its own until it is reaped. Notes the processes this
// process may not signal (another user's).
class Ending {
 public:
  explicit Ending(int proc) : proc_(proc) {}

  // Sends SIGTERM (and SIGCONT) once to each process: with /proc to all there are at the first
  // look, not to what they start later to clean up; without, to each child as it comes. Answers
  // how many that may be signalled are still there; -1 when the look (without /proc) stopped at
  // until part way.
  int Terminate(const timespec &until) {
    if (proc_ >= 0) {
      Family family(proc_);
      family.TakeInAll();
      if (!terminated_) family.Signal(SIGTERM, refused_);
      terminated_ = true;
      return family.CountOutside(refused_);
    }
    return Probe(until, [&](pid_t pid) {
      if (signalled_.Has(pid)) return true;
      if (!Send(pid, SIGTERM)) return false;
      kill(pid, SIGCONT);
      signalled_.Add(pid);
      return true;
    });
  }

  // Sends SIGKILL to each process there is: answers how many got it (without /proc, counting
  // the children that have ended and wait to be reaped); -1 as Terminate.
  int Kill(const timespec &until) {
    if (!killing_) {
      // A look from the start: a child sent SIGTERM early in the last one gets SIGKILL early.
      killing_ = true;
      probe_.Restart(false);
      found_ = 0;
    }
    if (proc_ >= 0) {
      Family family(proc_);
      family.TakeInAll();
      return family.Signal(SIGKILL, refused_);
    }
    return Probe(until, [&](pid_t pid) { return Send(pid, SIGKILL); });
  }

  // Has the next look without /proc begin anew, a child having ended: the processes below it
  // are this process's children now, and may have ids the look has passed.
  void ChildEnded() {
    probe_.Restart(true);
    found_ = 0;
  }

  // Says on standard error which processes are left below this process (it has children still):
  // those /proc shows, with their commands' names; without /proc the children it may not
  // signal; or that what is left could not be found.
  void SayWhatIsLeft() const {
    Line line;
    line.Add("Promote: processes of the fetch command could not be ended: ");
    if (proc_ >= 0) {
      Family family(proc_);
      family.TakeInAll();
      family.Name(line);
    } else {
      for (int i = 0; i < refused_.size(); ++i)
        if (IsLivingChild(refused_[i])) {
          line.Separate();
          line.Add(refused_[i]);
        }
    }
    if (line.parts() == 0) {
      line = Line();
      line.Add("Promote: processes of the fetch command are left that could not be found");
    }
    line.Say();
  }

 private:
  // Sends signal to the child pid: false when it may not (noted) or has ended.
  bool Send(pid_t pid, int signal) {
    if (kill(pid, signal) == 0) return true;
    if (errno == EPERM && !refused_.Has(pid)) refused_.Add(pid);
    return false;
  }

  static bool IsLivingChild(pid_t pid) {
    siginfo_t info;
    info.si_pid = 0;
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }

  // Goes on with the look through the process ids until until, calling act(pid) for each child
  // that has not ended: once the look is through, answers how many children it found that have
  // ended or that act answered true for; -1 before.
  template <typename Act>
  int Probe(const timespec &until, Act act) {
    const bool through = probe_.Look(until, [&](pid_t pid, bool ended) {
      if (ended || act(pid)) ++found_;
    });
    if (!through) return -1;
    const int found = found_;
    found_ = 0;
    return found;
  }

  int proc_;
  ChildProbe probe_;
  bool terminated_ = false, killing_ = false;
  int found_ = 0;
  PidSet signalled_, refused_;
};

// The child whose end decides how a supervising process ends (the shell for the warden, the
// warden for the supervisor), and how it ended.
struct Watched {
  pid_t pid = -1;
  int status = 0;
  bool ended = false;
  long reaped = 0;  // how many children have been reaped

  // Reaps every child that has ended: true while one is left (as a subreaper, while anything
  // is left below this process).
  bool ReapChildren() {
    for (;;) {
      int childStatus = 0;
      const pid_t child = waitpid(-1, &childStatus, WNOHANG);
      if (child <= 0) return child == 0;
      ++reaped;
      if (child == pid) {
        status = childStatus;
        ended = true;
      }
    }
  }
};

// True when a child of this process has ended and waits to be reaped.
bool AChildHasEnded() {
  siginfo_t info;
  info.si_pid = 0;
  return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

// Rests after a look (or a part of one) that began at begun: kPause at least and kRestFactor
// times as long as the look took, and not past deadline. A child that ends cuts the rest short
// (not the end of NewestPid's, which is reaped already).
void RestAfter(const timespec &begun, const timespec &deadline) {
  const long took = -NanosecondsUntil(begun);
  const timespec end = SoonerOf(
      deadline, took < kPauseNanoseconds / kRestFactor ? kPauseNanoseconds : took * kRestFactor);
  const sigset_t childEnded = SetOf({SIGCHLD});
  for (long left; (left = NanosecondsUntil(end)) > 0;) {
    const timespec wait = {left / kNanosecondsPerSecond, left % kNanosecondsPerSecond};
    if (sigtimedwait(&childEnded, nullptr, &wait) == SIGCHLD && AChildHasEnded()) return;
  }
}

// Repeats look (Ending::Terminate or Ending::Kill, given the time a part of a look without /proc
// ends) until no child is left, the look finds none to act on, or seconds have passed, resting
// after each look or part of one. A child that ends has the next look begin anew.
template <typename Look>
void RepeatFor(int seconds, Watched &watched, Ending &ending, Look look) {
  const timespec deadline = SecondsFromNow(seconds);
  long reaped = watched.reaped;
  while (watched.ReapChildren() && !Passed(deadline)) {
    if (watched.reaped != reaped) ending.ChildEnded();
    reaped = watched.reaped;
    const timespec begun = Now();
    if (look(SoonerOf(deadline, kPartNanoseconds)) == 0) return;
    RestAfter(begun, deadline);
  }
}

// Ends everything below this process. With grace: SIGTERM to each process there is (without
// /proc each generation of children in turn), until none that may be signalled is left or the
// grace has passed (what they start meanwhile to clean up is left to run). Then SIGKILL until
// none is left, none of those left may be signalled, or kKillingSeconds have passed. What is
// left then is said on standard error, unless heir (the process that goes on ending it) is
// still this process's parent. Without /proc, the ids are asked about a part at a time, so that
// the grace and the bound hold however many there are. The search rests between its looks and
// between the parts of a look without /proc, so that it takes a small share of a core. (Without
// /proc, the parts of a look once followed each other at once, and the end of NewestPid's child
// cut short the pause after a whole look: a core stayed busy for the grace and the bound.)
void EndAllBelow(Watched &watched, bool withGrace, pid_t heir) {
  if (!watched.ReapChildren()) return;
  const int proc = OpenProc();
  Ending ending(proc);
  if (withGrace)
    RepeatFor(kFetchGraceSeconds, watched, ending,
              [&](const timespec &until) { return ending.Terminate(until); });
  RepeatFor(kKillingSeconds, watched, ending,
            [&](const timespec &until) { return ending.Kill(until); });
  if (watched.ReapChildren() && getppid() != heir) ending.SayWhatIsLeft();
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
// or when asked to; then ends as the shell ended. It holds report (unused) until then, so that
// the run sees its end once nothing of the command is left.
[[noreturn]] void Ward(pid_t supervisor, const char *line, const sigset_t &commandMask,
                       int report) {
  if (!WatchFrom(supervisor)) _exit(kCannotRun);
  Watched shell;
  shell.pid = fork();
  if (shell.pid == 0) {
    close(report);
    sigprocmask(SIG_SETMASK, &commandMask, nullptr);
    execl(kShell, "sh", "-c", line, static_cast<char *>(nullptr));
    std::fprintf(stderr, "Promote::Process: cannot run %s: ", kShell);
    std::perror("");
    _exit(kCannotRun);
  }
  if (shell.pid < 0) _exit(kCannotRun);
  AskedBeforeEnd(shell);
  EndAllBelow(shell, true, supervisor);
  ExitAs(shell);
}

// Reads report until its end (true) or until deadline, when there is one (false). *reported
// tells whether a whole status came, kept in *status.
bool ReadReportBy(int report, const timespec *deadline, int *status, bool *reported) {
  size_t got = 0;
  for (;;) {
    if (deadline) {
      const long left = NanosecondsUntil(*deadline) / (1000 * 1000);
      if (left <= 0) return false;
      pollfd ready = {report, POLLIN, 0};
      if (poll(&ready, 1, static_cast<int>(left)) <= 0) continue;
    }
    char buffer[64];
    const ssize_t n = read(report, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n && got < sizeof *status; ++i, ++got)
      reinterpret_cast<char *>(status)[got] = buffer[i];
  }
  *reported = got == sizeof *status;
  return true;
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
  if (warden.pid == 0) Ward(self, line, commandMask, report);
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
  EndAllBelow(warden, !asked, -1);
  Report(report, warden.ended ? warden.status : W_EXITCODE(0, SIGKILL));
  _exit(0);
}

bool ProcShowsThisProcess() {
  const int proc = OpenProc();
  if (proc < 0) return false;
  close(proc);
  return true;
}

bool ReadFetchReport(int report, int *status) {
  bool reported = false;
  ReadReportBy(report, nullptr, status, &reported);
  return reported;
}

void EndFetchSupervisor(pid_t supervisor, int report) {
  kill(supervisor, SIGTERM);
  kill(supervisor, SIGCONT);  // a stopped supervisor acts on it at once
  int status;
  bool reported;
  timespec deadline = SecondsFromNow(kFetchGraceSeconds + kSupervisorMarginSeconds);
  if (!ReadReportBy(report, &deadline, &status, &reported)) {
    // The warden, told by the system, ends the command within the grace and the bound.
    kill(supervisor, SIGKILL);
    deadline = SecondsFromNow(kFetchGraceSeconds + kKillingSeconds + kWardenMarginSeconds);
    ReadReportBy(report, &deadline, &status, &reported);
  }
  while (waitpid(supervisor, nullptr, 0) < 0 && errno == EINTR) {
  }
}
