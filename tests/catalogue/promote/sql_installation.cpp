// The promotion tests' installation over an SQL catalogue (see sql_installation.h).
#include "tests/catalogue/promote/sql_installation.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

#include "catalogue/db/db.h"
#include "tests/catalogue/promote/installation.h"
#include "tools/fixtures/mariadb_test_server.h"

namespace promotetest {

namespace {

// Recomputed from Root() on each call, so every helper below names the same data directory.
std::string DataDir() { return Root() + "/data"; }

// Runs fn with an administrator's connection to server's "zolk".
template <typename Fn>
void WithServer(TestServer server, Fn fn) {
  // A failed connection fails the test fatally; the ASSERT returns from WithServer only, so fn
  // never runs and nothing is closed.
  std::string problem;
  MYSQL *connection = ConnectTestServerAdmin(server, &problem);
  ASSERT_NE(connection, nullptr) << problem;
  // The connection is closed after fn returns, even when a fatal assertion inside fn returned
  // early from it.
  fn(connection);
  mysql_close(connection);
}

void Exec(TestServer server, const std::string &sql) {
  WithServer(server, [&](MYSQL *connection) {
    // A failed statement is a non-fatal failure reporting the SQL and the server's error, so the
    // test goes on.
    EXPECT_EQ(0, mysql_query(connection, sql.c_str())) << sql << ": " << mysql_error(connection);
  });
}

}  // namespace

zolk::fixtures::HierarchyRow SourceRow(const char *instrument, const char *virtualInstrument,
                                       uint32_t key, const char *project) {
  // A key of 0 picks the key the configuration gives instrument/virtualInstrument.
  return {key ? key : Key(instrument, virtualInstrument),
          project,
          "M1",
          "E1",
          instrument,
          virtualInstrument};
}

zolk::fixtures::CatalogueEntry SqlRow(DataKey key, int beginYear, int beginDay, long beginMsec,
                                      int endYear, int endDay, long endMsec, bool description) {
  zolk::fixtures::CatalogueEntry row =
      Row("", beginYear, beginDay, beginMsec, endYear, endDay, endMsec, description);
  // Row builds the entry with an empty name; only its data key is set here.
  row.dataKey = key;
  return row;
}

void UseLocal(Engine engine, const zolk::fixtures::SqlCatalogue &catalogue) {
  // The back end is switched to dBase before the catalogue is rewritten and the SQL engine
  // reopened.
  UseDBase();
  std::filesystem::create_directories(DataDir());
  // Both variables are overwritten and are inherited by processes the test starts.
  setenv("ORMAK_DATA", DataDir().c_str(), 1);
  setenv("ORMAK_DB_TYPE", EngineName(engine).c_str(), 1);
  if (engine == Engine::SQLite)
    zolk::fixtures::WriteSqliteCatalogue(zolk::fixtures::SqliteCatalogueFile(DataDir()), catalogue);
  else
    WithServer(TestServer::Local, [&](MYSQL *connection) {
      zolk::fixtures::WriteMySqlCatalogue(connection, catalogue);
    });
  dbSwitchType(engine == Engine::SQLite ? DB_SQLITE : DB_MYSQL, "zolk");
  ASSERT_EQ(1, dbIsOpen()) << EngineName(engine) << ": " << dbErrorMsg();
}

void UseDBase() {
  // Unset so that started processes no longer select an SQL engine.
  unsetenv("ORMAK_DB_TYPE");
  dbSwitchType(DB_VEXOR, "");
}

void ExecLocal(Engine engine, const std::string &sql) {
  if (engine == Engine::MySQL) {
    Exec(TestServer::Local, sql);
    return;
  }
  // The SQLite file is opened with its own handle, apart from the back end's connection.
  sqlite3 *db = nullptr;
  std::string file = zolk::fixtures::SqliteCatalogueFile(DataDir()).string();
  ASSERT_EQ(SQLITE_OK, sqlite3_open(file.c_str(), &db));
  char *message = nullptr;
  // sqlite3_exec runs every statement of sql in turn; message is allocated by SQLite and released
  // with sqlite3_free.
  EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message))
      << sql << ": " << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

void UseRemoteLogin() {
  TestServerLogin login;
  std::string problem;
  // When the login cannot be read the test fails fatally, before either variable is set.
  ASSERT_TRUE(ReadTestServerLogin(TestServer::Remote, &login, &problem)) << problem;
  setenv("ORMAK_MIRROR_USER", login.user.c_str(), 1);
  setenv("ORMAK_MIRROR_PASSWORD", login.password.c_str(), 1);
}

void WriteRemote(const zolk::fixtures::SqlCatalogue &catalogue) {
  WithServer(TestServer::Remote, [&](MYSQL *connection) {
    zolk::fixtures::WriteMySqlCatalogue(connection, catalogue);
  });
}

void ExecRemote(const std::string &sql) { Exec(TestServer::Remote, sql); }

}  // namespace promotetest
