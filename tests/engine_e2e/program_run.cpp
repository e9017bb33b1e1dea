// Running the program under test (see program_run.h).
#include "tests/engine_e2e/program_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace e2e {

namespace fs = std::filesystem;

std::string FileText(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // The file is read in binary, so CR LF stays as written; a file that cannot be opened adds
  // nothing.
  text << in.rdbuf();
  return text.str();
}

std::set<std::string> NamesIn(const fs::path &dir) {
  std::set<std::string> names;
  // Not recursive; the set sorts the names.
  for (const auto &entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

RunResult RunProgram(const fs::path &work, const fs::path &scratch,
                     const std::vector<std::string> &arguments, const RunEnvironment &env,
                     const std::string &argv0) {
  // The same scratch goes to both calls, so FinishProgram finds the run.out and run.err the child
  // wrote.
  return FinishProgram(StartProgram(work, scratch, arguments, env, argv0), scratch);
}

namespace {

// Starts the program file program with argv0 as argv[0] (see StartProgram).
pid_t StartProgramFile(const fs::path &program, const fs::path &work, const fs::path &scratch,
                       const std::vector<std::string> &arguments, const RunEnvironment &env,
                       const std::string &argv0, const std::function<void()> &beforeExec) {
  const fs::path out = scratch / "run.out", err = scratch / "run.err";
  // argv points into words, which the forked child holds a copy of until execv replaces it.
  std::vector<std::string> words = {argv0};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char *> argv;
  for (std::string &word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  // Flushing first keeps buffered test output from being written a second time if the child
  // flushes its copy of the buffer.
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    // The child exits 126 when it cannot enter work and 127 when execv fails; FinishProgram
    // reports these as the status.
    if (chdir(work.c_str()) != 0) _exit(126);
    for (const auto &[name, value] : env) {
      if (value.empty())
        unsetenv(name.c_str());
      else
        setenv(name.c_str(), value.c_str(), 1);
    }
    // Both files are truncated at each start, so text of an earlier run with this scratch is gone.
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
    // beforeExec runs after the redirection, so whatever it writes lands in run.out or run.err.
    if (beforeExec) beforeExec();
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

}  // namespace

pid_t StartProgram(const fs::path &work, const fs::path &scratch,
                   const std::vector<std::string> &arguments, const RunEnvironment &env,
                   const std::string &argv0, const std::function<void()> &beforeExec) {
  // An empty argv0 gives the program's own path as argv[0].
  return StartProgramFile(ZOLK_PROGRAM, work, scratch, arguments, env,
                          argv0.empty() ? ZOLK_PROGRAM : argv0, beforeExec);
}

RunResult RunProgramFile(const fs::path &program, const fs::path &work, const fs::path &scratch,
                         const std::vector<std::string> &arguments, const RunEnvironment &env) {
  return FinishProgram(StartProgramFile(program, work, scratch, arguments, env, program, nullptr),
                       scratch);
}

RunResult FinishProgram(pid_t pid, const fs::path &scratch) {
  RunResult run;
  int status = 0;
  struct rusage usage = {};
  // A failed fork (-1) or a failed wait leaves the defaults: status -1, empty out and err.
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
  // A run ended by a signal also gives -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = FileText(scratch / "run.out");
  run.err = FileText(scratch / "run.err");
  // ru_maxrss is in KiB on Linux, so 204800 becomes 200.0 MiB.
  run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return run;
}

}  // namespace e2e
