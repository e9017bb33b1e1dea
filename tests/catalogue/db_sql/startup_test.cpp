// Start-up of the SQL catalogues in child processes, as the program starts: what an SQLite
// file, a MySQL server or a MySQL client library that cannot be used prints, and the exit
// status -1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/catalogue/db_sql/child_process.h"
#include "tools/fixtures/config_writer.h"
#include "tools/fixtures/mariadb_test_server.h"
#include "tools/fixtures/scratch_dir.h"
#include "tools/fixtures/sql_catalogue_writer.h"

namespace {

using sqltest::ChildOutcome;
using sqltest::EnvChange;
using zolk::fixtures::ScratchDir;

const char kSqliteHelp[] =
    "\n"
    "Check to make sure ORMAK_DATA is set correctly and that the file (zolk.db3) is readable!\n"
    "An SQLite catalogue is made with the installation's catalogue tools, or with the sqlite3 "
    "shell and the tables hierarchy, hd_entries and m_entries.\n";

class Startup : public ::testing::Test {
 protected:
  // An installation whose ormak.cfg holds entries (ORMAK_DB_TYPE, ORMAK_DATA ...).
  void Install(const std::vector<zolk::fixtures::OrmakEntry> &ormakCfg) {
    zolk::fixtures::Installation installation;
    installation.ormakCfg = ormakCfg;
    installation.projects = {zolk::fixtures::Chain({"P", "M", "E", "I", "V"})};
    zolk::fixtures::WriteInstallation(home_.path(), installation);
  }

  // Runs the start-up (program) with ORMAK_HOME at the installation; the catalogue settings
  // come from its ormak.cfg unless changes set them.
  ChildOutcome Start(std::vector<EnvChange> changes = {}, const char *program = CATALOGUE_START) {
    changes.insert(changes.begin(), {{"ORMAK_HOME", home_.path().string()},
                                     {"ORMAK_CONFIG", std::nullopt},
                                     {"ORMAK_DB_TYPE", std::nullopt},
                                     {"ORMAK_DATA", std::nullopt},
                                     {"ORMAK_MYSQL_USER", std::nullopt},
                                     {"ORMAK_MYSQL_PASSWORD", std::nullopt}});
    return sqltest::RunChild({program}, changes);
  }

  std::string Socket(TestServer server) {
    TestServerLogin login;
    std::string problem;
    EXPECT_TRUE(ReadTestServerLogin(server, &login, &problem)) << problem;
    return login.socket;
  }

  ScratchDir home_;
  ScratchDir data_;
};

TEST_F(Startup, SqliteFileThatIsMissing) {
  Install({{"ORMAK_DB_TYPE", "SQLite"}, {"ORMAK_DATA", data_.path().string()}});
  const ChildOutcome outcome = Start();
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(outcome.out, "SQLite_dbInitialize: ERROR: Cannot find database file! - " +
                             data_.path().string() + "/zolk.db3: No such file or directory!\n" +
                             kSqliteHelp);
}

TEST_F(Startup, SqliteWithoutOrmakData) {
  Install({{"ORMAK_DB_TYPE", "sqlite"}});
  const ChildOutcome outcome = Start();
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(outcome.out, std::string("SQLite_dbInitialize: ERROR: Cannot find database file! "
                                     "- ORMAK_DATA is not set!\n") +
                             kSqliteHelp);
}

TEST_F(Startup, SqliteFileThatIsThere) {
  Install({{"ORMAK_DB_TYPE", "SQLite"}, {"ORMAK_DATA", data_.path().string()}});
  zolk::fixtures::WriteSqliteCatalogue(zolk::fixtures::SqliteCatalogueFile(data_.path()), {});
  const ChildOutcome outcome = Start();
  EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  EXPECT_EQ(outcome.out, "opened SQLite\n");
}

TEST_F(Startup, MySqlServerThatIsDown) {
  Install({{"ORMAK_DB_TYPE", "MySQL"}});
  const std::string socket = (data_ / "no-server.sock").string();
  const ChildOutcome outcome = Start({{"MYSQL_UNIX_PORT", socket}});
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.status, 255);
  // The client library's own text, naming the socket it tried.
  EXPECT_EQ(outcome.out.rfind("dbInitialize: ", 0), 0u) << outcome.out;
  EXPECT_NE(outcome.out.find(socket), std::string::npos) << outcome.out;
  EXPECT_EQ(outcome.out.find('\n'), outcome.out.size() - 1) << outcome.out;
}

TEST_F(Startup, MySqlServerLackingTheFunctions) {
  Install({{"ORMAK_DB_TYPE", "MySQL"}});
  const ChildOutcome outcome = Start({{"MYSQL_UNIX_PORT", Socket(TestServer::Partial)}});
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(outcome.out,
            "dbInitialize: Database is not configured with ZOLK/ORMAK "
            "functions!\n\n");
}

TEST_F(Startup, MySqlServerWithTheFunctions) {
  Install({{"ORMAK_DB_TYPE", "MySQL"}});
  const ChildOutcome outcome = Start({{"MYSQL_UNIX_PORT", Socket(TestServer::Local)}});
  EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  EXPECT_EQ(outcome.out, "opened MySQL\n");
}

// The login is a setting; a refused one fails start-up, and its password is never shown.
TEST_F(Startup, MySqlLoginFromTheSettings) {
  Install({{"ORMAK_DB_TYPE", "MySQL"},
           {"ORMAK_MYSQL_USER", "zolk_nobody"},
           {"ORMAK_MYSQL_PASSWORD", "pw-never-shown"}});
  const ChildOutcome outcome = Start({{"MYSQL_UNIX_PORT", Socket(TestServer::Local)}});
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(outcome.out.rfind("dbInitialize: ", 0), 0u) << outcome.out;
  EXPECT_NE(outcome.out.find("zolk_nobody"), std::string::npos) << outcome.out;
  EXPECT_EQ(outcome.out.find("pw-never-shown"), std::string::npos) << outcome.out;
  EXPECT_EQ(outcome.err.find("pw-never-shown"), std::string::npos) << outcome.err;
}

// The start-up built to load the MySQL client library from CLIENT_STAND_IN, where each case
// puts a file (or none): a library that cannot be loaded ends a start-up over the MySQL
// catalogue as a server that does not answer does, with the dynamic loader's reason, and no
// other start-up.
TEST_F(Startup, MySqlClientLibraryThatCannotBeLoaded) {
  namespace fs = std::filesystem;
  const fs::path standIn = CLIENT_STAND_IN;
  const std::string problem = "dbInitialize: cannot load the MySQL client library " +
                              standIn.string() + ": " + standIn.string() + ": ";
  const struct Case {
    const char *what;
    const char *file;  // copied to the stand-in's place; null: none, "": a text file
    const char *reason;
  } cases[] = {
      {"missing", nullptr, "cannot open shared object file: No such file or directory"},
      {"not a shared object", "", "file too short"},
      {"without the client's functions", NOT_A_CLIENT_LIBRARY,
       "undefined symbol: mysql_affected_rows"},
  };
  for (const Case &c : cases) {
    fs::remove_all(standIn.parent_path());
    fs::create_directories(standIn.parent_path());
    if (c.file && *c.file)
      fs::copy_file(c.file, standIn);
    else if (c.file)
      std::ofstream(standIn) << "not a library\n";

    Install({{"ORMAK_DB_TYPE", "MySQL"}});
    ChildOutcome outcome =
        Start({{"MYSQL_UNIX_PORT", Socket(TestServer::Local)}}, CATALOGUE_START_STAND_IN_CLIENT);
    EXPECT_TRUE(outcome.exited) << c.what;
    EXPECT_EQ(outcome.status, 255) << c.what;
    EXPECT_EQ(outcome.out, problem + c.reason + "\n") << c.what;

    Install({});
    outcome = Start({}, CATALOGUE_START_STAND_IN_CLIENT);
    EXPECT_EQ(outcome.status, 0) << c.what << "\n" << outcome.out << outcome.err;
    EXPECT_EQ(outcome.out, "opened dBase\n") << c.what;
  }

  // The client library itself in that place serves as it does where the build found it.
  fs::copy_file(MYSQL_CLIENT_LIBRARY, standIn, fs::copy_options::overwrite_existing);
  Install({{"ORMAK_DB_TYPE", "MySQL"}});
  const ChildOutcome outcome =
      Start({{"MYSQL_UNIX_PORT", Socket(TestServer::Local)}}, CATALOGUE_START_STAND_IN_CLIENT);
  EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  EXPECT_EQ(outcome.out, "opened MySQL\n");
}

}  // namespace
