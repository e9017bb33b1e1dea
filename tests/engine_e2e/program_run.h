// Running the program under test (ZOLKtoPDS of the build tree) as a child process: in a work
// directory, with changes to the environment, keeping its standard output, standard error, exit
// status and peak resident memory.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/processes.h"

namespace e2e {

// What a run of the program left: exit status, standard output and standard error, and the
// peak resident memory of the process in MiB.
struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
  double peakMiB = 0;
};

// Changes to the environment of a run: each name gets its value; an empty value unsets it.
using RunEnvironment = std::map<std::string, std::string>;

// Runs the program with the arguments (after the program path) in work, with the environment
// changed by env; its standard output and standard error go through the files run.out and
// run.err in scratch. argv0, when not empty, is the word the program gets as argv[0] in place of
// its path.
RunResult RunProgram(const std::filesystem::path &work, const std::filesystem::path &scratch,
                     const std::vector<std::string> &arguments, const RunEnvironment &env,
                     const std::string &argv0 = "");

// The same run started without waiting for it: the program's process id (-1 when it could not
// be started). beforeExec, when given, runs in the child in the work directory just before the
// program replaces it (getpid() there is the program's process id).
pid_t StartProgram(const std::filesystem::path &work, const std::filesystem::path &scratch,
                   const std::vector<std::string> &arguments, const RunEnvironment &env,
                   const std::string &argv0 = "",
                   const std::function<void()> &beforeExec = nullptr);
// RunProgram with the program file program (a copy of the program elsewhere, say) in place of
// the program under test, and its path as argv[0].
RunResult RunProgramFile(const std::filesystem::path &program, const std::filesystem::path &work,
                         const std::filesystem::path &scratch,
                         const std::vector<std::string> &arguments, const RunEnvironment &env);

// Waits for the program StartProgram started with the same scratch and collects what it left.
RunResult FinishProgram(pid_t pid, const std::filesystem::path &scratch);

// The processes of the system (tests/support/processes.h).
using process_test::Processes;
using process_test::ProcessStat;
using process_test::WaitUntilGone;

// The text of a file ("" when it cannot be read).
std::string FileText(const std::filesystem::path &path);

// The names in a directory, hidden ones too.
std::set<std::string> NamesIn(const std::filesystem::path &dir);

}  // namespace e2e
