// between_times and compare_times through real SQL on the MariaDB test servers, and the ways the
// MySQL catalogue and its mirror reach those servers.
#include <gtest/gtest.h>
#include <mysql.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tools/fixtures/mariadb_test_server.h"

namespace {

// One connection per test; the test fails at once when the server cannot be reached.
class SqlFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string problem;
    connection_ = ConnectTestServerAdmin(TestServer::Local, &problem);
    ASSERT_NE(connection_, nullptr) << problem;
  }
  void TearDown() override {
    if (connection_) mysql_close(connection_);
  }

  // Runs sql; answers the rows of its result as texts ("NULL" for SQL NULL).
  std::vector<std::vector<std::string>> Query(MYSQL *connection, const std::string &sql) {
    std::vector<std::vector<std::string>> rows;
    if (mysql_query(connection, sql.c_str()) != 0) {
      ADD_FAILURE() << sql << ": " << mysql_error(connection);
      return rows;
    }
    MYSQL_RES *result = mysql_store_result(connection);
    if (result == nullptr) return rows;
    const unsigned int columns = mysql_num_fields(result);
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
      rows.emplace_back();
      for (unsigned int i = 0; i < columns; ++i) rows.back().push_back(row[i] ? row[i] : "NULL");
    }
    mysql_free_result(result);
    return rows;
  }
  std::vector<std::vector<std::string>> Query(const std::string &sql) {
    return Query(connection_, sql);
  }
  // The single value of a one-row, one-column query; "" when there is none.
  std::string Value(const std::string &sql) {
    const auto rows = Query(sql);
    return rows.size() == 1 && rows[0].size() == 1 ? rows[0][0] : "";
  }

  MYSQL *connection_ = nullptr;
};

TEST_F(SqlFunctions, ServerListsBothFunctionsFromTheProjectModule) {
  const auto rows = Query("SELECT name, dl FROM mysql.func ORDER BY name");
  const std::vector<std::vector<std::string>> expected = {
      {"between_times", "zolk_mysql_functions.so"}, {"compare_times", "zolk_mysql_functions.so"}};
  EXPECT_EQ(rows, expected);
}

TEST_F(SqlFunctions, BetweenTimesAnswersTheSpanCases) {
  struct Case {
    const char *what;
    const char *arguments;
    const char *expected;
  };
  const Case cases[] = {
      {"request begins at the entry's end",
       "2004,10,0, 2004,10,3600000, 2004,10,3600000, 2004,10,7200000", "0"},
      {"request ends at the entry's begin",
       "2004,10,0, 2004,10,3600000, 2004,9,82800000, 2004,10,0", "1"},
      {"request begins inside the entry",
       "2004,10,0, 2004,10,3600000, 2004,10,1800000, 2004,10,1200000", "1"},
      {"year end: request begins at the entry's end",
       "2003,365,0, 2004,1,0, 2004,1,0, 2004,1,3600000", "0"},
      {"year end: request ends at the entry's begin",
       "2004,1,0, 2004,1,3600000, 2003,365,82800000, 2004,1,0", "1"},
      {"year end: request begins inside the entry",
       "2003,365,43200000, 2004,1,43200000, 2004,1,0, 2004,1,3600000", "1"},
      {"texts are taken as integers",
       "'2004','10','0', '2004','10','3600000', '2004','10','1800000', '2004','10','0'", "1"},
      {"a NULL argument gives NULL", "2004,10,0, 2004,10,NULL, 2004,10,1800000, 2004,10,0", "NULL"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Value(std::string("SELECT between_times(") + c.arguments + ")"), c.expected)
        << c.what;
}

TEST_F(SqlFunctions, BetweenTimesSelectsCatalogueRowsAcrossTheYearEnd) {
  ASSERT_EQ(Query("CREATE TEMPORARY TABLE entries LIKE zolk.hd_entries").size(), 0u);
  // Day 365 of 2003 and day 1 of 2004, each a whole day.
  Query(
      "INSERT INTO entries (data_key, b_yr, b_day, b_msec, e_yr, e_day, e_msec) VALUES "
      "(7, 2003, 365, 0, 2004, 1, 0), (7, 2004, 1, 0, 2004, 2, 0), (8, 2003, 365, 0, 2004, 1, 0)");
  const std::string select =
      "SELECT b_yr, b_day FROM entries WHERE data_key=7 AND "
      "BETWEEN_TIMES(b_yr, b_day, b_msec, e_yr, e_day, e_msec, ";
  const std::vector<std::vector<std::string>> lastDayOf2003 = {{"2003", "365"}};
  const std::vector<std::vector<std::string>> firstDayOf2004 = {{"2004", "1"}};
  const std::vector<std::vector<std::string>> both = {{"2003", "365"}, {"2004", "1"}};
  EXPECT_EQ(Query(select + "2004, 1, 0, 2004, 1, 3600000) > 0 ORDER BY b_yr"), firstDayOf2004);
  EXPECT_EQ(Query(select + "2003, 365, 82800000, 2004, 1, 0) > 0 ORDER BY b_yr"), both);
  EXPECT_EQ(Query(select + "2003, 365, 0, 2003, 365, 1) > 0 ORDER BY b_yr"), lastDayOf2003);
  EXPECT_EQ(Query(select + "2003, 364, 0, 2003, 364, 1) > 0 ORDER BY b_yr").size(), 0u);
}

TEST_F(SqlFunctions, CompareTimesOrdersByYearThenDayThenMilliseconds) {
  EXPECT_EQ(Value("SELECT compare_times(2004, 10, 5, 2004, 9, 999999)"), "1");
  EXPECT_EQ(Value("SELECT compare_times(2003, 365, 0, 2004, 1, 0)"), "-1");
  EXPECT_EQ(Value("SELECT compare_times(2004, 10, 5, 2004, 10, 5)"), "0");
  EXPECT_EQ(Value("SELECT compare_times(2004, 10, NULL, 2004, 10, 5)"), "NULL");
}

TEST_F(SqlFunctions, WrongArgumentCountsAreRefused) {
  EXPECT_NE(mysql_query(connection_, "SELECT between_times(1, 2, 3)"), 0);
  EXPECT_NE(std::string(mysql_error(connection_)).find("needs 12 integer arguments"),
            std::string::npos)
      << mysql_error(connection_);
  EXPECT_NE(mysql_query(connection_, "SELECT compare_times(1, 2, 3, 4, 5, 6, 7)"), 0);
  EXPECT_NE(std::string(mysql_error(connection_)).find("needs 6 integer arguments"),
            std::string::npos)
      << mysql_error(connection_);
}

// The catalogue's three tables as scripts/mariadb_catalogue.sql makes them (a mirror may have
// added its own table of asked spans beside them).
TEST_F(SqlFunctions, LocalServerHoldsTheCatalogueTables) {
  const auto columns = Query(
      "SELECT table_name, GROUP_CONCAT(column_name ORDER BY ordinal_position) FROM "
      "information_schema.columns WHERE table_schema='zolk' AND table_name IN ('hd_entries', "
      "'hierarchy', 'm_entries') GROUP BY table_name ORDER BY table_name");
  const std::string entryColumns =
      "data_key,b_yr,b_day,b_msec,e_yr,e_day,e_msec,size,archive_label,archive_date";
  const std::vector<std::vector<std::string>> expected = {
      {"hd_entries", entryColumns},
      {"hierarchy", "data_key,project,mission,experiment,instrument,virtual"},
      {"m_entries", entryColumns}};
  EXPECT_EQ(columns, expected);
}

// The MySQL catalogue connects to the local server with the client library's defaults: no host,
// no user (the current system user), no password, default socket. The test command points the
// default socket at the local test server.
TEST_F(SqlFunctions, DefaultConnectionReachesTheLocalServer) {
  TestServerLogin local;
  std::string problem;
  ASSERT_TRUE(ReadTestServerLogin(TestServer::Local, &local, &problem)) << problem;
  const char *defaultSocket = std::getenv("MYSQL_UNIX_PORT");
  ASSERT_NE(defaultSocket, nullptr) << "MYSQL_UNIX_PORT is not set: run scripts/test.sh";
  EXPECT_EQ(std::string(defaultSocket), local.socket);

  MYSQL *connection = mysql_init(nullptr);
  ASSERT_NE(connection, nullptr);
  ASSERT_NE(mysql_real_connect(connection, nullptr, "", nullptr, nullptr, 0, nullptr, 0), nullptr)
      << mysql_error(connection);
  EXPECT_EQ(mysql_select_db(connection, "zolk"), 0) << mysql_error(connection);
  const auto rows = Query(connection, "SELECT @@port, between_times(1,1,0,1,2,0,1,1,5,1,1,6)");
  const std::vector<std::vector<std::string>> expected = {{std::to_string(local.port), "1"}};
  EXPECT_EQ(rows, expected);
  mysql_close(connection);
}

// The mirror connects to the remote catalogue by host name, its login and the default port; the
// test command points the default port at the remote test server, which lets the login read
// "zolk" and run between_times, and nothing more.
TEST_F(SqlFunctions, MirrorLoginReadsTheRemoteServer) {
  TestServerLogin remote;
  std::string problem;
  ASSERT_TRUE(ReadTestServerLogin(TestServer::Remote, &remote, &problem)) << problem;
  const char *defaultPort = std::getenv("MYSQL_TCP_PORT");
  ASSERT_NE(defaultPort, nullptr) << "MYSQL_TCP_PORT is not set: run scripts/test.sh";
  EXPECT_EQ(std::string(defaultPort), std::to_string(remote.port));

  MYSQL *connection = mysql_init(nullptr);
  ASSERT_NE(connection, nullptr);
  ASSERT_NE(mysql_real_connect(connection, remote.host.c_str(), remote.user.c_str(),
                               remote.password.c_str(), "zolk", 0, nullptr, 0),
            nullptr)
      << mysql_error(connection);
  const auto rows = Query(connection,
                          "SELECT @@port, COUNT(*), between_times(1,1,0,1,2,0,1,1,5,1,1,6) "
                          "FROM hd_entries");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], std::to_string(remote.port));
  EXPECT_EQ(rows[0][2], "1");
  EXPECT_NE(mysql_query(connection, "DELETE FROM hd_entries"), 0);
  mysql_close(connection);
}

}  // namespace
