// The searches by time within the bounds a table's key can serve answer as the search of the
// source's every row: over random catalogues with rows that overlap, share their begin, meet at
// a millisecond, cross a year's end, begin on day 366 of a year of 365 days or past a day's
// length, on day 0 or below, at negative milliseconds, in tables with their key and without
// (rows shuffled), with time columns of integers, text, no type or floating point, in both
// engines. The key serves only when it is a whole index of the four begin columns, and only
// while every begin its day-by-day walk meets is one it orders as its time; a span's begin is
// placed where the key orders its time; a new conversion learns the begins afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "catalogue/db/db.h"
#include "catalogue/db/mysql_functions/time_order.h"
#include "catalogue/db/sql.h"
#include "tests/catalogue/db/test_installation.h"
#include "tests/catalogue/db_sql/sql_test_support.h"

namespace {

using sqltest::Engine;
using zolk::fixtures::CatalogueEntry;
using zolk::fixtures::CatalogueTime;
using TimeColumns = zolk::fixtures::SqlCatalogue::TimeColumns;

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

// The same time spelt in a way the key orders elsewhere, now and then: a year's last day as the
// next year's day 0, a day as a day below 1 of the next year, milliseconds as negative ones of
// the next day or as past two days' numbers of the day before last.
CatalogueTime RespelledOddly(CatalogueTime t, std::mt19937 &random) {
  const int days = t.year % 4 == 0 ? 366 : 365;
  switch (std::uniform_int_distribution<int>(0, 7)(random)) {
    case 0:
      return t.day == days ? CatalogueTime{t.year + 1, 0, t.msec} : t;
    case 1:
      return {t.year + 1, t.day - days, t.msec};
    case 2:
      return {t.year, t.day + 1, t.msec - 144000000};
    case 3:
      return t.day > 2 ? CatalogueTime{t.year, t.day - 2, t.msec + 288000000} : t;
    default:
      return t;
  }
}

// About 150 rows of key a few minutes to an hour and a half apart: most last until shortly
// before the next begins or exactly to it, some reach over up to twenty later begins, some
// last no time; with sharedBegins some begin with the row before them; with oddBegins their
// begins are written now and then in the ways the key orders apart from their time (Respelled,
// RespelledOddly).
std::vector<CatalogueEntry> RandomRows(std::mt19937 &random, DataKey key, bool sharedBegins,
                                       bool oddBegins) {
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
    row.begin = AtMinute(begins[i]);
    if (oddBegins) row.begin = RespelledOddly(Respelled(row.begin, random), random);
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

// What the look-up answers when the earliest of the rows serving the span names the file: the
// least time number of a begin, begins of equal numbers by year, day and milliseconds.
std::string FirstServing(DataKey key, const std::vector<std::vector<std::string>> &rows) {
  if (rows.empty()) return std::to_string(DB_NO_DATA) + " ";
  std::vector<std::array<long long, 4>> begins;
  for (const std::vector<std::string> &row : rows) {
    const long long year = std::stoll(row[0]), day = std::stoll(row[1]), msec = std::stoll(row[2]);
    begins.push_back(
        {static_cast<long long>(catalogue_time_number(year, day, msec)), year, day, msec});
  }
  const std::array<long long, 4> &first = *std::min_element(begins.begin(), begins.end());
  return "1 " + testinst::InsPostPath() + "/" +
         MakeFileName(dbVirtualName(key), static_cast<int>(first[1]), static_cast<int>(first[2]),
                      static_cast<int>(first[3]), 'H');
}

// The search bounds of key for the span, and what the search finds within them and without any,
// and what the look-up answers: checked against each other, and the bounds against whether the
// key serves (the rows found without bounds given back).
std::vector<std::vector<std::string>> ExpectBoundsHideNothing(DataKey key, const Span &s,
                                                              bool keyServes) {
  std::string bounds;
  EXPECT_TRUE(SQL_dbSearchBounds("hd_entries", key, s.begin.year, s.begin.day, s.begin.msec,
                                 s.end.year, s.end.day, s.end.msec, &bounds))
      << dbErrorMsg();
  EXPECT_EQ(bounds != "1=1", keyServes) << bounds;
  const std::vector<std::vector<std::string>> all = Serving(key, s, "");
  EXPECT_EQ(Serving(key, s, bounds), all) << bounds;
  EXPECT_EQ(LookUp(key, s), FirstServing(key, all));
  return all;
}

// A catalogue table's shape: its key, and the type of its time columns.
struct Shape {
  bool keyed;
  TimeColumns times;
};

std::string ShapeName(const Shape &shape) {
  static const char *const kTimes[] = {"integer", "untyped", "text", "real"};
  return std::string(shape.keyed ? "keyed " : "keyless ") + kTimes[int(shape.times)];
}

TEST(SqlSearchBounds, LookUpsAndListsAnswerAsTheSearchOfEveryRow) {
  sqltest::Install();
  int checked = 0;
  // Each seed has a table of other time columns (MySQL has no untyped columns: text there).
  const TimeColumns other[] = {TimeColumns::Text, TimeColumns::Untyped, TimeColumns::Real};
  for (unsigned seed : {1u, 2u, 3u}) {
    for (const Shape &shape : {Shape{true, TimeColumns::Integer},
                               Shape{false, TimeColumns::Integer}, Shape{true, other[seed - 1]}}) {
      for (bool oddBegins : {false, true}) {
        std::mt19937 random(seed);
        zolk::fixtures::SqlCatalogue catalogue;
        catalogue.hierarchy = sqltest::InstallationHierarchy();
        catalogue.keylessEntries = !shape.keyed;
        catalogue.entryTimes = shape.times;
        for (int virtualNumber : {ABC, ABD}) {
          const std::vector<CatalogueEntry> rows =
              RandomRows(random, testinst::InsKey(virtualNumber), !shape.keyed, oddBegins);
          catalogue.entries.insert(catalogue.entries.end(), rows.begin(), rows.end());
        }
        std::shuffle(catalogue.entries.begin(), catalogue.entries.end(), random);
        const std::vector<Span> spans = RandomSpans(random, catalogue.entries);
        for (Engine engine : {Engine::SQLite, Engine::MySQL}) {
          if (engine == Engine::MySQL && shape.times == TimeColumns::Untyped)
            catalogue.entryTimes = TimeColumns::Text;
          ASSERT_NO_FATAL_FAILURE(sqltest::Use(engine, catalogue));
          for (const Span &s : spans) {
            SCOPED_TRACE(sqltest::EngineName(engine) + ", " + ShapeName(shape) +
                         (oddBegins ? ", odd begins" : "") + ", seed " + std::to_string(seed) +
                         ", span " + Times(s));
            const bool keyServes = shape.keyed && shape.times == TimeColumns::Integer && !oddBegins;
            checked += ExpectBoundsHideNothing(testinst::InsKey(ABC), s, keyServes).empty() ? 0 : 1;
          }
        }
      }
    }
  }
  sqltest::UseDBase();
  // Most spans are served by rows, and many by several.
  EXPECT_GT(checked, 3 * 3 * 2 * 2 * 120 / 2);
}

// A row whose begin the key orders apart from its time, or whose text the key orders apart from
// its number, behind 70 rows of a millisecond that begin earlier on the same day: the search
// finds it for a span it serves, in both engines.
TEST(SqlSearchBounds, RowsTheKeyOrdersApartFromTheirTimeAreFound) {
  struct Case {
    const char *what;
    TimeColumns times;
    CatalogueTime begin, end;
    Span span;
    CatalogueTime day;  // of the 70 rows before it
  };
  const Case cases[] = {
      {"text day 99 for a span on day 100",
       TimeColumns::Text,
       {2004, 99, 0},
       {2004, 101, 0},
       {{2004, 100, 3600000}, {2004, 100, 7200000}},
       {2004, 100, 0}},
      {"the next year's day 0",
       TimeColumns::Integer,
       {2005, 0, 43200000},
       {2005, 1, 0},
       {{2004, 366, 50000000}, {2004, 366, 60000000}},
       {2004, 366, 0}},
      {"a day below 1",
       TimeColumns::Integer,
       {2005, -363, 57600000},
       {2004, 3, 64800000},
       {{2004, 3, 61200000}, {2004, 3, 62000000}},
       {2004, 3, 0}},
      {"negative milliseconds",
       TimeColumns::Integer,
       {2003, 365, -79830128},
       {2003, 364, 70000000},
       {{2003, 364, 65000000}, {2003, 364, 66000000}},
       {2003, 364, 0}},
      {"milliseconds past a day",
       TimeColumns::Integer,
       {2004, 50, 150000000},
       {2004, 51, 10000000},
       {{2004, 51, 7000000}, {2004, 51, 8000000}},
       {2004, 51, 0}},
      {"day 366 of a year of 365",
       TimeColumns::Integer,
       {2003, 366, 3600000},
       {2004, 1, 7200000},
       {{2004, 1, 4000000}, {2004, 1, 5000000}},
       {2004, 1, 0}},
  };
  sqltest::Install();
  const DataKey key = testinst::InsKey(ABC);
  for (const Case &c : cases) {
    zolk::fixtures::SqlCatalogue catalogue;
    catalogue.hierarchy = sqltest::InstallationHierarchy();
    catalogue.entryTimes = c.times;
    for (long msec = 0; msec < 70; ++msec) {
      CatalogueEntry row;
      row.dataKey = key;
      row.begin = {c.day.year, c.day.day, msec};
      row.end = {c.day.year, c.day.day, msec + 1};
      catalogue.entries.push_back(row);
    }
    CatalogueEntry row;
    row.dataKey = key;
    row.begin = c.begin;
    row.end = c.end;
    catalogue.entries.push_back(row);
    for (Engine engine : {Engine::SQLite, Engine::MySQL}) {
      SCOPED_TRACE(sqltest::EngineName(engine) + ": " + c.what);
      ASSERT_NO_FATAL_FAILURE(sqltest::Use(engine, catalogue));
      const std::vector<std::vector<std::string>> found =
          ExpectBoundsHideNothing(key, c.span, false);
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0][1], std::to_string(c.begin.day));
    }
  }
  sqltest::UseDBase();
}

// The bounds worked out through another connection's reader (the mirror's remote catalogue) are
// those of the back end's own search of the same MySQL catalogue: the key's range where it
// serves, "1=1" for text time columns or begins the key orders apart.
TEST(SqlSearchBounds, ARemoteCataloguesBoundsAreTheBackEndsOwn) {
  sqltest::Install();
  const SqlReader remote = [](const std::string &sql, SqlRows *rows) {
    DbResult result = dbQueryStore(sql.c_str());
    if (!result) return false;
    const int columns = dbNumFields(result);
    while (char **row = dbFetchRow(result)) rows->emplace_back(row, row + columns);
    dbFreeResult(result);
    return true;
  };
  const DataKey key = testinst::InsKey(ABC);
  for (TimeColumns times : {TimeColumns::Integer, TimeColumns::Text}) {
    for (bool oddBegins : {false, true}) {
      std::mt19937 random(4);
      zolk::fixtures::SqlCatalogue catalogue;
      catalogue.hierarchy = sqltest::InstallationHierarchy();
      catalogue.entryTimes = times;
      catalogue.entries = RandomRows(random, key, false, oddBegins);
      ASSERT_NO_FATAL_FAILURE(sqltest::Use(Engine::MySQL, catalogue));
      for (const Span &s : RandomSpans(random, catalogue.entries)) {
        SCOPED_TRACE(std::to_string(int(times)) + (oddBegins ? ", odd begins" : "") + ", span " +
                     Times(s));
        std::string own, remotes;
        ASSERT_TRUE(SQL_dbSearchBounds("hd_entries", key, s.begin.year, s.begin.day, s.begin.msec,
                                       s.end.year, s.end.day, s.end.msec, &own));
        ASSERT_TRUE(SQL_dbRemoteSearchBounds(remote, "hd_entries", key, s.begin.year, s.begin.day,
                                             s.begin.msec, s.end.year, s.end.day, s.end.msec,
                                             &remotes));
        EXPECT_EQ(remotes, own);
        EXPECT_EQ(own != "1=1", times == TimeColumns::Integer && !oddBegins) << own;
      }
    }
  }
  sqltest::UseDBase();
}

// Indexes that cannot serve a range of the four begin columns leave the search plain ("1=1"):
// a partial index, one with an expression among its columns, one of the columns in another
// order, a MEMORY table's HASH index; a whole B-tree index of the four serves.
TEST(SqlSearchBounds, OnlyAWholeIndexOfTheBeginColumnsServes) {
  struct Case {
    Engine engine;
    const char *index;  // the statements adding it
    bool serves;
  };
  const Case cases[] = {
      {Engine::SQLite, "CREATE INDEX k ON hd_entries (data_key, b_yr, b_day, b_msec)", true},
      {Engine::SQLite,
       "CREATE INDEX k ON hd_entries (data_key, b_yr, b_day, b_msec) WHERE b_yr > 2000", false},
      {Engine::SQLite, "CREATE INDEX k ON hd_entries (data_key, b_yr + 0, b_yr, b_day, b_msec)",
       false},
      {Engine::SQLite, "CREATE INDEX k ON hd_entries (data_key, b_day, b_yr, b_msec)", false},
      {Engine::MySQL, "CREATE INDEX k ON hd_entries (data_key, b_yr, b_day, b_msec)", true},
      {Engine::MySQL,
       "ALTER TABLE hd_entries ENGINE=MEMORY, ADD INDEX k USING HASH (data_key, b_yr, b_day, "
       "b_msec)",
       false},
  };
  sqltest::Install();
  zolk::fixtures::SqlCatalogue catalogue;
  catalogue.hierarchy = sqltest::InstallationHierarchy();
  catalogue.keylessEntries = true;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.index);
    ASSERT_NO_FATAL_FAILURE(sqltest::Use(c.engine, catalogue));
    sqltest::ExecBehind(c.engine, c.index);
    std::string bounds;
    EXPECT_TRUE(
        SQL_dbSearchBounds("hd_entries", testinst::InsKey(ABC), 2004, 7, 0, 2004, 7, 1, &bounds));
    EXPECT_EQ(bounds != "1=1", c.serves) << bounds;
    if (c.engine == Engine::MySQL)
      sqltest::ExecBehind(c.engine, "ALTER TABLE hd_entries ENGINE=InnoDB, DROP INDEX k");
  }
  sqltest::UseDBase();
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

// The rows of key on many days of many years (each year's first, second, 100th and last day, at
// 00:00, 01:00 and a millisecond before the day's end), and a year with one day, ending an hour
// after they begin.
std::vector<CatalogueEntry> DaysOfManyYears(DataKey key) {
  std::vector<CatalogueEntry> rows;
  for (int year = 1999; year <= 2006; ++year) {
    const int last = year % 4 == 0 ? 366 : 365;
    for (int day : {1, 2, 100, last})
      for (long msec : {0L, 3600000L, kDay - 1}) {
        CatalogueEntry row;
        row.dataKey = key;
        row.begin = {year, day, msec};
        row.end = {year, day, msec + 3600000};
        rows.push_back(row);
      }
  }
  CatalogueEntry lone;
  lone.dataKey = key;
  lone.begin = {2008, 50, 0};
  lone.end = {2008, 50, 3600000};
  rows.push_back(lone);
  return rows;
}

// One begin the key's walk over the source meets, among the rows of DaysOfManyYears: whether the
// key still orders every begin as its time (SQLite: the columns hold any value; MySQL: integer
// columns only), and that the search within the bounds finds what the search of every row finds
// for a span about it.
TEST(SqlSearchBounds, TheKeyIsReadDayByDayAndEveryOddBeginIsSeen) {
  struct Case {
    const char *what;
    bool mysql;         // also on MySQL (integer values)
    const char *begin;  // b_yr, b_day, b_msec as SQL values
    bool keyServes;
    Span span;
  };
  const Span onDay100 = {{2003, 100, 7000000}, {2003, 100, 8000000}};
  const Case cases[] = {
      {"only whole days of their years", true, "2003, 150, 7200000", true, onDay100},
      {"day 366 of a leap year",
       true,
       "2004, 366, 7200000",
       true,
       {{2004, 366, 7000000}, {2004, 366, 8000000}}},
      {"day 0", true, "2004, 0, 7200000", false, {{2003, 365, 7000000}, {2003, 365, 8000000}}},
      {"day 366 of a year of 365",
       true,
       "2003, 366, 7200000",
       false,
       {{2004, 1, 7000000}, {2004, 1, 8000000}}},
      {"day 367 of a leap year",
       true,
       "2004, 367, 7200000",
       false,
       {{2005, 1, 7000000}, {2005, 1, 8000000}}},
      {"year 0", true, "0, 100, 0", false, onDay100},
      {"negative milliseconds", true, "2003, 101, -80000000", false, onDay100},
      {"milliseconds of the next day", true, "2003, 99, 144007000", false, onDay100},
      {"the last milliseconds of a day", true, "2003, 100, 143999999", true, onDay100},
      {"the lone year's day out of range",
       true,
       "2008, 400, 0",
       false,
       {{2009, 35, 0}, {2009, 35, 1000}}},
      {"a NULL year", false, "NULL, 100, 7200000", false, onDay100},
      {"a NULL day", false, "2003, NULL, 7200000", false, onDay100},
      {"NULL milliseconds", false, "2003, 100, NULL", false, onDay100},
      {"a text year", false, "'2003', 100, 7200000", false, onDay100},
      {"a text day", false, "2003, '100', 7200000", false, onDay100},
      {"text milliseconds", false, "2003, 100, '7200000'", false, onDay100},
      {"blob milliseconds", false, "2003, 100, x'01'", false, onDay100},
      {"a real year", false, "2003.5, 100, 7200000", false, onDay100},
      {"a real day", false, "2003, 100.5, 7200000", false, onDay100},
      {"a real day of a whole number", false, "2003, 150.0, 7200000", false, onDay100},
      {"real milliseconds between whole ones", false, "2003, 100, 7200000.5", true, onDay100},
      {"real milliseconds the day's greatest", false, "2003, 100, 86399999.5", false, onDay100},
  };
  sqltest::Install();
  const DataKey key = testinst::InsKey(ABC);
  zolk::fixtures::SqlCatalogue catalogue;
  catalogue.hierarchy = sqltest::InstallationHierarchy();
  catalogue.entries = DaysOfManyYears(key);
  for (const Case &c : cases) {
    for (Engine engine : {Engine::SQLite, Engine::MySQL}) {
      if (engine == Engine::MySQL && !c.mysql) continue;
      SCOPED_TRACE(sqltest::EngineName(engine) + ": " + c.what);
      ASSERT_NO_FATAL_FAILURE(sqltest::Use(engine, catalogue));
      // SQLite's columns of no type keep each value as it is written (NULL too).
      if (engine == Engine::SQLite)
        sqltest::ExecBehind(
            engine,
            "ALTER TABLE hd_entries RENAME TO typed; CREATE TABLE hd_entries (data_key INTEGER, "
            "b_yr, b_day, b_msec, e_yr, e_day, e_msec, size INTEGER, archive_label TEXT, "
            "archive_date TEXT); CREATE INDEX k ON hd_entries (data_key, b_yr, b_day, b_msec); "
            "INSERT INTO hd_entries SELECT * FROM typed; DROP TABLE typed;");
      sqltest::ExecBehind(engine,
                          "INSERT INTO hd_entries (data_key, b_yr, b_day, b_msec, e_yr, e_day, "
                          "e_msec) VALUES (" +
                              std::to_string(key) + ", " + c.begin + ", 2009, 1, 0);");
      dbConversionBegins();
      std::string bounds;
      ASSERT_TRUE(SQL_dbSearchBounds("hd_entries", key, c.span.begin.year, c.span.begin.day,
                                     c.span.begin.msec, c.span.end.year, c.span.end.day,
                                     c.span.end.msec, &bounds))
          << dbErrorMsg();
      EXPECT_EQ(bounds != "1=1", c.keyServes) << bounds;
      EXPECT_EQ(Serving(key, c.span, bounds), Serving(key, c.span, ""));
    }
  }
  sqltest::UseDBase();
}

// A mirror asks its remote for several parts of a span: what the remote's key and begins are is
// read once for them all, and again only after the mirror ends (SQL_dbForgetEntryTables).
TEST(SqlSearchBounds, ARemoteCataloguesBeginsAreLearntOncePerMirror) {
  sqltest::Install();
  zolk::fixtures::SqlCatalogue catalogue;
  catalogue.hierarchy = sqltest::InstallationHierarchy();
  catalogue.entries = DaysOfManyYears(testinst::InsKey(ABC));
  ASSERT_NO_FATAL_FAILURE(sqltest::Use(Engine::MySQL, catalogue));
  int statements = 0;
  const SqlReader remote = [&statements](const std::string &sql, SqlRows *rows) {
    ++statements;
    for (const std::vector<std::string> &row : sqltest::Rows(sql)) rows->push_back(row);
    return true;
  };
  // The statements of one part's bounds, the first time and after.
  auto part = [&](int day) {
    statements = 0;
    std::string bounds;
    EXPECT_TRUE(SQL_dbRemoteSearchBounds(remote, "hd_entries", testinst::InsKey(ABC), 2003, day, 0,
                                         2003, day, 1000, &bounds));
    EXPECT_NE(bounds, "1=1");
    return statements;
  };
  const int first = part(100);
  EXPECT_EQ(part(101), first - 3) << "the key, the columns and the begins are read once";
  EXPECT_EQ(part(102), first - 3);
  SQL_dbForgetEntryTables();
  EXPECT_EQ(part(103), first);
  sqltest::UseDBase();
}

// A span that begins on day 0 (the last day of the year before) counts the rows before it back
// from that day's begin, where the key puts it: a row of the day before that serves it stays in
// the bounds however many rows follow it on that day, with and without the key alike.
TEST(SqlSearchBounds, ASpanBeginningOnDayZeroFindsTheRowsOfTheDayBefore) {
  sqltest::Install();
  const DataKey key = testinst::InsKey(ABC);
  for (bool keyed : {true, false}) {
    zolk::fixtures::SqlCatalogue catalogue;
    catalogue.hierarchy = sqltest::InstallationHierarchy();
    catalogue.keylessEntries = !keyed;
    CatalogueEntry serving;
    serving.dataKey = key;
    serving.begin = {2003, 365, 0};
    serving.end = {2004, 2, 0};
    catalogue.entries.push_back(serving);
    for (long minute = 1; minute <= kSqlBeginsSearchedBack + 6; ++minute) {
      CatalogueEntry row;
      row.dataKey = key;
      row.begin = {2003, 365, minute * kMinute};
      row.end = {2003, 365, minute * kMinute + 1000};
      catalogue.entries.push_back(row);
    }
    for (Engine engine : {Engine::SQLite, Engine::MySQL}) {
      SCOPED_TRACE(sqltest::EngineName(engine) + (keyed ? ", keyed" : ", keyless"));
      ASSERT_NO_FATAL_FAILURE(sqltest::Use(engine, catalogue));
      const Span span = {{2004, 0, 0}, {2004, 0, 1000}};
      const std::vector<std::vector<std::string>> found = ExpectBoundsHideNothing(key, span, keyed);
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0][1], "365");
    }
  }
  sqltest::UseDBase();
}

// What the searches learnt of a MySQL source's begins holds within one conversion and is learnt
// afresh when the next begins: another client adds a row of day 0 (which the key orders after the
// day it is) that serves the span; the look-up that answered no data before finds it then.
TEST(SqlSearchBounds, ANewConversionSeesWhatAnotherClientWrote) {
  sqltest::Install();
  const DataKey key = testinst::InsKey(ABC);
  zolk::fixtures::SqlCatalogue catalogue;
  catalogue.hierarchy = sqltest::InstallationHierarchy();
  catalogue.entries = DaysOfManyYears(key);
  for (Engine engine : {Engine::MySQL, Engine::SQLite}) {
    SCOPED_TRACE(sqltest::EngineName(engine));
    ASSERT_NO_FATAL_FAILURE(sqltest::Use(engine, catalogue));
    const Span span = {{2003, 365, 43200000}, {2003, 365, 43201000}};
    dbConversionBegins();
    ASSERT_EQ(LookUp(key, span), std::to_string(DB_NO_DATA) + " ");
    sqltest::ExecBehind(engine,
                        "INSERT INTO hd_entries (data_key, b_yr, b_day, b_msec, e_yr, e_day, "
                        "e_msec) VALUES (" +
                            std::to_string(key) + ", 2004, 0, 40000000, 2004, 0, 50000000);");
    dbConversionBegins();
    EXPECT_EQ(LookUp(key, span), "1 " + testinst::InsPostPath() + "/" +
                                     MakeFileName(dbVirtualName(key), 2004, 0, 40000000, 'H'));
  }
  sqltest::UseDBase();
}

}  // namespace
