// Fetch commands where the system limits what a run sees of its processes or may do to them,
// through the program: a run in a pid namespace of its own, with the /proc of the system around
// it (which numbers the processes otherwise), with its own /proc, and with none while the process
// ids wrap around; a supervisor killed under a command that ignores SIGTERM; and a fetch command
// that leaves processes of another user (through a setuid-root program), which the run may not
// end and names on standard error. Nothing of a fetch command that the run may end outlives the
// run.
#include <gtest/gtest.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine_e2e/conversion_installation.h"
#include "tests/engine_e2e/wrapped_fetch.h"
#include "tests/support/processes.h"

namespace e2e {
namespace {

using namespace zolk::fixtures;
namespace fs = std::filesystem;

const uid_t kOtherUser = 65534;  // nobody
const char kNotShown[] =
    "Promote: /proc does not show this run's processes: what a fetch command leaves behind is "
    "searched for by process id, and may be ended late or not at all\n";
const char kNotEnded[] = "Promote: processes of the fetch command could not be ended: ";

// How often text holds part.
int Count(const std::string &text, const std::string &part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The processes the lines of kNotEnded in err name, each with the command's name given ("" when
// none is given), in the order named.
std::vector<std::pair<pid_t, std::string>> NamedAsNotEnded(const std::string &err) {
  std::vector<std::pair<pid_t, std::string>> named;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, sizeof kNotEnded - 1, kNotEnded) != 0) continue;
    std::istringstream parts(line.substr(sizeof kNotEnded - 1));
    for (std::string part; std::getline(parts, part, ',');) {
      std::istringstream words(part);
      pid_t pid = 0;
      std::string name;
      words >> pid >> name;
      if (name.size() >= 2) name = name.substr(1, name.size() - 2);  // "(sleep)"
      named.emplace_back(pid, name);
    }
  }
  return named;
}

int ExitStatusOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The /proc a run in a pid namespace of its own meets.
enum class ProcThere { kTheSystems, kItsOwn, kNoneIdsWrapping };

// Exit statuses of the process StartProgram makes for a run in a pid namespace.
enum { kNoNamespace = process_test::kNoPrivateProc, kLeftBehind = 99 };

// In the namespace's first process, before it starts the run: the /proc asked for; false when
// the system refused a step. kNoneIdsWrapping: the next ids given are the system's last (so that
// the run's warden has one of them and the command's shell one of the first), then an empty
// /proc (process_test::EnterPrivateEmptyProc).
bool SetUpProc(ProcThere proc) {
  if (proc == ProcThere::kTheSystems) return true;
  if (unshare(CLONE_NEWNS) != 0 ||
      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
    return false;
  if (proc == ProcThere::kItsOwn) return true;
  long limit = 0;
  const int lastIdGiven = process_test::OpenLastIdGiven(&limit);
  const bool given = lastIdGiven >= 0 && process_test::GiveIdsAfter(lastIdGiven, limit - 4);
  if (lastIdGiven >= 0) close(lastIdGiven);
  return given && process_test::EnterPrivateEmptyProc() == 0;
}

// In the program's child before exec: a pid namespace whose first process sets up proc, starts
// the program, waits for it and then exits with its exit status, or with kLeftBehind when any
// other process is left in the namespace after it (which it then kills); kNoNamespace when the
// system refused a step. The child exits as that first process.
std::function<void()> InPidNamespace(ProcThere proc) {
  return [proc] {
    if (unshare(CLONE_NEWPID) != 0) _exit(kNoNamespace);
    const pid_t first = fork();
    int status = 0;
    if (first != 0) {
      if (first < 0 || waitpid(first, &status, 0) != first) _exit(kNoNamespace);
      _exit(ExitStatusOf(status));
    }
    if (!SetUpProc(proc)) _exit(kNoNamespace);
    const pid_t run = fork();
    if (run == 0) return;  // on to the program
    if (run < 0 || waitpid(run, &status, 0) != run) _exit(kNoNamespace);
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    if (kill(-1, 0) == 0) {
      kill(-1, SIGKILL);
      _exit(kLeftBehind);
    }
    _exit(ExitStatusOf(status));
  };
}

// A run in a pid namespace of its own whose fetch commands leave processes behind (one in the
// background, one that ignores SIGTERM, one in a session of its own): none of them is left in
// the namespace once the run has ended, whether /proc is the namespace's own, the system's
// (whose ids name other processes, and which the run must not believe) or none while the ids
// wrap around. Where /proc is not the run's own, the run says once what that means.
TEST(FetchCommandsInAPidNamespace, NoneOutlivesItsRun) {
  const struct {
    const char *what;
    ProcThere proc;
  } cases[] = {{"the /proc of the system around it", ProcThere::kTheSystems},
               {"its own /proc", ProcThere::kItsOwn},
               {"no /proc, the process ids wrapping around", ProcThere::kNoneIdsWrapping}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    WrappedFetch fetch(WrappedFetch::Programs::kForAnyUser);
    fetch.Wrap("sleep 47 & (trap '' TERM; exec sleep 47) & setsid sleep 47 &");
    Installation &installation = fetch.installation;
    // The leak check of a build with sanitizers looks for a process in /proc by the id the
    // process knows itself by: where /proc is the system's, it is off.
    const RunEnvironment env = installation.Environment(
        c.proc == ProcThere::kTheSystems ? RunEnvironment{{"ASAN_OPTIONS", "detect_leaks=0"}}
                                         : RunEnvironment{});
    const pid_t run = StartProgram(installation.Work(), installation.root(), {"-FName", "slow"},
                                   env, "", InPidNamespace(c.proc));
    const RunResult result = installation.FinishProgram(run);
    if (result.status == kNoNamespace)
      GTEST_SKIP() << "no pid namespace (or mount namespace in it) can be made here: "
                      "the run in one is not tried";
    EXPECT_NE(result.status, kLeftBehind) << "processes of a fetch command outlived the run";
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(Count(result.err, kNotShown), c.proc == ProcThere::kItsOwn ? 0 : 1) << result.err;
    EXPECT_EQ(NamesIn(installation.Archive()), std::set<std::string>{});
  }
}

// The supervisor of a fetch command (the run's child) killed while the command runs, which
// leaves behind it a process that ignores SIGTERM: the warden ends all of the command, and the
// run returns only once it has, although nothing told it how the command ended. With /proc and
// (where the system allows a private mount namespace) without.
TEST(FetchCommands, AKilledSupervisorsCommandIsGoneWhenItsRunReturns) {
  for (bool withoutProc : {false, true}) {
    SCOPED_TRACE(withoutProc ? "without /proc" : "with /proc");
    WrappedFetch fetch(WrappedFetch::Programs::kForAnyUser);
    const fs::path left = fetch.Pids() / "left";
    fetch.Wrap("(trap '' TERM; exec sleep 47) & echo $! >> '" + left.string() +
               "'\nsetsid sleep 47 & echo $! >> '" + left.string() + "'");
    Installation &installation = fetch.installation;
    const pid_t run =
        StartProgram(installation.Work(), installation.root(), {"-FName", "slow"},
                     installation.Environment({{"GULVANE_DELAY", "600"}}), "", [withoutProc] {
                       if (withoutProc && process_test::EnterPrivateEmptyProc() != 0)
                         _exit(process_test::kNoPrivateProc);
                     });
    const pid_t program = installation.WaitForPartialCopy(run);
    if (program == 0) {
      const RunResult result = installation.FinishProgram(run);
      if (result.status == process_test::kNoPrivateProc)
        GTEST_SKIP() << "no mount namespace of its own can be made here: "
                        "the run without /proc is not tried";
      FAIL() << "no fetch began: " << result.out << result.err;
    }
    std::vector<pid_t> command = fetch.Left("left");
    command.push_back(program);
    const std::vector<pid_t> supervisor = process_test::ChildrenOf(run);
    ASSERT_EQ(supervisor.size(), 1u);

    kill(supervisor[0], SIGKILL);
    const RunResult result = installation.FinishProgram(run);
    for (pid_t pid : command) EXPECT_NE(kill(pid, 0), 0) << pid << " outlived its run";
    process_test::WaitUntilAllGone(command);
    EXPECT_EQ(result.status, 255) << result.out << result.err;
    EXPECT_NE(result.err.find("the supervisor of the fetch of"), std::string::npos) << result.err;
  }
}

// Runs the program file program as another user (nobody, without groups) with umask 022,
// without /proc when asked (a private mount namespace made as root first): its exit status and
// what it wrote in scratch; status kNoPrivateProc when no namespace could be made, 200 when root
// could not be given up.
RunResult RunAsOtherUser(const fs::path &program, const fs::path &work, const fs::path &scratch,
                         const RunEnvironment &env, bool withoutProc) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    umask(022);
    if (withoutProc && process_test::EnterPrivateEmptyProc() != 0)
      _exit(process_test::kNoPrivateProc);
    if (setgroups(0, nullptr) != 0 || setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0)
      _exit(200);
    _exit(RunProgramFile(program, work, scratch, {"-FName", "slow"}, env).status & 0xff);
  }
  RunResult run;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return run;
  run.status = ExitStatusOf(status);
  run.out = FileText(scratch / "run.out");
  run.err = FileText(scratch / "run.err");
  return run;
}

// True when the setuid-root program asRoot gives a command of another user the root user's ids.
bool RunsAsRoot(const fs::path &asRoot) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) _exit(1);
    execl(asRoot.c_str(), "setpriv", "--reuid=0", "--regid=0", "--clear-groups", "/bin/sh", "-c",
          "test \"$(id -u)\" = 0", static_cast<char *>(nullptr));
    _exit(1);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// A run as nobody whose fetch command starts a setuid-root program (a copy of setpriv) that
// leaves two root processes behind, beside one of its own: the run ends its own, may not end the
// root ones, and says so once for each fetch, naming them (with /proc, with their command's
// name). The fetches themselves succeed. With /proc and without.
TEST(FetchCommands, WhatTheRunMayNotEndIsNamedOnStandardError) {
  if (geteuid() != 0) GTEST_SKIP() << "a setuid-root program and a second user need root";
  fs::path setpriv;
  for (const char *path : {"/usr/bin/setpriv", "/bin/setpriv"})
    if (access(path, X_OK) == 0) setpriv = path;
  if (setpriv.empty()) GTEST_SKIP() << "setpriv (util-linux) is not installed";
  const mode_t previousMask = umask(022);
  for (bool withoutProc : {false, true}) {
    SCOPED_TRACE(withoutProc ? "without /proc" : "with /proc");
    WrappedFetch fetch(WrappedFetch::Programs::kForAnyUser);
    Installation &installation = fetch.installation;
    const fs::path asRoot = fetch.Bin() / "asroot";
    fs::copy_file(setpriv, asRoot);
    ASSERT_EQ(chmod(asRoot.c_str(), 04755), 0);
    for (const fs::path &dir : {installation.root(), installation.Temp()})
      fs::permissions(dir, fs::perms(dir == installation.Temp() ? 01777 : 0755));
    fs::permissions(installation.Archive(), fs::perms(0777));
    fs::permissions(installation.Work(), fs::perms(0777));
    const fs::path scratch = installation.root() / "scratch";
    fs::create_directories(scratch);
    fs::permissions(scratch, fs::perms(0777));
    if (!RunsAsRoot(asRoot)) {
      umask(previousMask);
      GTEST_SKIP() << "a setuid-root program does not run as root here (a nosuid file system?)";
    }
    const fs::path roots = fetch.Pids() / "root", own = fetch.Pids() / "own";
    std::ofstream(fetch.Bin() / "leave-root.sh")
        << "sleep 47 & echo $! >> '" << roots.string() << "'\n"
        << "setsid sleep 47 & echo $! >> '" << roots.string() << "'\n";
    fetch.Wrap("sleep 47 & echo $! >> '" + own.string() + "'\n'" + asRoot.string() +
               "' --reuid=0 --regid=0 --clear-groups /bin/sh '" +
               (fetch.Bin() / "leave-root.sh").string() + "'");

    const RunResult result =
        RunAsOtherUser(fetch.program, installation.Work(), scratch,
                       installation.Environment({{"STANDIN_LOG", ""}}), withoutProc);
    const std::vector<pid_t> rootPids = fetch.Left("root");
    const std::vector<pid_t> ownPids = fetch.Left("own");
    for (pid_t pid : rootPids) kill(pid, SIGKILL);
    process_test::WaitUntilAllGone(rootPids);
    if (result.status == process_test::kNoPrivateProc) {
      umask(previousMask);
      GTEST_SKIP() << "no mount namespace of its own can be made here: "
                      "the run without /proc is not tried";
    }

    EXPECT_EQ(result.status, 0) << result.out << result.err;
    const int fetches = Count(result.out, "Promoting ");
    EXPECT_GE(fetches, 2) << result.out;
    EXPECT_EQ(rootPids.size(), 2u * fetches);
    const auto named = NamedAsNotEnded(result.err);
    std::multiset<pid_t> namedPids;
    for (const auto &[pid, name] : named) {
      namedPids.insert(pid);
      EXPECT_EQ(name, withoutProc ? "" : "sleep") << result.err;
    }
    EXPECT_EQ(namedPids, std::multiset<pid_t>(rootPids.begin(), rootPids.end())) << result.err;
    EXPECT_EQ(Count(result.err, kNotEnded), fetches) << result.err;
    EXPECT_EQ(ownPids.size(), static_cast<size_t>(fetches));
    for (pid_t pid : ownPids) EXPECT_NE(kill(pid, 0), 0) << pid << " outlived its run";
    process_test::WaitUntilAllGone(ownPids);
  }
  umask(previousMask);
}

}  // namespace
}  // namespace e2e
