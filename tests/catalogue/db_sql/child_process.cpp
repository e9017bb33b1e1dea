// Runs a program as a child process and collects what it writes (see child_process.h).
#include "tests/catalogue/db_sql/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

// The parent's environment is read here so it can be copied and changed; execvpe takes the full
// array explicitly.
extern char **environ;

namespace sqltest {

namespace {

// The environment as NAME=value texts, with the changes applied.
std::vector<std::string> ChangedEnvironment(const std::vector<EnvChange> &changes) {
  // A map makes each name appear once, with a later value replacing an earlier one, and gives the
  // output sorted by name. An entry without '=' is dropped.
  std::map<std::string, std::string> variables;
  for (char **entry = environ; *entry; entry++) {
    const std::string text = *entry;
    const size_t equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  // Changes apply in order: a value sets the name, an empty optional erases it. Erasing a name
  // that is absent does nothing.
  for (const EnvChange &change : changes) {
    if (change.second)
      variables[change.first] = *change.second;
    else
      variables.erase(change.first);
  }
  std::vector<std::string> texts;
  for (const auto &[name, value] : variables) texts.push_back(name + "=" + value);
  return texts;
}

// The pointers point into texts, so texts must outlive them and must not be resized meanwhile.
// exec needs the trailing null.
std::vector<char *> Pointers(std::vector<std::string> &texts) {
  std::vector<char *> pointers;
  for (std::string &text : texts) pointers.push_back(&text[0]);
  pointers.push_back(nullptr);
  return pointers;
}

// Reads both pipes to their ends.
void Collect(int outFd, int errFd, std::string *out, std::string *err) {
  // The two pipes are read together, so a child that fills one pipe is not left blocked while the
  // other is read. A pipe counts as done when read gives 0 (end of file) or an error; the loop
  // ends when both are done.
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string *targets[2] = {out, err};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; i++) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        targets[i]->append(buffer, static_cast<size_t>(got));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        open--;
      }
    }
  }
}

}  // namespace

ChildOutcome RunChild(const std::vector<std::string> &argv, const std::vector<EnvChange> &changes) {
  std::vector<std::string> arguments = argv;
  std::vector<std::string> environment = ChangedEnvironment(changes);
  std::vector<char *> argumentPointers = Pointers(arguments);
  std::vector<char *> environmentPointers = Pointers(environment);

  ChildOutcome outcome;
  int outPipe[2], errPipe[2];
  // If a pipe cannot be made, the outcome stays at exited false and status -1.
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return outcome;
  const pid_t pid = fork();
  // In the child, standard input comes from /dev/null and output and error go to the write ends.
  // The read ends are closed so only the parent holds them. _exit(127) reports a failed exec
  // without running the copied process's exit handlers.
  if (pid == 0) {
    const int input = open("/dev/null", O_RDONLY);
    dup2(input, 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    execvpe(argumentPointers[0], argumentPointers.data(), environmentPointers.data());
    _exit(127);
  }
  // The parent must close its write ends, or its own copies would keep the pipes open and Collect
  // would never see end of file.
  close(outPipe[1]);
  close(errPipe[1]);
  Collect(outPipe[0], errPipe[0], &outcome.out, &outcome.err);
  int status = 0;
  // A child ended by a signal, or a failed fork, leaves exited false.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    outcome.exited = true;
    outcome.status = WEXITSTATUS(status);
  }
  return outcome;
}

}  // namespace sqltest
