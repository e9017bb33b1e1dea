// Waits for the SQLite catalogue file's lock that another connection holds (BEGIN EXCLUSIVE,
// as any program may hold it): said on standard error when they begin, a lock let go ends the
// wait and the statement answers; a lock still held when the bound of waits
// (ORMAK_CATALOGUE_LOCK_WAIT) is spent fails the statement and marks it as having given up the
// lock, and every later wait fails at once until a new bound begins. The MySQL catalogue's
// statements wait for a table another client holds as long as the session's timeouts, which
// follow what is left of the bound, say. And the bound's setting.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>

#include "catalogue/db/db.h"
#include "catalogue/db/lock_wait.h"
#include "tests/catalogue/db_sql/sql_test_support.h"
#include "tools/fixtures/mariadb_test_server.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

using sqltest::Engine;

// Another connection to the SQLite catalogue that holds its exclusive lock while it lives, or
// until Release.
class HeldLock {
 public:
  explicit HeldLock(const std::string &file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~HeldLock() {
    Release();
    sqlite3_close(db_);
  }
  HeldLock(const HeldLock &) = delete;
  HeldLock &operator=(const HeldLock &) = delete;
  void Release() { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

 private:
  sqlite3 *db_ = nullptr;
};

size_t Occurrences(const std::string &text, const std::string &part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class SqliteLockWait : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(UseCatalogue(Engine::SQLite)); }
  // Makes the catalogue of engine the back end, with the whole bound of lock waits.
  static void UseCatalogue(Engine engine) {
    sqltest::Install();
    zolk::fixtures::SqlCatalogue catalogue;
    catalogue.hierarchy = sqltest::InstallationHierarchy();
    ASSERT_NO_FATAL_FAILURE(sqltest::Use(engine, catalogue));
    CatalogueLockWaitReset();
  }
  void TearDown() override {
    CatalogueLockWaitReset();
    sqltest::UseDBase();
  }

  static std::string File() {
    return zolk::fixtures::SqliteCatalogueFile(sqltest::DataDir()).string();
  }
  // What the waits say: the catalogue's lock, as the messages name it.
  static std::string Waiting() {
    return "Catalogue: waiting for the lock of the SQLite catalogue " + File() +
           ", which another process holds";
  }
  static std::string GivingUp() {
    return "Catalogue: the lock of the SQLite catalogue " + File() + " is still held";
  }
  // Whether a query of the catalogue answers, and what standard error said meanwhile.
  static bool Answers(std::string *err) {
    testing::internal::CaptureStderr();
    DbResult result = dbQueryStore("SELECT COUNT(*) FROM hierarchy");
    *err = testing::internal::GetCapturedStderr();
    if (result) dbFreeResult(result);
    return result != nullptr;
  }
  // Answers, with held (a lock another client holds) let go 300 ms after the query began.
  template <typename Held>
  static bool AnswersOnceLetGo(Held *held, std::string *err) {
    std::thread release([held] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      held->Release();
    });
    const bool answered = Answers(err);
    release.join();
    return answered;
  }
};

TEST_F(SqliteLockWait, ALockLetGoEndsTheWaitAndTheStatementAnswers) {
  zolk::fixtures::ScopedEnv bound("ORMAK_CATALOGUE_LOCK_WAIT", "600");
  HeldLock held(File());
  std::string err;
  EXPECT_TRUE(AnswersOnceLetGo(&held, &err)) << dbErrorMsg();
  EXPECT_EQ(err, Waiting() + " (600 s at most)\n");
}

TEST_F(SqliteLockWait, ALockHeldBeyondTheBoundFailsThisAndEveryLaterWaitAtOnce) {
  zolk::fixtures::ScopedEnv bound("ORMAK_CATALOGUE_LOCK_WAIT", "1");
  HeldLock held(File());
  std::string err;
  EXPECT_FALSE(Answers(&err));
  EXPECT_NE(std::string(dbErrorMsg()).find("database is locked"), std::string::npos)
      << dbErrorMsg();
  EXPECT_EQ(Occurrences(err, Waiting() + " (1 s at most)\n"), 1u) << err;
  EXPECT_EQ(Occurrences(err, GivingUp()), 1u) << err;
  EXPECT_NE(err.find("the run has waited 1 s for catalogue locks (ORMAK_CATALOGUE_LOCK_WAIT): "
                     "giving up\n"),
            std::string::npos)
      << err;
  // The bound is the run's: the next wait ends at once, and the giving up is said once.
  EXPECT_FALSE(Answers(&err));
  EXPECT_EQ(err, "");
  held.Release();
  EXPECT_TRUE(Answers(&err));
}

// The statement that gave up is marked, with the lock named in the catalogue's text of the
// failure, until the next statement begins; a new bound (a conversion the window starts) waits
// the whole bound again and says its giving up again.
TEST_F(SqliteLockWait, AGivenUpLockMarksItsStatementAndANewBoundWaitsAndSaysItAgain) {
  zolk::fixtures::ScopedEnv bound("ORMAK_CATALOGUE_LOCK_WAIT", "1");
  HeldLock held(File());
  std::string err;
  for (int bounds = 0; bounds < 2; ++bounds) {
    SCOPED_TRACE(bounds == 0 ? "first bound" : "second bound");
    if (bounds > 0) CatalogueLockWaitReset();
    EXPECT_FALSE(CatalogueLockGivenUp());
    EXPECT_FALSE(Answers(&err));
    EXPECT_EQ(Occurrences(err, Waiting() + " (1 s at most)\n"), 1u) << err;
    EXPECT_EQ(Occurrences(err, GivingUp()), 1u) << err;
    EXPECT_TRUE(CatalogueLockGivenUp());
    EXPECT_FALSE(Answers(&err));
    EXPECT_EQ(err, "");
    EXPECT_TRUE(CatalogueLockGivenUp());
    EXPECT_EQ(std::string(db_msgs(DB_LOCK_GIVEN_UP)),
              "ERROR - the lock of the SQLite catalogue " + File() +
                  " is held by another process, and the 1 s a conversion may wait for catalogue "
                  "locks (ORMAK_CATALOGUE_LOCK_WAIT) are spent!");
  }
  held.Release();
  EXPECT_TRUE(Answers(&err));
  EXPECT_FALSE(CatalogueLockGivenUp());
}

// The waits of the MySQL catalogue on the local test server.
class MySqlLockWait : public SqliteLockWait {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(UseCatalogue(Engine::MySQL)); }

  // The lock waits the catalogue's session allows: its two timeouts, as the server has them.
  static std::vector<std::vector<std::string>> SessionTimeouts() {
    return sqltest::Rows("SELECT @@SESSION.lock_wait_timeout, @@SESSION.innodb_lock_wait_timeout");
  }
};

// Another client of the local MySQL catalogue holding the hierarchy table's lock while it lives,
// or until Release.
class HeldTable {
 public:
  HeldTable() {
    std::string problem, value;
    connection_ = ConnectTestServerAdmin(TestServer::Local, &problem);
    EXPECT_NE(connection_, nullptr) << problem;
    EXPECT_TRUE(connection_ && zolk::fixtures::QueryFirstValue(
                                   connection_, "LOCK TABLES hierarchy WRITE", &value, &problem))
        << problem;
  }
  ~HeldTable() { Release(); }
  HeldTable(const HeldTable &) = delete;
  HeldTable &operator=(const HeldTable &) = delete;
  // Lets the table go before this returns: the server drops the lock of a closed connection
  // only some time after it is closed, and a statement that may wait for no lock would fail
  // meanwhile.
  void Release() {
    if (!connection_) return;
    std::string problem, value;
    EXPECT_TRUE(zolk::fixtures::QueryFirstValue(connection_, "UNLOCK TABLES", &value, &problem))
        << problem;
    mysql_close(connection_);
    connection_ = nullptr;
  }

 private:
  MYSQL *connection_ = nullptr;
};

TEST_F(MySqlLockWait, ATableLetGoWithinTheBoundEndsTheWaitAndTheStatementAnswers) {
  zolk::fixtures::ScopedEnv bound("ORMAK_CATALOGUE_LOCK_WAIT", "600");
  EXPECT_EQ(SessionTimeouts(), (std::vector<std::vector<std::string>>{{"600", "600"}}));
  HeldTable held;
  std::string err;
  EXPECT_TRUE(AnswersOnceLetGo(&held, &err)) << dbErrorMsg();
  EXPECT_FALSE(CatalogueLockGivenUp());
}

// A table held past the bound fails the statement that waited, said and marked with the MySQL
// catalogue named; what is left is then nothing, so later statements wait for no lock, until a
// new bound (a conversion the window starts) gives the whole bound back.
TEST_F(MySqlLockWait, ATableHeldBeyondTheBoundFailsItsStatementAndLeavesNoWaitUntilANewBound) {
  zolk::fixtures::ScopedEnv bound("ORMAK_CATALOGUE_LOCK_WAIT", "1");
  const std::vector<std::vector<std::string>> whole = {{"1", "1"}}, none = {{"0", "0"}};
  const std::string lock = "a lock of the MySQL catalogue zolk";
  HeldTable held;
  std::string err;
  for (int bounds = 0; bounds < 2; ++bounds) {
    SCOPED_TRACE(bounds == 0 ? "first bound" : "second bound");
    if (bounds > 0) CatalogueLockWaitReset();
    EXPECT_EQ(SessionTimeouts(), whole);
    EXPECT_FALSE(Answers(&err));
    EXPECT_EQ(err, "Catalogue: waiting for " + lock +
                       ", which another process holds (1 s at most)\nCatalogue: " + lock +
                       " is still held, and the run has waited 1 s for catalogue locks "
                       "(ORMAK_CATALOGUE_LOCK_WAIT): giving up\n");
    EXPECT_NE(std::string(dbErrorMsg()).find("Lock wait timeout exceeded"), std::string::npos)
        << dbErrorMsg();
    EXPECT_TRUE(CatalogueLockGivenUp());
    EXPECT_EQ(std::string(db_msgs(DB_LOCK_GIVEN_UP)),
              "ERROR - " + lock +
                  " is held by another process, and the 1 s a conversion may wait for catalogue "
                  "locks (ORMAK_CATALOGUE_LOCK_WAIT) are spent!");
    EXPECT_FALSE(Answers(&err));
    EXPECT_EQ(err, "");
    EXPECT_TRUE(CatalogueLockGivenUp());
    EXPECT_EQ(SessionTimeouts(), none);
  }
  held.Release();
  EXPECT_TRUE(Answers(&err));
  EXPECT_FALSE(CatalogueLockGivenUp());
}

// The bound setting: whole seconds from 0 to 86400; unset, empty or anything else, 300, and
// anything else has a problem that names the setting, its value and what it takes.
TEST(CatalogueLockWaitSetting, TakesWholeSecondsFromNoneToADay) {
  const struct Case {
    const char *value;  // null: unset
    int bound;
    bool problem;
  } cases[] = {
      {nullptr, 300, false},
      {"", 300, false},
      {"0", 0, false},
      {"007", 7, false},
      {"86400", 86400, false},
      {"86401", 300, true},
      {"1.5", 300, true},
      {" 2 ", 300, true},
      {"-5", 300, true},
      {"0x10", 300, true},
      {"99999999999999999999", 300, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    zolk::fixtures::ScopedEnv setting("ORMAK_CATALOGUE_LOCK_WAIT", c.value);
    EXPECT_EQ(CatalogueLockWaitBound(), c.bound);
    EXPECT_EQ(CatalogueLockWaitSettingProblem(),
              c.problem ? std::string("ORMAK_CATALOGUE_LOCK_WAIT is \"") + c.value +
                              "\": it takes a whole number of seconds from 0 to 86400 (unset: 300)"
                        : "");
  }
}

}  // namespace
