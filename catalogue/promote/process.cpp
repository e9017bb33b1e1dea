// Promote::Process: runs a fetch program with an argument vector and waits for it.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "catalogue/promote/promote.h"

int Promote::Process(const char *cmd, ...) {
  std::vector<char *> argv;
  va_list args;
  va_start(args, cmd);
  while (const char *arg = va_arg(args, const char *)) argv.push_back(const_cast<char *>(arg));
  va_end(args);
  if (argv.empty()) argv.push_back(const_cast<char *>(cmd));
  argv.push_back(nullptr);

  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) {
    std::perror("Promote::Process: fork");
    return -1;
  }
  if (child == 0) {
    execvp(cmd, argv.data());
    std::fprintf(stderr, "Promote::Process: cannot run %s: ", cmd);
    std::perror("");
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}
