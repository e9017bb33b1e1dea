// A fetch command that asks on the terminal the run was started from, as a copy over ssh asks
// for a password (the stand-in Gulvane with GULVANE_ASK): it gets the answer typed there, and it
// ends with its run when the run is killed or interrupted at the terminal, after which the
// user's shell has its terminal back.
//
// The run sits on a pseudo-terminal as a job of a small shell, as a user's shell runs it: the
// shell leads the terminal's session, starts the run in a process group of its own, gives that
// group the terminal, waits for it, takes the terminal back and reads its next line there.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>

#include "tests/engine_e2e/conversion_installation.h"

namespace e2e {
namespace {

using namespace zolk::fixtures;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char kPrompt[] = "Password: ";
const char kAnswer[] = "secret";

// Gives the terminal (standard input) to the process group, from the foreground or not.
void GiveTerminal(pid_t group) {
  sigset_t stop, previous;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTTOU);
  sigprocmask(SIG_BLOCK, &stop, &previous);
  tcsetpgrp(STDIN_FILENO, group);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// The shell, on the terminal's side: runs the program as a foreground job (its process id
// written to jobFile), then shows "job status N" or "job signal N" and the prompt "$ ", and ends
// with status 0 when it reads a line from the terminal.
[[noreturn]] void RunShell(const Installation &installation, const RunEnvironment &env,
                           const fs::path &jobFile) {
  const pid_t job = StartProgram(installation.Work(), installation.root(), {"-FName", "ask"},
                                 installation.Environment(env), "", [] {
                                   setpgid(0, 0);
                                   GiveTerminal(getpgrp());
                                 });
  if (job < 0) _exit(2);
  setpgid(job, job);
  GiveTerminal(job);
  if (FILE *file = std::fopen(jobFile.c_str(), "w")) {
    std::fprintf(file, "%d\n", static_cast<int>(job));
    std::fclose(file);
  }
  int status = 0;
  while (waitpid(job, &status, 0) < 0) {
  }
  GiveTerminal(getpgrp());
  if (WIFSIGNALED(status))
    std::printf("job signal %d\n$ ", WTERMSIG(status));
  else
    std::printf("job status %d\n$ ", WEXITSTATUS(status));
  std::fflush(stdout);
  char line[64];
  _exit(std::fgets(line, sizeof line, stdin) ? 0 : 1);
}

// The processes of a session, but its leader.
std::set<pid_t> SessionMembers(pid_t session) {
  std::set<pid_t> members;
  for (const ProcessStat &process : Processes())
    if (process.session == session && process.pid != session) members.insert(process.pid);
  return members;
}

// The shell and its terminal, seen from the other end: what the terminal shows, and typing.
class TerminalSession {
 public:
  TerminalSession(const Installation &installation, const RunEnvironment &env)
      : jobFile_(installation.root() / "job.pid") {
    std::fflush(nullptr);
    shell_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
    if (shell_ == 0) RunShell(installation, env, jobFile_);
  }
  ~TerminalSession() {
    if (shell_ <= 0) return;
    for (pid_t member : SessionMembers(shell_)) kill(member, SIGKILL);
    kill(shell_, SIGKILL);
    waitpid(shell_, nullptr, 0);
    close(terminal_);
  }
  TerminalSession(const TerminalSession &) = delete;
  TerminalSession &operator=(const TerminalSession &) = delete;

  bool started() const { return shell_ > 0; }
  const std::string &shown() const { return shown_; }
  pid_t job() const { return static_cast<pid_t>(std::atol(FileText(jobFile_).c_str())); }

  // Reads what the terminal shows until text has appeared (anywhere after from), a minute at
  // most: false when it did not.
  bool WaitFor(const std::string &text, size_t from = 0) {
    return ReadUntil([&] { return shown_.find(text, from) != std::string::npos; });
  }
  void Type(const std::string &text) { (void)!write(terminal_, text.data(), text.size()); }
  // Answers each prompt until the job has ended: false when neither came within a minute.
  bool AnswerPromptsUntilTheJobEnds() {
    for (size_t from = 0;;) {
      size_t prompt = std::string::npos, ended = std::string::npos;
      if (!ReadUntil([&] {
            prompt = shown_.find(kPrompt, from);
            ended = shown_.find("job ", from);
            return prompt != std::string::npos || ended != std::string::npos;
          }))
        return false;
      if (ended < prompt) return true;
      Type(std::string(kAnswer) + "\n");
      from = prompt + sizeof kPrompt - 1;
    }
  }
  // Waits up to a minute until the shell is the only process left on the terminal.
  bool WaitUntilTheShellIsAlone() const {
    const auto limit = Clock::now() + std::chrono::minutes(1);
    while (!SessionMembers(shell_).empty()) {
      if (Clock::now() >= limit) return false;
      usleep(10000);
    }
    return true;
  }
  // Waits up to a minute for the shell to end: its exit status, -1 when it did not end.
  int Finish() {
    const auto limit = Clock::now() + std::chrono::minutes(1);
    int status = 0;
    while (waitpid(shell_, &status, WNOHANG) == 0) {
      if (Clock::now() >= limit) return -1;
      ReadSome();
    }
    shell_ = -1;
    close(terminal_);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  // Reads what the terminal shows until done() holds, a minute at most: false when it did not.
  bool ReadUntil(const std::function<bool()> &done) {
    const auto limit = Clock::now() + std::chrono::minutes(1);
    while (!done()) {
      if (Clock::now() >= limit || !ReadSome()) return false;
    }
    return true;
  }
  // Reads what the terminal has shown within a tenth of a second: false when it has closed.
  bool ReadSome() {
    pollfd ready = {terminal_, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) return true;
    char text[512];
    const ssize_t n = read(terminal_, text, sizeof text);
    if (n <= 0) return false;
    shown_.append(text, static_cast<size_t>(n));
    return true;
  }

  fs::path jobFile_;
  int terminal_ = -1;
  pid_t shell_ = -1;
  std::string shown_;
};

// Writes a source whose files are all off line, and the job ask.Z2P of a short conversion.
void WriteOfflineSourceAndJob(Installation &installation) {
  Source source = RegularSource(SourceOptions{}, 3, Msec(3, 0), 60000);
  source.offline = true;
  installation.Write(source);
  WriteJobFile(
      installation.Work() / "ask.Z2P",
      Job("ABC", "2004005 03 00 00", 3 * 3600, "2004005 04 00 00", 4 * 3600, {JobSensorItem(0)}));
}

TEST(Terminal, AFetchCommandGetsItsAnswerFromTheTerminal) {
  Installation installation;
  WriteOfflineSourceAndJob(installation);

  TerminalSession session(installation, {{"GULVANE_ASK", kAnswer}});
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitFor(kPrompt)) << session.shown();
  ASSERT_TRUE(session.AnswerPromptsUntilTheJobEnds()) << session.shown();
  EXPECT_TRUE(session.WaitFor("job status 0\r\n$ ")) << session.shown() << installation.root();
  session.Type("next\n");
  EXPECT_EQ(session.Finish(), 0) << session.shown();
  EXPECT_TRUE(fs::exists(installation.Work() / "ABC20040050300E_FLUS01.CSV"));
  EXPECT_EQ(NamesIn(installation.Archive()), std::set<std::string>{});
}

// Killed, or interrupted at the terminal, while the fetch command waits for its answer.
TEST(Terminal, AFetchCommandAskingThereEndsWithItsRun) {
  for (const bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "run killed" : "interrupted at the terminal");
    Installation installation;
    WriteOfflineSourceAndJob(installation);

    TerminalSession session(installation, {{"GULVANE_ASK", kAnswer}});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.WaitFor(kPrompt)) << session.shown();
    if (killed)
      kill(session.job(), SIGKILL);
    else
      session.Type("\x03");
    const std::string ended = "job signal " + std::to_string(killed ? SIGKILL : SIGINT);
    EXPECT_TRUE(session.WaitFor(ended)) << session.shown();
    EXPECT_TRUE(session.WaitUntilTheShellIsAlone());
    ASSERT_TRUE(session.WaitFor("$ ")) << session.shown();
    session.Type("next\n");
    EXPECT_EQ(session.Finish(), 0) << session.shown();

    // Interrupted, the run released what it held; killed, it may leave its lock file and mark
    // of the fetch that began, which a later run settles.
    if (!killed) {
      EXPECT_EQ(NamesIn(installation.Archive()), std::set<std::string>{});
    }
    const RunResult later = installation.RunProgram({"-FName", "ask"});
    EXPECT_EQ(later.status, 0) << later.out << later.err;
    EXPECT_EQ(NamesIn(installation.Archive()), std::set<std::string>{});
  }
}

}  // namespace
}  // namespace e2e
