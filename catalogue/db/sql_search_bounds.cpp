// Bounds on the begin columns for the searches of hd_entries and m_entries by time: a table keyed
// by (data_key, b_yr, b_day, b_msec) answers them from a short range of its key instead of
// testing every row of the source with between_times, which stays the test of each row in range.
// The bounds are used only where the key's order is the time numbers' order for every row of the
// source: integer begins, a year from 1, each day within its year and its milliseconds within the
// day's numbers. Anywhere else (text or real begins, a begin day 0 or below, negative
// milliseconds ...) a bound could hide a row that between_times finds, so the search is the plain
// one over the source. Whether a source's begins are so is read from the key a day at a time,
// never row by row, and learnt afresh for each conversion.
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "catalogue/db/mysql_functions/time_order.h"
#include "catalogue/db/sql.h"
#include "catalogue/db/sql_internal.h"

namespace {

// A begin time (year, day of year, milliseconds of day) or a prefix of it, as the key orders it.
struct KeyTime {
  long long year, day, msec;
};

// The connection the bounds are worked out on: its engine and its reader.
struct Connection {
  bool mysql;
  const SqlReader &read;
};

// What is known of a catalogue: per entry table, whether the key and the begin columns' types
// serve the bounds; per table and source, whether every begin is one the key orders as the time
// numbers do.
struct Learnt {
  std::map<std::string, bool> tablesServed;
  std::map<std::pair<std::string, DataKey>, bool> sourcesOrdered;
};

// What is known of the open catalogue, and SQLite's data_version when it was learnt (another
// connection's commit changes it, and its rows may be any); what is known of the remote catalogue
// that a mirror copies from.
Learnt local;
std::string sqliteDataVersion;
Learnt remote;

const long long kDayFactor = 144000000;  // time numbers a day
// Days beyond which a span's end is taken as no bound at all (no catalogue day lies there).
const long long kFarDays = 1000;

// The time numbers' count of days from a fixed day to day of year.
long long DayNumber(long long year, long long day) {
  return static_cast<long long>(catalogue_time_number(year, day, 0) / kDayFactor);
}

long long DaysInYear(long long year) { return DayNumber(year + 1, 0) - DayNumber(year, 0); }

// t as the key orders the same time number: the whole days of its milliseconds (negative ones
// too) moved into its day, the day numbered in the year that has it (day 366 of a year of 365
// days is the next year's day 1, day 0 the year before's last). False for a t so far out that no
// catalogue day is worth bounding by.
bool Normalised(const KeyTime &t, KeyTime *normal) {
  const long long days = t.msec / kDayFactor - (t.msec % kDayFactor < 0 ? 1 : 0);
  long long day = t.day + days;
  if (day < -kFarDays || day > kFarDays) return false;
  long long year = t.year;
  while (day > DaysInYear(year)) day -= DaysInYear(year++);
  while (day < 1) day += DaysInYear(--year);
  *normal = {year, day, t.msec - days * kDayFactor};
  return true;
}

// The latest day (year and day of year) that a row beginning no later than t in the time
// numbers' order can begin on, its milliseconds 0. False as Normalised.
bool LastBeginDay(const KeyTime &t, KeyTime *last) {
  if (!Normalised(t, last)) return false;
  last->msec = 0;
  return true;
}

// "The begin columns compare as op with t" over the first count columns, in the key's order
// (years first). SQLite finds the range of a row value in its index; MySQL and MariaDB find it
// only from the comparison spelled out column by column.
std::string BeginCompares(bool mysql, const char *op, const KeyTime &t, int count) {
  const char *const columns[3] = {"b_yr", "b_day", "b_msec"};
  const long long values[3] = {t.year, t.day, t.msec};
  char text[256];
  if (!mysql) {
    if (count == 2)
      std::snprintf(text, sizeof text, "(b_yr, b_day) %s (%lld, %lld)", op, values[0], values[1]);
    else
      std::snprintf(text, sizeof text, "(b_yr, b_day, b_msec) %s (%lld, %lld, %lld)", op, values[0],
                    values[1], values[2]);
    return text;
  }
  // (a OP x) over the last column, then for each earlier column c: (c STRICT v OR (c = v AND ...)).
  const std::string strict(1, op[0]);
  std::snprintf(text, sizeof text, "%s %s %lld", columns[count - 1], op, values[count - 1]);
  std::string condition = text;
  for (int i = count - 2; i >= 0; --i) {
    std::snprintf(text, sizeof text, "(%s %s %lld OR (%s = %lld AND ", columns[i], strict.c_str(),
                  values[i], columns[i], values[i]);
    condition = text + condition + "))";
  }
  return condition;
}

// Whether the statement sql answers at least one row; false too when it fails.
bool AnswersRows(const Connection &connection, const std::string &sql) {
  SqlRows rows;
  return connection.read(sql, &rows) && !rows.empty();
}

// Whether table has an index that serves a range of (data_key, b_yr, b_day, b_msec): a whole
// index (not partial), led by exactly those four columns in that order, whole (not prefixes nor
// expressions), in a B-tree (a MEMORY table's HASH index finds equal keys only). table is one
// of the program's own names.
bool KeyedByBegin(const Connection &connection, const char *table) {
  char sql[1024];
  if (connection.mysql)
    std::snprintf(sql, sizeof sql,
                  "SELECT INDEX_NAME FROM information_schema.STATISTICS WHERE "
                  "TABLE_SCHEMA=DATABASE() AND TABLE_NAME='%s' AND SEQ_IN_INDEX<=4 AND "
                  "LOWER(COLUMN_NAME)=ELT(SEQ_IN_INDEX, 'data_key', 'b_yr', 'b_day', 'b_msec') "
                  "AND SUB_PART IS NULL AND INDEX_TYPE='BTREE' GROUP BY INDEX_NAME HAVING "
                  "COUNT(*)=4;",
                  table);
  else
    // An expression's column has no name: it stands as '?' and so breaks the four names.
    std::snprintf(sql, sizeof sql,
                  "SELECT l.name FROM pragma_index_list('%s') AS l WHERE l.partial=0 AND "
                  "lower(substr((SELECT group_concat(ifnull(x.name, '?'), ',') FROM (SELECT "
                  "name FROM pragma_index_xinfo(l.name) WHERE \"key\"=1 ORDER BY seqno) AS x) || "
                  "',', 1, 27))='data_key,b_yr,b_day,b_msec,';",
                  table);
  return AnswersRows(connection, sql);
}

// Whether table's begin columns are of an integer type, so that they compare as numbers. An
// SQLite column holds any value whatever its type: there BeginsInKeyOrder looks at the values.
bool IntegerBeginColumns(const Connection &connection, const char *table) {
  if (!connection.mysql) return true;
  char sql[512];
  std::snprintf(sql, sizeof sql,
                "SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() "
                "AND TABLE_NAME='%s' AND LOWER(COLUMN_NAME) IN ('b_yr', 'b_day', 'b_msec') AND "
                "DATA_TYPE IN ('tinyint', 'smallint', 'mediumint', 'int', 'bigint', 'year') "
                "HAVING COUNT(*)=3;",
                table);
  return AnswersRows(connection, sql);
}

// "day is a day of year", for integers year from 1 and day.
std::string DayOfItsYear(const std::string &year, const std::string &day) {
  return day + " >= 1 AND " + day + " <= 365 + (" + year + " % 4 = 0 AND (" + year +
         " % 100 <> 0 OR " + year + " % 400 = 0))";
}

// MySQL's statement of BeginsInKeyOrder: the least and the most milliseconds of each day of the
// source, read by the server's loose scan of the key (grouped by the key's first three columns it
// jumps from day to day). The columns are integers; a begin with a NULL field never serves a span
// (between_times answers NULL), so its order does not matter.
std::string DaysOutOfKeyOrderMySql(const char *table, const std::string &source) {
  return std::string(
             "SELECT 1 FROM (SELECT b_yr, b_day, MIN(b_msec) AS low, MAX(b_msec) AS high FROM ") +
         table + " WHERE data_key=" + source +
         " GROUP BY data_key, b_yr, b_day) AS days WHERE NOT (b_yr >= 1 AND " +
         DayOfItsYear("b_yr", "b_day") + " AND low >= 0 AND high < 144000000) LIMIT 1;";
}

// SQLite's statement of BeginsInKeyOrder, answering 1 when the source's begins are in key order
// and 0 when not. Its index orders NULLs first, numbers by value, then texts and blobs, so the
// least and the greatest entry of a prefix tell whether all of its values are numbers in range.
// One recursive statement walks the key: each year from the least (the next is the least greater
// year), within each year each day from the least, and of each day its least and greatest
// milliseconds; a value found that is no integer in range ends that walk, so a walk that ends
// anywhere but after the last year or day found one. A day's least milliseconds come with the day
// itself (the day reads -1 when they are out of range). A real between two integer milliseconds
// is ordered by its value, which is its time order; every year and day value is visited.
std::string DaysOutOfKeyOrderSqlite(const char *table, const std::string &source) {
  const std::string entries = std::string(" FROM ") + table + " WHERE data_key=" + source;
  const std::string dayWithLeastMsec =
      "(SELECT CASE WHEN typeof(b_msec)='integer' AND b_msec >= 0 THEN b_day ELSE -1 END" + entries;
  const std::string yearFits = "typeof(y)='integer' AND y >= 1";
  return "WITH RECURSIVE years(y, n) AS (SELECT b_yr, 0 FROM (SELECT b_yr" + entries +
         " ORDER BY b_yr LIMIT 1) UNION ALL SELECT (SELECT b_yr" + entries +
         " AND b_yr > y ORDER BY b_yr LIMIT 1), n + 1 FROM years WHERE " + yearFits +
         "), days(y, d, n) AS (SELECT y, " + dayWithLeastMsec +
         " AND b_yr = years.y ORDER BY b_day, b_msec LIMIT 1), 0 FROM years WHERE " + yearFits +
         " UNION ALL SELECT y, " + dayWithLeastMsec +
         " AND b_yr = days.y AND b_day > days.d ORDER BY b_day, b_msec LIMIT 1), n + 1 FROM days "
         "WHERE typeof(d)='integer' AND " +
         DayOfItsYear("y", "d") + " AND (SELECT typeof(b_msec)='integer' AND b_msec < 144000000" +
         entries +
         " AND b_yr = days.y AND b_day = days.d ORDER BY b_msec DESC LIMIT 1)) "
         // The row of the greatest n of a group is the one its bare columns come from.
         "SELECT ifnull((SELECT y IS NULL AND n > 0 FROM (SELECT y, max(n) AS n FROM years)), 1) "
         "AND NOT EXISTS (SELECT 1 FROM (SELECT d, max(n) AS n FROM days GROUP BY y) WHERE NOT "
         "(d IS NULL AND n > 0));";
}

// Whether every begin of key in table is one the key orders as the time numbers do: integers,
// a year from 1, a day within the year's days, milliseconds from 0 to below a day's numbers.
// The key answers it a day at a time (its cost is the source's days, not its rows). False too
// when the catalogue cannot say.
bool BeginsInKeyOrder(const Connection &connection, const char *table, DataKey key) {
  const std::string source = std::to_string(key);
  SqlRows rows;
  if (connection.mysql)
    return connection.read(DaysOutOfKeyOrderMySql(table, source), &rows) && rows.empty();
  // The walk reads about a page of the key a day and none twice: a cache of a few pages serves
  // it, and a new process pays far more for each cache page it first fills than for the read.
  SqlRows cache;
  long long pages = 0;
  const bool cacheKnown =
      connection.read("PRAGMA cache_size;", &cache) && cache.size() == 1 && !cache[0].empty() &&
      sql_parse_integer(cache[0][0].c_str(), -0x7fffffffffffffffLL, 0x7fffffffffffffffLL, &pages);
  SqlRows none;
  if (cacheKnown) connection.read("PRAGMA cache_size=16;", &none);
  const bool ordered = connection.read(DaysOutOfKeyOrderSqlite(table, source), &rows) &&
                       rows.size() == 1 && !rows[0].empty() && rows[0][0] == "1";
  if (cacheKnown) connection.read("PRAGMA cache_size=" + std::to_string(pages) + ";", &none);
  return ordered;
}

// The begin of the kSqlBeginsSearchedBack-th latest row of key in table that begins before t:
// true with found set when there are that many, found clear when there are fewer. False when
// the table cannot be read.
bool EarliestBeginSearched(const Connection &connection, const char *table, DataKey key,
                           const KeyTime &t, KeyTime *begin, bool *found) {
  char sql[512];
  std::snprintf(sql, sizeof sql,
                "SELECT b_yr, b_day, b_msec FROM %s WHERE data_key=%lu AND %s ORDER BY b_yr "
                "DESC, b_day DESC, b_msec DESC LIMIT %d;",
                table, static_cast<unsigned long>(key),
                BeginCompares(connection.mysql, "<", t, 3).c_str(), kSqlBeginsSearchedBack);
  SqlRows rows;
  if (!connection.read(sql, &rows)) return false;
  *found = rows.size() == static_cast<size_t>(kSqlBeginsSearchedBack) && rows.back().size() >= 3;
  long long values[3];
  // The begins were found integers; what is parsed here goes into the bounds as a number.
  for (int i = 0; i < 3 && *found; ++i)
    *found = sql_parse_integer(rows.back()[static_cast<size_t>(i)].c_str(), -0x7fffffffffffffffLL,
                               0x7fffffffffffffffLL, &values[i]);
  if (*found) *begin = {values[0], values[1], values[2]};
  return true;
}

// The bounds of SQL_dbSearchBounds for a table and source known to be served.
bool BoundsInKey(const Connection &connection, const char *table, DataKey key, const KeyTime &begin,
                 const KeyTime &end, std::string *condition) {
  KeyTime earliest, last, first;
  bool bounded = false;
  // The rows before the span are counted back from where the key puts its begin's time: a begin
  // such as day 0 stands in the key after the rows of the day it is.
  if (Normalised(begin, &first) &&
      !EarliestBeginSearched(connection, table, key, first, &earliest, &bounded))
    return false;
  std::string bounds = bounded ? BeginCompares(connection.mysql, ">=", earliest, 3) : "";
  // The rows that serve the span begin no later than its end, or its begin when that is later.
  const bool endsFirst = catalogue_time_number(end.year, end.day, end.msec) <
                         catalogue_time_number(begin.year, begin.day, begin.msec);
  if (LastBeginDay(endsFirst ? begin : end, &last))
    bounds += (bounds.empty() ? "" : " AND ") + BeginCompares(connection.mysql, "<=", last, 2);
  *condition = bounds.empty() ? "1=1" : bounds;
  return true;
}

// Runs sql on the back end's connection, its rows as texts; false when it fails (the failure
// recorded).
bool ReadBackEnd(const std::string &sql, SqlRows *rows) {
  DbResult result = dbQueryStore(sql.c_str());
  if (!result) return false;
  const int columns = dbNumFields(result);
  while (char **row = dbFetchRow(result)) {
    std::vector<std::string> texts;
    for (int i = 0; i < columns; ++i) texts.push_back(sql_column(row, columns, i));
    rows->push_back(std::move(texts));
  }
  dbFreeResult(result);
  return true;
}

// Forgets the begins learnt of the SQLite catalogue when another connection has committed since.
void ForgetBeginsOthersMayHaveWritten(const Connection &connection) {
  SqlRows rows;
  if (connection.mysql || !connection.read("PRAGMA data_version;", &rows)) return;
  const std::string version = rows.empty() || rows[0].empty() ? "" : rows[0][0];
  if (version != sqliteDataVersion) local.sourcesOrdered.clear();
  sqliteDataVersion = version;
}

// The condition of SQL_dbSearchBounds over connection, with what is learnt of it kept in learnt.
bool SearchBounds(const Connection &connection, Learnt *learnt, const char *table, DataKey key,
                  const KeyTime &begin, const KeyTime &end, std::string *condition) {
  auto served = learnt->tablesServed.find(table);
  if (served == learnt->tablesServed.end())
    served = learnt->tablesServed
                 .emplace(table,
                          KeyedByBegin(connection, table) && IntegerBeginColumns(connection, table))
                 .first;
  *condition = "1=1";
  if (!served->second) return true;
  if (learnt == &local) ForgetBeginsOthersMayHaveWritten(connection);
  auto ordered = learnt->sourcesOrdered.find({table, key});
  if (ordered == learnt->sourcesOrdered.end())
    ordered = learnt->sourcesOrdered
                  .emplace(std::make_pair(table, key), BeginsInKeyOrder(connection, table, key))
                  .first;
  if (!ordered->second) return true;
  return BoundsInKey(connection, table, key, begin, end, condition);
}

}  // namespace

void SQL_dbForgetEntryTables() {
  local = Learnt();
  sqliteDataVersion.clear();
  remote = Learnt();
}

bool SQL_dbSearchBounds(const char *table, DataKey key, long beginYear, long beginDay,
                        long beginMsec, long endYear, long endDay, long endMsec,
                        std::string *condition) {
  const SqlReader read = ReadBackEnd;
  return SearchBounds({dbIsMySQL() != 0, read}, &local, table, key,
                      {beginYear, beginDay, beginMsec}, {endYear, endDay, endMsec}, condition);
}

bool SQL_dbRemoteSearchBounds(const SqlReader &reader, const char *table, DataKey key,
                              long beginYear, long beginDay, long beginMsec, long endYear,
                              long endDay, long endMsec, std::string *condition) {
  return SearchBounds({true, reader}, &remote, table, key, {beginYear, beginDay, beginMsec},
                      {endYear, endDay, endMsec}, condition);
}
