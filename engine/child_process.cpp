// Running a program with fork and exec, feeding its standard input and waiting for it.
#include "engine/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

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

// Waits for pid: its exit status, or -1 when a signal ended it.
int WaitFor(pid_t pid) {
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
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return -1;
  }
  if (pid == 0) {
    dup2(pipeEnds[0], STDIN_FILENO);
    execvp(argv[0], argv.data());
    _exit(kExecFailed);
  }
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
