// Runs a program as a child process (fork and exec, no shell) with a changed environment and
// collects its standard output, standard error and exit status.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sqltest {

struct ChildOutcome {
  bool exited = false;  // ended by exit (not by a signal)
  int status = -1;      // its exit status, when exited
  std::string out;
  std::string err;
};

// One change of the environment: set name to the value, or unset it (no value).
using EnvChange = std::pair<std::string, std::optional<std::string>>;

// Runs argv[0] (searched in PATH when it has no '/') with argv and this process's environment
// changed by changes; standard input is empty.
ChildOutcome RunChild(const std::vector<std::string> &argv,
                      const std::vector<EnvChange> &changes = {});

}  // namespace sqltest
