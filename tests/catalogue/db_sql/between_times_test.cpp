// The SQL function between_times through real SQL in both catalogue engines: SQLite's
// registered function and the MySQL server's loadable one answer the same cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/catalogue/db_sql/sql_test_support.h"

namespace {

using sqltest::Engine;
using Rows = std::vector<std::vector<std::string>>;

// Each test runs once per engine. SetUp loads three whole-day entries, and TearDown goes back to
// dBase so the next test starts from that back end.
class BetweenTimes : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    sqltest::Install();
    zolk::fixtures::SqlCatalogue catalogue;
    // Key 7: day 365 of 2003 and day 1 of 2004, each a whole day; key 8 elsewhere.
    for (auto [key, year, day, endYear, endDay] :
         {std::tuple{7u, 2003, 365, 2004, 1}, {7u, 2004, 1, 2004, 2}, {8u, 2003, 365, 2004, 1}}) {
      // Begin and end are both at msec 0, so each entry runs from midnight to the next midnight.
      // Key 8 repeats key 7's 2003 row, so the selects must filter on data_key to get their
      // answers.
      zolk::fixtures::CatalogueEntry entry;
      entry.dataKey = key;
      entry.begin = {year, day, 0};
      entry.end = {endYear, endDay, 0};
      catalogue.entries.push_back(entry);
    }
    // A fatal failure inside Use only returns from Use; wrapping it makes SetUp stop too, and
    // gtest then skips the test body.
    ASSERT_NO_FATAL_FAILURE(sqltest::Use(GetParam(), catalogue));
  }
  void TearDown() override { sqltest::UseDBase(); }

  // Gives "no single value" when the result is not exactly one row of one column; no case expects
  // that text, so such a result always fails with it shown.
  std::string Value(const std::string &arguments) {
    const Rows rows = sqltest::Rows("SELECT between_times(" + arguments + ");");
    return rows.size() == 1 && rows[0].size() == 1 ? rows[0][0] : "no single value";
  }
};

// The arguments are entry begin, entry end, request begin, request end, each as year, day, msec. A
// request from 2004/9 82800000 to 2004/10 0 ends exactly at the entry's begin and gets 1. One
// starting at 2004/10 3600000, the entry's end, gets 0.
TEST_P(BetweenTimes, AnswersTheSpanCases) {
  // Entry 2004/10 00:00 to 01:00 unless a case says otherwise.
  const struct {
    const char *what;
    const char *arguments;
    const char *expected;
  } cases[] = {
      {"request begins at the entry's end: not covered",
       "2004,10,0, 2004,10,3600000, 2004,10,3600000, 2004,10,7200000", "0"},
      {"request ends at the entry's begin: covered",
       "2004,10,0, 2004,10,3600000, 2004,9,82800000, 2004,10,0", "1"},
      {"request ends just before the entry's begin",
       "2004,10,0, 2004,10,3600000, 2004,9,82800000, 2004,9,86399999", "0"},
      {"request begins inside the entry, its end before its begin",
       "2004,10,0, 2004,10,3600000, 2004,10,1800000, 2004,10,1200000", "1"},
      {"request begins with the entry", "2004,10,0, 2004,10,3600000, 2004,10,0, 2004,10,0", "1"},
      {"year end: request begins at the end of day 365 of 2003's entry",
       "2003,365,0, 2004,1,0, 2004,1,0, 2004,1,3600000", "0"},
      {"year end: request from day 365 of 2003 ends at the begin of day 1 of 2004",
       "2004,1,0, 2004,1,3600000, 2003,365,82800000, 2004,1,0", "1"},
      {"year end: entry over the year's end, request inside",
       "2003,365,43200000, 2004,1,43200000, 2004,1,0, 2004,1,3600000", "1"},
      {"texts are taken as integers",
       "'2004','10','0', '2004','10','3600000', '2004','10','1800000', '2004','10','0'", "1"},
      {"a NULL argument gives NULL", "2004,10,0, 2004,10,NULL, 2004,10,1800000, 2004,10,0", "NULL"},
  };
  for (const auto &c : cases) EXPECT_EQ(Value(c.arguments), c.expected) << c.what;
}

// The row's own columns fill the first six arguments and the literal request the last six, so ">
// 0" keeps the rows that serve it. The request 2003/365 82800000 to 2004/1 0 begins inside the
// 2003 row and ends at the 2004 row's begin, so both rows come back. Day 364 touches neither row.
TEST_P(BetweenTimes, SelectsCatalogueRowsAcrossTheYearEnd) {
  const std::string select =
      "SELECT b_yr, b_day FROM hd_entries WHERE data_key=7 AND "
      "BETWEEN_TIMES(b_yr, b_day, b_msec, e_yr, e_day, e_msec, ";
  const Rows lastDayOf2003 = {{"2003", "365"}};
  const Rows firstDayOf2004 = {{"2004", "1"}};
  const Rows both = {{"2003", "365"}, {"2004", "1"}};
  EXPECT_EQ(sqltest::Rows(select + "2004, 1, 0, 2004, 1, 3600000) > 0 ORDER BY b_yr;"),
            firstDayOf2004);
  EXPECT_EQ(sqltest::Rows(select + "2003, 365, 82800000, 2004, 1, 0) > 0 ORDER BY b_yr;"), both);
  EXPECT_EQ(sqltest::Rows(select + "2003, 365, 0, 2003, 365, 1) > 0 ORDER BY b_yr;"),
            lastDayOf2003);
  EXPECT_EQ(sqltest::Rows(select + "2003, 364, 0, 2003, 364, 1) > 0 ORDER BY b_yr;"), Rows());
}

// The name generator adds the engine's name to each test name, so failures show which engine
// answered.
INSTANTIATE_TEST_SUITE_P(Engines, BetweenTimes, ::testing::Values(Engine::SQLite, Engine::MySQL),
                         [](const auto &info) { return sqltest::EngineName(info.param); });

}  // namespace
