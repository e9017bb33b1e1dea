// The generic query interface of the SQL back ends (statements, stored and row-by-row
// results, rows, fields, errors) in both engines, and what each engine adds of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "catalogue/db/db.h"
#include "catalogue/db/mysql.h"
#include "catalogue/db/sqlite.h"
#include "tests/catalogue/db_sql/sql_test_support.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

using sqltest::Engine;
using Rows = std::vector<std::vector<std::string>>;

// Three rows with keys 1 to 3 and the virtual names ONE, TWO and THREE; the tests below count on
// these: three rows in all, key 99 matching nothing, and key 4 free for inserts.
zolk::fixtures::SqlCatalogue Catalogue() {
  zolk::fixtures::SqlCatalogue catalogue;
  catalogue.hierarchy = {{1, "P", "M", "E", "I", "ONE"},
                         {2, "P", "M", "E", "I", "TWO"},
                         {3, "P", "M", "E", "I", "THREE"}};
  return catalogue;
}

// Reads every row of a result, "NULL" for a null pointer.
Rows Fetch(DbResult result) {
  // Reads the column count once, before the first row, and stops at the first null row; a null
  // field becomes the text "NULL", so SQL NULL can be told apart from an empty text.
  Rows rows;
  const int columns = dbNumFields(result);
  while (char **row = dbFetchRow(result)) {
    rows.emplace_back();
    for (int i = 0; i < columns; i++) rows.back().push_back(row[i] ? row[i] : "NULL");
  }
  return rows;
}

// Runs each test once per engine on a fresh installation holding Catalogue(); TearDown goes back
// to sqltest::UseDBase's back end so the next test starts from the same place.
class SqlResults : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    sqltest::Install();
    ASSERT_NO_FATAL_FAILURE(sqltest::Use(GetParam(), Catalogue()));
  }
  void TearDown() override { sqltest::UseDBase(); }
};

TEST_P(SqlResults, StoredResultsGiveRowsFieldsAndNames) {
  DbResult result = dbQueryStore("SELECT data_key, virtual FROM hierarchy ORDER BY data_key;");
  ASSERT_NE(result, nullptr) << dbErrorMsg();
  // A stored result knows its row count before any row is fetched.
  EXPECT_EQ(dbNumRows(result), 3);
  EXPECT_EQ(dbNumFields(result), 2);
  EXPECT_STREQ(dbFieldName(result, 0), "data_key");
  EXPECT_STREQ(dbFieldName(result, 1), "virtual");
  // A field index past the last column, or below zero, gives a null name rather than failing.
  EXPECT_EQ(dbFieldName(result, 2), nullptr);
  EXPECT_EQ(dbFieldName(result, -1), nullptr);
  const Rows expected = {{"1", "ONE"}, {"2", "TWO"}, {"3", "THREE"}};
  EXPECT_EQ(Fetch(result), expected);
  // Fetching after the last row stays null.
  EXPECT_EQ(dbFetchRow(result), nullptr);
  dbFreeResult(result);

  // No rows: no columns to read either.
  result = dbQueryStore("SELECT virtual FROM hierarchy WHERE data_key=99;");
  // A query that matches nothing still gives a result; only its rows are empty.
  ASSERT_NE(result, nullptr) << dbErrorMsg();
  EXPECT_EQ(dbNumRows(result), 0);
  EXPECT_EQ(dbFetchRow(result), nullptr);
  dbFreeResult(result);
}

TEST_P(SqlResults, RowByRowResultsGiveTheSameRows) {
  // The row-by-row result must give the same columns, names and rows in the same order as the
  // stored one above.
  DbResult result = dbQuery("SELECT data_key, virtual FROM hierarchy ORDER BY data_key;");
  ASSERT_NE(result, nullptr) << dbErrorMsg();
  EXPECT_EQ(dbNumFields(result), 2);
  EXPECT_STREQ(dbFieldName(result, 1), "virtual");
  const Rows expected = {{"1", "ONE"}, {"2", "TWO"}, {"3", "THREE"}};
  EXPECT_EQ(Fetch(result), expected);
  dbFreeResult(result);
}

TEST_P(SqlResults, StatementsAndTheirFailures) {
  // dbQueryExec answers 1 on success and 0 on failure; dbBadQuery tells the same, and dbErrorMsg
  // carries the engine's text, which names the missing table.
  EXPECT_EQ(dbQueryExec("INSERT INTO hierarchy VALUES (4, 'P', 'M', 'E', 'I', 'FOUR');"), 1);
  EXPECT_EQ(dbBadQuery(), 0);
  EXPECT_EQ(sqltest::Rows("SELECT virtual FROM hierarchy WHERE data_key=4;"), Rows({{"FOUR"}}));

  EXPECT_EQ(dbQueryExec("INSERT INTO no_such_table VALUES (1);"), 0);
  EXPECT_NE(dbBadQuery(), 0);
  EXPECT_NE(std::string(dbErrorMsg()).find("no_such_table"), std::string::npos) << dbErrorMsg();

  // A syntax error fails the stored query and leaves an error message behind.
  EXPECT_EQ(dbQueryStore("SELEC 1;"), nullptr);
  EXPECT_NE(dbBadQuery(), 0);
  EXPECT_NE(std::string(dbErrorMsg()), "");
  // Standard output is captured around dbQuery alone, so the comparison sees only what that call
  // printed.
  testing::internal::CaptureStdout();
  EXPECT_EQ(dbQuery("SELEC 1;"), nullptr);
  const std::string printed = testing::internal::GetCapturedStdout();
  // MySQL's row-by-row query also prints its failure.
  EXPECT_EQ(printed,
            GetParam() == Engine::MySQL ? "dbQuery: " + std::string(dbErrorMsg()) + "\n" : "");
}

TEST_P(SqlResults, BoundValuesGoInWholeAndNeverAsSql) {
  // The value holds a quote, a backslash, double quotes, a semicolon and a comment marker; it must
  // be stored as it stands, and the row count of 4 shows no DROP ran.
  const std::string quoted = "O'Neil \\ \"x\"; DROP TABLE hierarchy; --";
  const std::string long_name(200, 'n');
  // The null pointer is bound as SQL NULL (read back as "NULL"), and the 200-character name is
  // stored in full.
  const char *const values[] = {"4", quoted.c_str(), nullptr, long_name.c_str()};
  EXPECT_EQ(dbQueryExecBound("INSERT INTO hierarchy (data_key, project, mission, virtual) "
                             "VALUES (?, ?, ?, ?);",
                             values, 4),
            1)
      << dbErrorMsg();
  EXPECT_EQ(dbBadQuery(), 0);
  EXPECT_EQ(sqltest::Rows("SELECT project, mission, virtual FROM hierarchy WHERE data_key=4;"),
            Rows({{quoted, "NULL", long_name}}));
  EXPECT_EQ(sqltest::Rows("SELECT COUNT(*) FROM hierarchy;"), Rows({{"4"}}));

  // A value too many or too few, a statement that fails, a failed engine statement.
  EXPECT_EQ(dbQueryExecBound("DELETE FROM hierarchy WHERE data_key=?;", values, 2), 0);
  EXPECT_NE(std::string(dbErrorMsg()), "");
  EXPECT_EQ(dbQueryExecBound("INSERT INTO no_such_table VALUES (?);", values, 1), 0);
  EXPECT_NE(std::string(dbErrorMsg()).find("no_such_table"), std::string::npos) << dbErrorMsg();
  // values[0] is "4", which the insert above already used, so the engine rejects the key; the
  // count stays 4 after all three failures.
  EXPECT_EQ(dbQueryExecBound("INSERT INTO hierarchy (data_key) VALUES (?);", values, 1), 0);
  // The engine's own words for the key already there.
  EXPECT_EQ(std::string(dbErrorMsg()).find("no_such_table"), std::string::npos) << dbErrorMsg();
  EXPECT_NE(std::string(dbErrorMsg()), "");
  EXPECT_EQ(sqltest::Rows("SELECT COUNT(*) FROM hierarchy;"), Rows({{"4"}}));

  sqltest::UseDBase();
  // The dbase back end selected by UseDBase does not run bound statements: the same call fails
  // there.
  EXPECT_EQ(dbQueryExecBound("DELETE FROM hierarchy WHERE data_key=?;", values, 1), 0);
}

// Each instance is named after its engine through sqltest::EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, SqlResults, ::testing::Values(Engine::SQLite, Engine::MySQL),
                         [](const auto &info) { return sqltest::EngineName(info.param); });

// --- SQLite ------------------------------------------------------------------------------

class SqliteResults : public ::testing::Test {
 protected:
  void SetUp() override {
    sqltest::Install();
    ASSERT_NO_FATAL_FAILURE(sqltest::Use(Engine::SQLite, Catalogue()));
  }
  void TearDown() override { sqltest::UseDBase(); }
};

// Counting the rows of a prepared statement reads the rest of it and then resets it: 3 before any
// fetch, then after fetching ONE and TWO only THREE is left, giving 1, and the next fetch is ONE
// again.
TEST_F(SqliteResults, CountingAPreparedStatementResetsIt) {
  DbResult result = dbQuery("SELECT virtual FROM hierarchy ORDER BY data_key;");
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(dbNumRows(result), 3);
  char **row = dbFetchRow(result);
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row[0], "ONE");
  ASSERT_NE(dbFetchRow(result), nullptr);
  // The rest counted, and then back to the first row.
  EXPECT_EQ(dbNumRows(result), 1);
  row = dbFetchRow(result);
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row[0], "ONE");
  dbFreeResult(result);
}

// Prepared rows give an empty text for NULL and numbers as text; stored rows, checked below, give
// a null pointer instead.
TEST_F(SqliteResults, NullColumnsOfPreparedRowsAreEmptyTexts) {
  DbResult result = dbQuery("SELECT NULL, 'x', 42;");
  ASSERT_NE(result, nullptr);
  char **row = dbFetchRow(result);
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row[0], "");
  EXPECT_STREQ(row[1], "x");
  EXPECT_STREQ(row[2], "42");
  EXPECT_EQ(dbFetchRow(result), nullptr);
  dbFreeResult(result);
  // Stored rows keep SQL NULL as a null pointer, as MySQL's do.
  EXPECT_EQ(sqltest::Rows("SELECT NULL, 'x';"), Rows({{"NULL", "x"}}));
}

// Each prepared statement keeps its own position: the ascending one starts at ONE while the
// descending one starts at THREE.
TEST_F(SqliteResults, TwoPreparedStatementsAreReadSideBySide) {
  DbResult first = dbQuery("SELECT virtual FROM hierarchy ORDER BY data_key;");
  DbResult second = dbQuery("SELECT virtual FROM hierarchy ORDER BY data_key DESC;");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  char **a = dbFetchRow(first);
  char **b = dbFetchRow(second);
  ASSERT_TRUE(a && b);
  EXPECT_STREQ(a[0], "ONE");
  EXPECT_STREQ(b[0], "THREE");
  dbFreeResult(first);
  dbFreeResult(second);
}

// A freed handle and a pointer to an int are both unknown handles: every accessor gives null or 0,
// and freeing one again has no visible effect.
TEST_F(SqliteResults, FreedOrForeignHandlesAreUnknown) {
  DbResult result = dbQueryStore("SELECT 1;");
  ASSERT_NE(result, nullptr);
  dbFreeResult(result);
  int notAHandle = 0;
  for (DbResult handle : {result, static_cast<DbResult>(&notAHandle)}) {
    EXPECT_EQ(dbFetchRow(handle), nullptr);
    EXPECT_EQ(dbNumRows(handle), 0);
    EXPECT_EQ(dbNumFields(handle), 0);
    EXPECT_EQ(dbFieldName(handle, 0), nullptr);
    dbFreeResult(handle);
  }
  // Closing frees what was not freed: its handles become unknown too.
  DbResult open = dbQuery("SELECT 1;");
  ASSERT_NE(open, nullptr);
  dbClose();
  EXPECT_EQ(dbIsOpen(), 0);
  EXPECT_EQ(dbFetchRow(open), nullptr);
  dbFreeResult(open);
}

TEST_F(SqliteResults, PackCreateAndFlags) {
  // On SQLite dbPack succeeds, and the default catalogue is writable and named zolk.
  EXPECT_EQ(dbPack(), 1);
  EXPECT_EQ(dbIsReadOnly(), 0);
  EXPECT_EQ(dbIsDefault(), 1);
  EXPECT_STREQ(dbGetName(), "zolk");

  zolk::fixtures::ScratchDir dir;
  const std::string file = (dir / "made.db3").string();
  // dbCreate makes the file and switches the back end to it, so the name becomes the full path.
  ASSERT_EQ(dbCreate(file.c_str()), 1) << dbErrorMsg();
  EXPECT_STREQ(dbGetName(), file.c_str());
  EXPECT_EQ(access(file.c_str(), F_OK), 0);
  // The new database has between_times too.
  EXPECT_EQ(sqltest::Rows("SELECT between_times(2004,1,0, 2004,2,0, 2004,1,5, 2004,1,6);"),
            Rows({{"1"}}));

  // Creating in a directory that does not exist fails with sqlite3_open's message and leaves no
  // database open.
  EXPECT_EQ(SQLite_dbCreate((dir / "no" / "such" / "dir.db3").c_str()), 0);
  EXPECT_EQ(std::string(dbErrorMsg()).rfind("ERROR: Can not open database - sqlite3_open - ", 0),
            0u)
      << dbErrorMsg();
  EXPECT_EQ(dbIsOpen(), 0);

  // Connecting is for servers: refused, and the database is no longer the default one.
  EXPECT_EXIT(
      {
        const int connected = dbConnect("host", "user", "password", "zolk", 1);
        std::exit(connected == 0 && dbIsDefault() == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(SqliteResults, AFileThatIsNotWritableIsReadOnly) {
  // The superuser can write a 0444 file, so the read-only check would not hold for it.
  if (geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
  const std::string file = sqltest::DataDir() + "/zolk.db3";
  sqltest::UseDBase();
  // The catalogue is closed first so it can be reopened with the file no longer writable; the
  // permission is restored only after closing again.
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  dbSwitchType(DB_SQLITE, "zolk");
  EXPECT_EQ(dbIsOpen(), 1);
  EXPECT_EQ(dbIsReadOnly(), 1);
  EXPECT_EQ(dbQueryExec("DELETE FROM hierarchy;"), 0);
  sqltest::UseDBase();
  chmod(file.c_str(), 0644);
}

// --- MySQL -------------------------------------------------------------------------------

class MySqlResults : public ::testing::Test {
 protected:
  void SetUp() override {
    sqltest::Install();
    ASSERT_NO_FATAL_FAILURE(sqltest::Use(Engine::MySQL, Catalogue()));
  }
  void TearDown() override { sqltest::UseDBase(); }
};

// MySQL gives SQL NULL as a null pointer in both stored and row-by-row results.
TEST_F(MySqlResults, NullColumnsAreNullPointers) {
  EXPECT_EQ(sqltest::Rows("SELECT NULL, 'x';"), Rows({{"NULL", "x"}}));
  DbResult result = dbQuery("SELECT NULL, 'x';");
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(Fetch(result), Rows({{"NULL", "x"}}));
  dbFreeResult(result);
}

TEST_F(MySqlResults, AStatementThatChangesNothingIsReported) {
  // An UPDATE that matches no row still returns 1 from dbQueryExec, but dbBadQuery is 1 and the
  // message says nothing changed.
  EXPECT_EQ(dbQueryExec("UPDATE hierarchy SET virtual='X' WHERE data_key=99;"), 1);
  EXPECT_EQ(dbBadQuery(), 1);
  EXPECT_STREQ(dbErrorMsg(), "No rows affected by query!");
}

TEST_F(MySqlResults, TheServerOffersTheCatalogueFunctions) {
  EXPECT_EQ(MySQL_dbCheckFunctions(), 1);
  EXPECT_EQ(dbIsReadOnly(), 0);
  // MySQL has no pack operation, so dbPack answers 0.
  EXPECT_EQ(dbPack(), 0);  // no such operation for MySQL
  EXPECT_STREQ(dbGetName(), "zolk");
}

TEST_F(MySqlResults, CreateQuotesTheDatabaseName) {
  const char *name = "zolk`made";
  // The backtick is doubled inside the quoted name; any database left by an earlier run is dropped
  // so that the creation can succeed.
  sqltest::ExecBehind(Engine::MySQL, "DROP DATABASE IF EXISTS `zolk``made`;");
  EXPECT_EQ(dbCreate(name), 1) << dbErrorMsg();
  EXPECT_EQ(sqltest::Rows("SHOW DATABASES LIKE 'zolk`made';"), Rows({{"zolk`made"}}));
  // It exists now: a second creation fails.
  EXPECT_EQ(MySQL_dbCreate(name), 0);
  sqltest::ExecBehind(Engine::MySQL, "DROP DATABASE `zolk``made`;");
}

TEST_F(MySqlResults, ExplicitConnectionsAreNotTheDefault) {
  EXPECT_EQ(dbIsDefault(), 1);
  // The child starts afresh, so that it does not share the connection's socket.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // Connected already: only the flag changes.
        int status = dbConnect("localhost", nullptr, nullptr, "zolk", 0) == 1 ? 0 : 1;
        status |= dbIsDefault() == 0 ? 0 : 2;
        // A connection of its own, through the default socket.
        dbClose();
        status |= dbConnect("localhost", nullptr, nullptr, "zolk", 0) == 1 ? 0 : 4;
        DbResult result = dbQueryStore("SELECT COUNT(*) FROM hierarchy;");
        char **row = result ? dbFetchRow(result) : nullptr;
        status |= row && std::string(row[0]) == "3" ? 0 : 8;
        std::exit(status);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
