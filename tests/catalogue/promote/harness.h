// Test harness of the promotion tests: the stand-in programs, their call logs, child
// processes (display stand-ins) and waiting for files.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "tools/fixtures/immutable_file.h"
#include "tools/fixtures/scratch_dir.h"

namespace harness {

// The built stand-in programs.
extern const char *const kGulvane;
extern const char *const kOstrel;
extern const char *const kTamsry;
extern const char *const kPortService;

// The calls recorded in a stand-in log, each as the program's name and its arguments; empty
// when the log does not exist.
std::vector<std::vector<std::string>> ReadCalls(const std::string &log);
// The lines of a text file (without their newlines); empty when it does not exist.
std::vector<std::string> ReadLines(const std::string &path);
bool Exists(const std::string &path);
// The text of a file ("" when it cannot be read).
std::string ReadFile(const std::string &path);
// Writes text to path (replacing it).
void WriteFile(const std::string &path, const std::string &text);
// Waits up to seconds for path to exist and hold a line containing text (any line for an
// empty text): true when it does.
bool WaitForLine(const std::string &path, const std::string &text, double seconds);
// Sets or clears the immutable flag of path (a file or a directory), which keeps even the
// superuser from writing it: false when the file system or the process cannot.
using zolk::fixtures::SetImmutable;
// A TCP port on 127.0.0.1 that is free now.
int FreePort();

// A child process running program with the current environment; ended (SIGTERM) and reaped
// when the object goes.
class Child {
 public:
  Child(const char *program, const std::vector<std::string> &args = {});
  ~Child();
  Child(const Child &) = delete;
  Child &operator=(const Child &) = delete;
  pid_t pid() const { return pid_; }
  // True while the child has not ended; its exit status otherwise goes to *status.
  bool Running(int *status = nullptr);

 private:
  pid_t pid_;
  bool reaped_ = false;
};

// Ends the process whose id path holds (a display the library started), if it holds one.
void EndProcessOfPidFile(const std::string &path);

// Shell scripts in dir standing for fetch commands that run until they are ended, each writing
// its process id as a line of dir/pids once it runs: cleans.sh creates dir/cleaned when SIGTERM
// ends it (as a fetch program removes its partial copy), ignores.sh ignores SIGTERM, and
// escapes.sh starts cleans.sh in a session of its own and waits for it.
void WriteEndableScripts(const std::string &dir);
// Waits up to a minute until dir/pids holds count process ids; answers those it holds.
std::vector<pid_t> WaitForPids(const std::string &dir, size_t count);

}  // namespace harness
