// The run as pid 1 of a pid namespace (a container without an init process), with a /proc of
// its own and with the /proc of the namespace around: SIGTERM sent from outside, as a container's
// stop sends it, ends it with the status 143 while it waits for a catalogue lock that another
// process holds (with either /proc) and while a fetch command runs (with its own /proc), after
// the same clean-ups as elsewhere (no product, nothing of the fetch left in the archive); run
// elsewhere, the signal ends it as before.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "tests/engine_e2e/conversion_installation.h"
#include "tests/engine_e2e/sample_setup.h"
#include "tests/support/processes.h"
#include "tools/fixtures/sql_catalogue_writer.h"

namespace e2e {
namespace {

using namespace zolk::fixtures;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How a run is started.
struct Start {
  const char *what;
  bool pidOne;   // as pid 1 of a pid namespace of its own
  bool ownProc;  // with a /proc of that namespace
};
const Start kAsPidOne[] = {{"as pid 1 with its own /proc", true, true},
                           {"as pid 1 with the /proc around", true, false}};
const Start kElsewhere = {"as an ordinary process", false, false};

const char kNoNamespace[] = "no pid namespace can be made here (it needs CAP_SYS_ADMIN)";

std::function<void()> StartedAs(const Start &start) {
  if (!start.pidOne) return nullptr;
  return [ownProc = start.ownProc] { process_test::BecomePidOneOfANewNamespace(ownProc); };
}

// The process of the program itself that a run started as start (a child of this process) is:
// the run, or its only child in the namespace; 0 when it has none (yet).
pid_t ProgramOf(pid_t run, const Start &start) {
  if (!start.pidOne) return run;
  for (int i = 0; i < 6000; ++i) {
    const std::vector<pid_t> children = process_test::ChildrenOf(run);
    if (!children.empty()) return children[0];
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

// Waits for the run (a child of this process) to end, up to half a minute: true with its wait
// status in *status; false when it has not ended by then (program, the program's process, and
// the run are then killed).
bool EndsSoon(pid_t run, pid_t program, int *status) {
  const auto limit = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < limit) {
    if (waitpid(run, status, WNOHANG) == run) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(program, SIGKILL);
  kill(run, SIGKILL);
  waitpid(run, status, 0);
  return false;
}

// The exit status a run started as start gives when SIGTERM ends it: 143 as pid 1, ended by the
// signal elsewhere.
void ExpectEndedBySigterm(int status, const Start &start) {
  if (start.pidOne) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  }
}

// Sends SIGTERM to the program's process of the run started as start (a child of this
// process) and expects the run to end by it within half a minute, as ExpectEndedBySigterm says.
void EndBySigterm(pid_t run, const Start &start) {
  const pid_t program = ProgramOf(run, start);
  ASSERT_GT(program, 0);
  kill(program, SIGTERM);
  int status = 0;
  ASSERT_TRUE(EndsSoon(run, program, &status)) << "SIGTERM did not end the run";
  ExpectEndedBySigterm(status, start);
}

// A transaction holding the SQLite catalogue file's lock, as another program's would.
class HeldSqliteLock {
 public:
  explicit HeldSqliteLock(const fs::path &file) {
    if (sqlite3_open(file.c_str(), &db_) == SQLITE_OK)
      held_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~HeldSqliteLock() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }
  bool held() const { return held_; }

 private:
  sqlite3 *db_ = nullptr;
  bool held_ = false;
};

// Waits until the run's standard error (the file err) says text, or the run (a child of this
// process) has ended: true when it said it.
bool Says(const fs::path &err, const std::string &text, pid_t run) {
  return process_test::WaitUntil([&] { return FileText(err).find(text) != std::string::npos; }, run,
                                 std::chrono::milliseconds(5));
}

// The sample's elec job over its SQLite catalogue, whose file another process holds locked,
// with a bound of ten minutes on lock waits: SIGTERM while the run waits ends it, leaving
// nothing in its work directory.
TEST(PidOne, SigtermEndsARunWaitingForACatalogueLock) {
  SampleSetup sample;
  const fs::path catalogue = SqliteCatalogueFile(sample.Home() / "data");
  const HeldSqliteLock lock(catalogue);
  ASSERT_TRUE(lock.held());
  RunEnvironment env = sample.Environment("SQLite");
  env["ORMAK_CATALOGUE_LOCK_WAIT"] = "600";
  const std::string waiting =
      "Catalogue: waiting for the lock of the SQLite catalogue " + catalogue.string();
  for (const Start &start : {kAsPidOne[0], kAsPidOne[1], kElsewhere}) {
    SCOPED_TRACE(start.what);
    const fs::path scratch = sample.root() / "runs" / start.what, work = scratch / "work";
    fs::create_directories(work);
    fs::copy_file(sample.Home() / "work" / "elec.Z2P", work / "elec.Z2P");
    const pid_t run = StartProgram(work, scratch, {"-FName", "elec"}, env, "", StartedAs(start));
    if (!Says(scratch / "run.err", waiting, run)) {
      const RunResult result = FinishProgram(run, scratch);
      if (result.status == process_test::kNoPidNamespace) GTEST_SKIP() << kNoNamespace;
      FAIL() << "the run did not wait for the lock: " << result.out << result.err;
    }
    ASSERT_NO_FATAL_FAILURE(EndBySigterm(run, start));
    EXPECT_EQ(NamesIn(work), std::set<std::string>{"elec.Z2P"});
  }
}

// A run whose source is off line, its fetch program slow: SIGTERM while the fetch program
// writes its copy ends the run, and nothing of the fetch is left in the archive; the next run
// converts and leaves the archive empty.
TEST(PidOne, SigtermEndsARunDuringAFetch) {
  for (const Start &start : kAsPidOne) {
    SCOPED_TRACE(start.what);
    Installation installation;
    Source source = RegularSource(SourceOptions{}, 3, Msec(3, 0), 60000);
    source.offline = true;
    installation.Write(source);
    WriteJobFile(installation.Work() / "slow.Z2P", ShortJob());
    const pid_t run =
        StartProgram(installation.Work(), installation.root(), {"-FName", "slow"},
                     installation.Environment({{"GULVANE_DELAY", "600"}}), "", StartedAs(start));
    if (installation.WaitForPartialCopy(run) == 0) {
      const RunResult result = installation.FinishProgram(run);
      if (result.status == process_test::kNoPidNamespace) GTEST_SKIP() << kNoNamespace;
      FAIL() << "no fetch began: " << result.out << result.err;
    }
    ASSERT_NO_FATAL_FAILURE(EndBySigterm(run, start));
    EXPECT_EQ(FileText(installation.root() / "run.out").find("promotion"), std::string::npos)
        << FileText(installation.root() / "run.out");
    EXPECT_EQ(NamesIn(installation.Archive()), std::set<std::string>{});
    EXPECT_EQ(NamesIn(installation.Work()), std::set<std::string>{"slow.Z2P"});

    const RunResult next = installation.RunProgram({"-FName", "slow"});
    EXPECT_EQ(next.status, 0) << next.out << next.err;
    EXPECT_EQ(NamesIn(installation.Archive()), std::set<std::string>{});
  }
}

}  // namespace
}  // namespace e2e
