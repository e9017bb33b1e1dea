// What the SQL catalogue tests share (see sql_test_support.h).
#include "tests/catalogue/db_sql/sql_test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

#include "catalogue/db/db.h"
#include "tests/catalogue/db/test_installation.h"
#include "tools/fixtures/mariadb_test_server.h"

namespace sqltest {

namespace {

// Runs fn with an administrator's connection to the local test server's "zolk".
template <typename Fn>
void WithLocalServer(Fn fn) {
  std::string problem;
  MYSQL *connection = ConnectTestServerAdmin(TestServer::Local, &problem);
  // ASSERT only returns from this helper, so on a failed connection fn is skipped while the
  // calling test goes on after the recorded failure.
  ASSERT_NE(connection, nullptr) << problem;
  fn(connection);
  // Runs after fn even when an assertion inside the lambda fails, since that only returns from the
  // lambda.
  mysql_close(connection);
}

}  // namespace

std::string EngineName(Engine engine) { return engine == Engine::SQLite ? "SQLite" : "MySQL"; }

void Install() {
  testinst::Install();
  // The directory is made before ORMAK_DATA points at it; the 1 replaces any value already in the
  // environment.
  std::filesystem::create_directories(DataDir());
  setenv("ORMAK_DATA", DataDir().c_str(), 1);
}

std::string DataDir() { return testinst::Root() + "/data"; }

std::vector<zolk::fixtures::HierarchyRow> InstallationHierarchy() {
  return {
      {testinst::InsKey(1), "SPACE", "M1", "E1", "INS", "ABB"},
      {testinst::InsKey(2), "SPACE", "M1", "E1", "INS", "ABC"},
      {testinst::InsKey(3), "SPACE", "M1", "E1", "INS", "ABD"},
      {testinst::BareKey(), "SPACE", "M1", "E1", "BARE", "XYZ"},
  };
}

void Use(Engine engine, const zolk::fixtures::SqlCatalogue &catalogue) {
  // Leaving the SQL back end first means the dbSwitchType below opens the engine afresh over the
  // catalogue just written.
  UseDBase();
  if (engine == Engine::SQLite) {
    zolk::fixtures::WriteSqliteCatalogue(zolk::fixtures::SqliteCatalogueFile(DataDir()), catalogue);
  } else {
    WithLocalServer(
        [&](MYSQL *connection) { zolk::fixtures::WriteMySqlCatalogue(connection, catalogue); });
  }
  dbSwitchType(engine == Engine::SQLite ? DB_SQLITE : DB_MYSQL, "zolk");
  ASSERT_EQ(dbIsOpen(), 1) << EngineName(engine) << ": " << dbErrorMsg();
}

void UseDBase() { dbSwitchType(DB_VEXOR, ""); }

void ExecBehind(Engine engine, const std::string &sql) {
  if (engine == Engine::SQLite) {
    sqlite3 *db = nullptr;
    const std::string file = zolk::fixtures::SqliteCatalogueFile(DataDir()).string();
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char *message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << sql << ": " << (message ? message : "");
    // sqlite3_free accepts the null left by a successful exec, so freeing needs no branch.
    sqlite3_free(message);
    sqlite3_close(db);
    return;
  }
  WithLocalServer([&](MYSQL *connection) {
    EXPECT_EQ(mysql_query(connection, sql.c_str()), 0) << sql << ": " << mysql_error(connection);
  });
}

std::vector<std::vector<std::string>> Rows(const std::string &sql) {
  std::vector<std::vector<std::string>> rows;
  DbResult result = dbQueryStore(sql.c_str());
  // On a failed query the failure is recorded and an empty list returned, so a caller comparing
  // rows fails instead of reading a null result.
  if (!result) {
    ADD_FAILURE() << sql << ": " << dbErrorMsg();
    return rows;
  }
  const int columns = dbNumFields(result);
  while (char **row = dbFetchRow(result)) {
    rows.emplace_back();
    // SQL NULL becomes the text "NULL", so a row (8921218, NULL) reads {"8921218", "NULL"}, the
    // same as a stored string 'NULL'.
    for (int i = 0; i < columns; i++) rows.back().push_back(row[i] ? row[i] : "NULL");
  }
  dbFreeResult(result);
  return rows;
}

}  // namespace sqltest
