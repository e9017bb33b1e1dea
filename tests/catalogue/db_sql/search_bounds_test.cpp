// The searches by time within the bounds a table's key can serve answer as the search of the
// source's every row: over random catalogues with rows that overlap, share their begin, meet at
// a millisecond, cross a year's end, begin on day 366 of a year of 365 days or past a day's
// length, in tables with their key and without (rows shuffled), in both engines.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "catalogue/db/db.h"
#include "catalogue/db/sql.h"
#include "tests/catalogue/db/test_installation.h"
#include "tests/catalogue/db_sql/sql_test_support.h"

namespace {

using sqltest::Engine;
using zolk::fixtures::CatalogueEntry;
using zolk::fixtures::CatalogueTime;

const int ABC = 2, ABD = 3;
const long kMinute = 60000, kDay = 86400000;

// The time a number of minutes after 2003, day 360, 00:00 (2004 has 366 days).
CatalogueTime AtMinute(long minute) {
  long day = 360 + minute / 1440, year = 2003;
  for (long days = 365; day > days; days = year % 4 == 0 ? 366 : 365) day -= days, ++year;
  return {static_cast<int>(year), static_cast<int>(day), (minute % 1440) * kMinute};
}

// The same time as the time numbers order it (a day holds 144,000,000 of them), written
// another way now and then: 2004's day 1 as 2003's day 366, or a day's time as the day before
// with milliseconds past the day's length.
CatalogueTime Respelled(CatalogueTime t, std::mt19937 &random) {
  const int way = std::uniform_int_distribution<int>(0, 5)(random);
  if (way == 0 && t.year == 2004 && t.day == 1) return {2003, 366, t.msec};
  if (way == 1 && t.day > 1) return {t.year, t.day - 1, t.msec + 144000000};
  return t;
}

// About 150 rows of key a few minutes to an hour and a half apart: most last until shortly
// before the next begins or exactly to it, some reach over up to twenty later begins, some
// last no time; with sharedBegins some begin with the row before them.
std::vector<CatalogueEntry> RandomRows(std::mt19937 &random, DataKey key, bool sharedBegins) {
  auto from = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  std::vector<long> begins;
  for (long minute = from(0, 90); begins.size() < 150; minute += from(1, 90))
    begins.push_back(minute);
  std::vector<CatalogueEntry> rows;
  for (size_t i = 0; i < begins.size(); ++i) {
    if (sharedBegins && i > 0 && from(0, 5) == 0) --i;
    const size_t next = std::min(begins.size() - 1, i + 1);
    long end = begins[next] - from(0, 2);
    const int kind = from(0, 9);
    if (kind == 0) end = begins[std::min(begins.size() - 1, i + from(2, 20))] + from(-5, 5);
    if (kind == 1) end = begins[i];
    CatalogueEntry row;
    row.dataKey = key;
    row.begin = Respelled(AtMinute(begins[i]), random);
    row.end = AtMinute(std::max(end, begins[i]));
    rows.push_back(row);
    if (sharedBegins && rows.size() > 1 && rows.size() % 7 == 0) rows.push_back(rows.back());
  }
  return rows;
}

struct Span {
  CatalogueTime begin, end;
};

// Spans from before the first row to after the last: some begin at a row's begin or end, some
// end before they begin, some end where they begin; some written another way (Respelled).
std::vector<Span> RandomSpans(std::mt19937 &random, const std::vector<CatalogueEntry> &rows) {
  auto from = [&random](long low, long high) {
    return std::uniform_int_distribution<long>(low, high)(random);
  };
  std::vector<Span> spans;
  for (int i = 0; i < 120; ++i) {
    const CatalogueEntry &row = rows[static_cast<size_t>(from(0, long(rows.size()) - 1))];
    CatalogueTime begin = AtMinute(from(0, 150 * 95));
    begin.msec += from(0, 59999);
    if (i % 4 == 1) begin = row.begin;
    if (i % 4 == 2) begin = row.end;
    const long length = i % 5 == 0   ? -from(1, 300) * kMinute
                        : i % 5 == 1 ? 0
                                     : from(1, 600) * kMinute;
    CatalogueTime end = begin;
    end.msec += length;
    if (end.msec < 0 || end.msec >= kDay) {
      const long day = end.msec / kDay - (end.msec < 0 ? 1 : 0);
      end.msec -= day * kDay;
      end.day += static_cast<int>(day);
    }
    spans.push_back({Respelled(begin, random), Respelled(end, random)});
  }
  return spans;
}

// The span's six numbers, as between_times takes them.
std::string Times(const Span &s) {
  char text[96];
  std::snprintf(text, sizeof text, "%d, %d, %ld, %d, %d, %ld", s.begin.year, s.begin.day,
                s.begin.msec, s.end.year, s.end.day, s.end.msec);
  return text;
}

// The rows of key in hd_entries that between_times finds for the span, searched within bounds
// (none: every row of the source), with the span's numbers as the statements put them.
std::vector<std::vector<std::string>> Serving(DataKey key, const Span &s,
                                              const std::string &bounds) {
  return sqltest::Rows(
      "SELECT b_yr, b_day, b_msec, e_yr, e_day, e_msec FROM hd_entries WHERE "
      "data_key=" +
      std::to_string(key) + (bounds.empty() ? "" : " AND " + bounds) +
      " AND BETWEEN_TIMES(b_yr, b_day, b_msec, e_yr, e_day, e_msec, " + Times(s) +
      ") > 0 ORDER BY b_yr, b_day, b_msec, e_yr, e_day, e_msec;");
}

// What the file look-up answers for the span: its status and header file.
std::string LookUp(DataKey key, const Span &s) {
  char path[DB_PATH_SIZE] = "", dataPath[DB_PATH_SIZE] = "";
  const int status = dbZOLKGetFile(key, static_cast<short>(s.begin.year),
                                   static_cast<short>(s.begin.day), static_cast<int>(s.begin.msec),
                                   static_cast<short>(s.end.year), static_cast<short>(s.end.day),
                                   static_cast<int>(s.end.msec), _H_, "", path, dataPath);
  return std::to_string(status) + " " + path;
}

// What the look-up answers when the first of the rows serving the span names the file.
std::string FirstServing(DataKey key, const std::vector<std::vector<std::string>> &rows) {
  if (rows.empty()) return std::to_string(DB_NO_DATA) + " ";
  return "1 " + testinst::InsPostPath() + "/" +
         MakeFileName(dbVirtualName(key), std::stoi(rows[0][0]), std::stoi(rows[0][1]),
                      std::stoi(rows[0][2]), 'H');
}

TEST(SqlSearchBounds, LookUpsAndListsAnswerAsTheSearchOfEveryRow) {
  sqltest::Install();
  int checked = 0;
  for (unsigned seed : {1u, 2u, 3u}) {
    for (bool keyed : {true, false}) {
      std::mt19937 random(seed);
      zolk::fixtures::SqlCatalogue catalogue;
      catalogue.hierarchy = sqltest::InstallationHierarchy();
      catalogue.keylessEntries = !keyed;
      for (int virtualNumber : {ABC, ABD}) {
        const std::vector<CatalogueEntry> rows =
            RandomRows(random, testinst::InsKey(virtualNumber), !keyed);
        catalogue.entries.insert(catalogue.entries.end(), rows.begin(), rows.end());
      }
      std::shuffle(catalogue.entries.begin(), catalogue.entries.end(), random);
      const std::vector<Span> spans = RandomSpans(random, catalogue.entries);
      for (Engine engine : {Engine::SQLite, Engine::MySQL}) {
        ASSERT_NO_FATAL_FAILURE(sqltest::Use(engine, catalogue));
        for (const Span &s : spans) {
          const DataKey key = testinst::InsKey(ABC);
          SCOPED_TRACE(sqltest::EngineName(engine) + (keyed ? ", keyed" : ", keyless") + ", seed " +
                       std::to_string(seed) + ", span " + Times(s));
          std::string bounds;
          ASSERT_TRUE(SQL_dbSearchBounds("hd_entries", key, s.begin.year, s.begin.day, s.begin.msec,
                                         s.end.year, s.end.day, s.end.msec, &bounds))
              << dbErrorMsg();
          const std::vector<std::vector<std::string>> all = Serving(key, s, "");
          EXPECT_EQ(Serving(key, s, bounds), all) << bounds;
          EXPECT_EQ(LookUp(key, s), FirstServing(key, all));
          checked += all.empty() ? 0 : 1;
        }
      }
    }
  }
  sqltest::UseDBase();
  // Most spans are served by rows, and many by several.
  EXPECT_GT(checked, 3 * 2 * 2 * 120 / 2);
}

// The bounds hold numbers only, whatever the table holds: a begin that is no number (SQLite keeps
// any value) takes no part in them, and the search then starts at the source's first row, where
// it finds the row that begins first and serves the span: its begin cannot be read.
TEST(SqlSearchBounds, BeginsThatAreNoNumbersAreNotCopiedIntoTheBounds) {
  sqltest::Install();
  zolk::fixtures::SqlCatalogue catalogue;
  catalogue.hierarchy = sqltest::InstallationHierarchy();
  ASSERT_NO_FATAL_FAILURE(sqltest::Use(Engine::SQLite, catalogue));
  const DataKey key = testinst::InsKey(ABC);
  std::string rows =
      "INSERT INTO hd_entries (data_key, b_yr, b_day, b_msec, e_yr, e_day, e_msec) VALUES (" +
      std::to_string(key) + ", 2004, 1, '0); DROP TABLE hierarchy; --', 2004, 70, 0)";
  for (int day = 2; day <= kSqlBeginsSearchedBack + 1; ++day)
    rows += ", (" + std::to_string(key) + ", 2004, " + std::to_string(day) + ", 0, 2004, " +
            std::to_string(day) + ", 1)";
  sqltest::ExecBehind(Engine::SQLite, rows + ";");
  // The text row is the last of the begins searched back from day 65.
  const int day = kSqlBeginsSearchedBack + 1;
  std::string bounds;
  ASSERT_TRUE(SQL_dbSearchBounds("hd_entries", key, 2004, day, 0, 2004, day, 0, &bounds));
  EXPECT_EQ(bounds.find_first_not_of("(b_yrdaymsec,) <=>AND0123456789"), std::string::npos)
      << bounds;
  EXPECT_EQ(LookUp(key, {{2004, day, 0}, {2004, day, 0}}), std::to_string(DB_FIELD_FAILED) + " ");
  EXPECT_EQ(sqltest::Rows("SELECT COUNT(*) FROM hierarchy;").size(), 1u);
  sqltest::UseDBase();
}

}  // namespace
