// Running a program with fork and exec, feeding its standard input and waiting for it.
#include "engine/child_process.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "catalogue/util/termination_signals.h"

namespace {

const int kExecFailed = 127;

// Writes all of text to fd; false when the reader went away.
bool WriteAll(int fd, const std::string &text) {
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

// The program being waited for (0: none) and the process that waits for it.
volatile pid_t running = 0;
volatile pid_t waiter = 0;

// Seconds a program has to end once a termination signal ends the process waiting for it.
const int kEndingSeconds = 10;
const timespec kPause = {0, 20 * 1000 * 1000};

bool Passed(const timespec &deadline) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec > deadline.tv_sec ||
         (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
}

// Cleanup of a termination signal: the program being waited for is asked to end (SIGTERM, and
// SIGCONT for a stopped one) and waited for, so that it cleans up (a continued conversion
// removes its temporary files) rather than outlive the process that started it, or be killed
// with it by the system when that process is pid 1; killed when it has not ended within
// kEndingSeconds. Only system calls: it runs in a signal handler.
void EndRunningProgram() {
  const pid_t pid = running;
  if (pid <= 0 || getpid() != waiter) return;
  running = 0;
  kill(pid, SIGTERM);
  kill(pid, SIGCONT);
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += kEndingSeconds;
  for (;;) {
    const pid_t waited = waitpid(pid, nullptr, WNOHANG);
    if (waited == pid || (waited < 0 && errno != EINTR)) return;
    if (Passed(deadline)) break;
    nanosleep(&kPause, nullptr);
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

using ProgramEnding = TerminationHandler<EndRunningProgram>;

// Watches the program pid, started with the termination signals held (unheld: the mask
// before): from now until it is reaped, a termination signal that ends this process ends the
// program first.
void Watch(pid_t pid, const sigset_t &unheld) {
  running = pid;
  waiter = getpid();
  ProgramEnding::Install();
  pthread_sigmask(SIG_SETMASK, &unheld, nullptr);
}

// Waits for the watched program pid: its exit status, or -1 when a signal ended it. The watch
// lets go of it before it is reaped, so that the cleanup never signals a process that has since
// been given the same id.
int WaitFor(pid_t pid) {
  siginfo_t ended;
  while (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  {
    const TerminationSignalsHeld held;
    running = 0;
  }
  ProgramEnding::Uninstall();
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int Z2P_run_program(const std::vector<std::string> &arguments, const std::string &input) {
  if (arguments.empty()) return -1;
  std::vector<char *> argv;
  for (const std::string &argument : arguments)
    argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
  std::fflush(stdout);
  std::fflush(stderr);
  // Held until the program is watched, so that no termination signal falls between.
  const sigset_t termination = TerminationSignalSet();
  sigset_t unheld;
  pthread_sigmask(SIG_BLOCK, &termination, &unheld);
  const pid_t pid = fork();
  if (pid < 0) {
    pthread_sigmask(SIG_SETMASK, &unheld, nullptr);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return -1;
  }
  if (pid == 0) {
    pthread_sigmask(SIG_SETMASK, &unheld, nullptr);
    dup2(pipeEnds[0], STDIN_FILENO);
    execvp(argv[0], argv.data());
    _exit(kExecFailed);
  }
  Watch(pid, unheld);
  close(pipeEnds[0]);
  // A program that does not read its input must not end this process through SIGPIPE.
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  WriteAll(pipeEnds[1], input);
  close(pipeEnds[1]);
  sigaction(SIGPIPE, &previous, nullptr);
  const int status = WaitFor(pid);
  return status == kExecFailed ? -1 : status;
}
