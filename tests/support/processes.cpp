// The processes of the system as the tests watch them (see processes.h).
#include "tests/support/processes.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace process_test {

namespace fs = std::filesystem;

std::vector<ProcessStat> Processes() {
  std::vector<ProcessStat> processes;
  std::error_code error;
  // With the error_code overload, an unreadable /proc gives an empty list instead of throwing.
  for (const auto &entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    // Only numeric entries are processes; names such as "self" are skipped.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // "pid (name) state parent group session ...": the name ends at the last ')'.
    std::ifstream in(entry.path() / "stat");
    std::ostringstream text;
    text << in.rdbuf();
    const std::string stat = text.str();
    // The process name may itself hold ')' or spaces, so parsing starts after the last ')'.
    const size_t close = stat.rfind(')');
    ProcessStat process = {static_cast<pid_t>(std::atoi(name.c_str())), 0, 0, 0, 0};
    // All four fields must parse. A process that ended between listing and reading leaves empty
    // text and is skipped.
    if (close != std::string::npos &&
        std::sscanf(stat.c_str() + close + 1, " %c %d %d %d", &process.state, &process.parent,
                    &process.group, &process.session) == 4)
      processes.push_back(process);
  }
  return processes;
}

std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children;
  for (const ProcessStat &process : Processes())
    if (process.parent == pid && process.state != 'Z') children.push_back(process.pid);
  return children;
}

std::string ReadToEnd(int fd, bool *ended, const std::function<void(const std::string &)> &read) {
  std::string text;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  *ended = false;
  while (std::chrono::steady_clock::now() < limit) {
    pollfd ready = {fd, POLLIN, 0};
    // The 100 ms poll timeout lets the loop recheck the one-minute limit. A poll error also just
    // loops.
    if (poll(&ready, 1, 100) != 1) continue;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) {
      *ended = n == 0;
      break;
    }
    text.append(buffer, static_cast<size_t>(n));
    // The callback gets all text read so far, not just the new part.
    if (read) read(text);
  }
  return text;
}

bool WaitUntil(const std::function<bool()> &found, pid_t pid, std::chrono::microseconds every) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < limit) {
    if (found()) return true;
    siginfo_t ended = {};
    // WNOWAIT leaves an ended child unreaped for the caller to wait on. A nonzero si_pid means it
    // has ended, and a waitid failure, for example when pid is not a child, also gives false.
    if (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        ended.si_pid != 0)
      return false;
    std::this_thread::sleep_for(every);
  }
  return false;
}

bool WaitForChildEnd(pid_t pid, int *status, std::chrono::milliseconds bound) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < until) {
    if (waitpid(pid, status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The blocking wait reaps the killed child, so no zombie remains and *status holds the kill.
  kill(pid, SIGKILL);
  waitpid(pid, status, 0);
  return false;
}

bool WaitUntilGone(pid_t pid) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  // kill with signal 0 only probes. EPERM means the process still exists, so only ESRCH counts as
  // gone.
  while (kill(pid, 0) == 0 || errno != ESRCH) {
    if (std::chrono::steady_clock::now() >= limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool WaitUntilAllGone(const std::vector<pid_t> &pids) {
  bool gone = true;
  // Every pid is waited for even after one fails, so each one still present gets killed. Each wait
  // can last its own minute.
  for (pid_t pid : pids)
    if (!WaitUntilGone(pid)) {
      kill(pid, SIGKILL);
      gone = false;
    }
  return gone;
}

int EnterPrivateEmptyProc() {
  // Propagation is made private first, so the tmpfs over /proc stays out of the mount namespace
  // around.
  if (unshare(CLONE_NEWNS) != 0 ||
      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("none", "/proc", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=8k") != 0)
    return errno;
#if defined(__SANITIZE_ADDRESS__)
  // Two NUL-separated entries. sizeof includes the final NUL, so the file is laid out like an
  // environ.
  const char options[] =
      "ASAN_OPTIONS=detect_leaks=0\0UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1";
  if (mkdir("/proc/self", 0755) != 0) return errno;
  std::ofstream("/proc/self/environ", std::ios::binary).write(options, sizeof options);
#endif
  // A still-visible /proc/self/stat means the empty /proc does not hide the real one, reported as
  // EEXIST.
  return access("/proc/self/stat", F_OK) == 0 ? EEXIST : 0;
}

void BecomePidOneOfANewNamespace(bool ownProc) {
  // CLONE_NEWPID puts only later children in the new namespace, so the fork is needed to make the
  // program its pid 1.
  if (unshare(CLONE_NEWPID | (ownProc ? CLONE_NEWNS : 0)) != 0) _exit(kNoPidNamespace);
  const pid_t program = fork();
  if (program < 0) _exit(kNoPidNamespace);
  if (program == 0) {
    // proc is mounted in the child because a proc mount shows the pid namespace of the process
    // that mounts it.
    if (ownProc && (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                    mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0))
      _exit(kNoPidNamespace);
    return;
  }
  int status = 0;
  // An interrupted wait is retried; any other failure exits with kNoPidNamespace.
  while (waitpid(program, &status, 0) < 0)
    if (errno != EINTR) _exit(kNoPidNamespace);
  if (WIFSIGNALED(status)) {
    // The default action is restored so that raising the signal ends this process the same way. If
    // it does not end it, the exit status is 1.
    signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

int OpenLastIdGiven(long *limit) {
  *limit = 0;
  // If pid_max cannot be read, *limit stays 0.
  std::ifstream("/proc/sys/kernel/pid_max") >> *limit;
  // Opened without O_CLOEXEC, so the descriptor survives exec.
  return open("/proc/sys/kernel/ns_last_pid", O_WRONLY);
}

// An id of zero or below is refused without writing.
bool GiveIdsAfter(int lastIdGiven, long id) {
  const std::string text = std::to_string(id);
  // At the start, leaving the offset there for the next writer (a later part is not read).
  return id > 0 &&
         pwrite(lastIdGiven, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

}  // namespace process_test
