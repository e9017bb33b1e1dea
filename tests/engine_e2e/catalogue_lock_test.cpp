// The bound of the waits for catalogue locks through the real program over the bundled sample
// on its SQLite catalogue and on the local MariaDB test server: a bound setting
// (ORMAK_CATALOGUE_LOCK_WAIT, from the environment or ormak.cfg) that is not a whole number of
// seconds from 0 to 86400 ends the run before it converts, in batch mode and before the window
// opens, with a message naming the setting, its value and what it takes; and a lock still held
// when the bound is spent (the SQLite file's; on MySQL a table lock, or the metadata lock a
// queued ALTER TABLE makes readers wait behind) ends the run soon after the bound, said on
// standard error, with the lock as the job's failure on standard output, not what the
// conversion made of the look-up that gave up. (This test holds zolk_mariadb_local.)
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/engine_e2e/lock_given_up.h"
#include "tests/engine_e2e/product.h"
#include "tests/engine_e2e/program_run.h"
#include "tests/engine_e2e/sample_setup.h"
#include "tools/fixtures/mariadb_test_server.h"
#include "tools/fixtures/sample_installation.h"
#include "tools/fixtures/sql_catalogue_writer.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

class CatalogueLock : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sample_ = new SampleSetup; }
  static void TearDownTestSuite() {
    delete sample_;
    sample_ = nullptr;
  }
  void SetUp() override {
    for (const auto &entry : fs::directory_iterator(Work()))
      if (entry.path().extension() != ".Z2P") fs::remove(entry);
  }

  static fs::path Home() { return sample_->Home(); }
  static fs::path Work() { return Home() / "work"; }
  static fs::path CatalogueFile() { return Home() / "data" / "zolk.db3"; }
  static fs::path OrmakCfg() { return Home() / "config" / "ormak.cfg"; }

  // A run of the program over the catalogue backEnd with the arguments (none: the window), the
  // environment changed by env besides; Start starts it without waiting.
  static RunEnvironment Environment(const RunEnvironment &env, const std::string &backEnd) {
    RunEnvironment environment = sample_->Environment(backEnd);
    for (const auto &[name, value] : env) environment[name] = value;
    return environment;
  }
  static RunResult Run(const std::vector<std::string> &arguments, const RunEnvironment &env,
                       const std::string &backEnd = "SQLite") {
    return RunProgram(Work(), sample_->root(), arguments, Environment(env, backEnd));
  }
  static pid_t Start(const std::vector<std::string> &arguments, const RunEnvironment &env,
                     const std::string &backEnd) {
    return StartProgram(Work(), sample_->root(), arguments, Environment(env, backEnd));
  }

  static SampleSetup *sample_;
};

SampleSetup *CatalogueLock::sample_ = nullptr;

// ormak.cfg with one more line while it lives.
class ExtraCfgLine {
 public:
  ExtraCfgLine(const fs::path &file, const std::string &line) : file_(file) {
    original_ = FileText(file);
    std::ofstream(file, std::ios::app) << line << "\n";
  }
  ~ExtraCfgLine() { std::ofstream(file_, std::ios::trunc) << original_; }
  ExtraCfgLine(const ExtraCfgLine &) = delete;
  ExtraCfgLine &operator=(const ExtraCfgLine &) = delete;

 private:
  fs::path file_;
  std::string original_;
};

TEST_F(CatalogueLock, ABoundSettingNotOfWholeSecondsEndsTheRunBeforeItConverts) {
  const char *const values[] = {"1.5",  "abc", "10s", "-5",    " 2 ",
                                "0x10", "1e1", "+5",  "86401", "99999999999999999999"};
  const struct Mode {
    const char *name;
    std::vector<std::string> arguments;
  } modes[] = {{"batch", {"-FName", "ions"}}, {"window", {}}};
  for (const char *value : values) {
    for (const bool inCfg : {false, true}) {
      for (const Mode &mode : modes) {
        // The window's start-up is the batch run's: a few values show it.
        if (mode.arguments.empty() && value != values[0] && value != values[4]) continue;
        SCOPED_TRACE(std::string("\"") + value + "\" from " +
                     (inCfg ? "ormak.cfg" : "the environment") + ", " + mode.name);
        std::unique_ptr<ExtraCfgLine> line;
        RunEnvironment env = {{"DISPLAY", ""}};  // a window opened would fail without a display
        if (inCfg)
          line = std::make_unique<ExtraCfgLine>(
              OrmakCfg(), std::string("ORMAK_CATALOGUE_LOCK_WAIT=\"") + value + "\"");
        else
          env["ORMAK_CATALOGUE_LOCK_WAIT"] = value;
        const RunResult run = Run(mode.arguments, env);
        EXPECT_EQ(run.status, 255) << run.out << run.err;
        EXPECT_EQ(run.err, std::string("dbInitialize: ORMAK_CATALOGUE_LOCK_WAIT is \"") + value +
                               "\": it takes a whole number of seconds from 0 to 86400 "
                               "(unset: 300)\n");
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(Products(Work()).empty());
      }
    }
  }
}

TEST_F(CatalogueLock, ABoundSettingOfWholeSecondsOrNoneConverts) {
  const struct Case {
    const char *value;
    bool inCfg;
  } cases[] = {{"", false}, {"0", false}, {"86400", true}, {"", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("\"") + c.value + "\" from " +
                 (c.inCfg ? "ormak.cfg" : "the environment"));
    std::unique_ptr<ExtraCfgLine> line;
    RunEnvironment env;
    if (c.inCfg)
      line = std::make_unique<ExtraCfgLine>(
          OrmakCfg(), std::string("ORMAK_CATALOGUE_LOCK_WAIT=\"") + c.value + "\"");
    else
      env["ORMAK_CATALOGUE_LOCK_WAIT"] = c.value;
    const RunResult run = Run({"-FName", "ions"}, env);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Products(Work()).size(), 2u) << run.out;
  }
}

// Another program holds the SQLite catalogue's exclusive lock all through the run.
TEST_F(CatalogueLock, ALockGivenUpIsTheJobsFailureOnStandardOutput) {
  sqlite3 *other = nullptr;
  ASSERT_EQ(sqlite3_open(CatalogueFile().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const RunResult run = Run({"-FName", "ions"}, {{"ORMAK_CATALOGUE_LOCK_WAIT", "1"}});
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  ExpectLockGivenUp(run, "ions.Z2P", "the lock of the SQLite catalogue " + CatalogueFile().string(),
                    1);
  EXPECT_TRUE(Products(Work()).empty());
}

// A connection to the local MySQL catalogue as its administrator, holding the locks its
// statements take until it is closed.
class MySqlClient {
 public:
  MySqlClient() : connection_(ConnectTestServerAdmin(TestServer::Local, &problem_)) {}
  ~MySqlClient() { Close(); }
  MySqlClient(const MySqlClient &) = delete;
  MySqlClient &operator=(const MySqlClient &) = delete;

  // Runs sql: its first value, or the problem (a failure of the test).
  std::string Value(const std::string &sql) {
    std::string value;
    if (!connection_ || !zolk::fixtures::QueryFirstValue(connection_, sql, &value, &problem_))
      ADD_FAILURE() << sql << ": " << problem_;
    return value;
  }
  void Close() {
    if (connection_) mysql_close(connection_);
    connection_ = nullptr;
  }

 private:
  std::string problem_;
  MYSQL *connection_;
};

// What a holder does to the local MySQL catalogue's hd_entries while the run lasts.
enum class Holding { kTableLock, kQueuedAlterTable };

// The local MySQL catalogue's hd_entries held by another client while it lives: its table lock,
// or a transaction that has read the table with an ALTER TABLE adding a key queued behind it,
// which makes every later reader wait. Ended (the ALTER TABLE then done and undone) when it is
// deleted.
class HeldEntries {
 public:
  explicit HeldEntries(Holding holding) {
    if (holding == Holding::kTableLock) {
      holder_.Value("LOCK TABLES hd_entries WRITE");
      return;
    }
    holder_.Value("START TRANSACTION");
    holder_.Value("SELECT COUNT(*) FROM hd_entries");
    alter_ = std::thread([this] {
      altering_.Value("SET SESSION lock_wait_timeout=120");
      altering_.Value("ALTER TABLE hd_entries ADD KEY queued_key (data_key)");
    });
    const auto queued = [this] {
      return holder_.Value(
                 "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE STATE LIKE "
                 "'Waiting for table metadata lock' AND INFO LIKE 'ALTER TABLE hd_entries%'") ==
             "1";
    };
    for (int i = 0; i < 1000 && !queued(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(queued()) << "the ALTER TABLE is not waiting";
  }
  ~HeldEntries() {
    holder_.Close();
    if (!alter_.joinable()) return;
    alter_.join();
    altering_.Value("ALTER TABLE hd_entries DROP KEY IF EXISTS queued_key");
  }
  HeldEntries(const HeldEntries &) = delete;
  HeldEntries &operator=(const HeldEntries &) = delete;

 private:
  MySqlClient holder_, altering_;
  std::thread alter_;
};

// A run over the local MySQL catalogue whose hd_entries another client holds: with a bound of
// 2 s it gives up soon after, names the lock of the MySQL catalogue on standard output as the
// job's failure, and says the wait on standard error. A run that waited on would wait as long
// as the holder holds; the holder lets go after half a minute, so such a run ends too.
TEST_F(CatalogueLock, AHeldMySqlTableEndsTheRunSoonAfterTheBound) {
  std::string problem;
  if (MYSQL *connection = ConnectTestServerAdmin(TestServer::Local, &problem)) {
    zolk::fixtures::WriteMySqlCatalogue(connection, sample_->catalogue());
    mysql_close(connection);
  }
  ASSERT_EQ(problem, "");
  for (const Holding holding : {Holding::kTableLock, Holding::kQueuedAlterTable}) {
    SCOPED_TRACE(holding == Holding::kTableLock ? "LOCK TABLES" : "a queued ALTER TABLE");
    SetUp();
    auto held = std::make_unique<HeldEntries>(holding);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = Start({"-FName", "ions"}, {{"ORMAK_CATALOGUE_LOCK_WAIT", "2"}}, "MySQL");
    ASSERT_GT(pid, 0);
    const double seconds = SecondsUntilEnd(pid, start, 30);
    held.reset();
    const RunResult run = FinishProgram(pid, sample_->root());

    EXPECT_LT(seconds, 20) << "the run waited on past the bound";
    ExpectLockGivenUp(run, "ions.Z2P", "a lock of the MySQL catalogue zolk", 2);
    EXPECT_TRUE(Products(Work()).empty());
  }
}

}  // namespace
}  // namespace e2e
