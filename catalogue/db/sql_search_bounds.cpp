// Bounds on the begin columns for the searches of hd_entries and m_entries by time: a table keyed
// by (data_key, b_yr, b_day, b_msec) answers them from a short range of its key instead of
// testing every row of the source with between_times, which stays the test of each row in range.
#include <cstdio>
#include <map>
#include <string>

#include "catalogue/db/mysql_functions/time_order.h"
#include "catalogue/db/sql.h"
#include "catalogue/db/sql_internal.h"

namespace {

// A begin time (year, day of year, milliseconds of day) or a prefix of it, as the key orders it.
struct KeyTime {
  long long year, day, msec;
};

// Whether each entry table has a key led by (data_key, b_yr, b_day, b_msec), as far as known for
// the open catalogue.
std::map<std::string, bool> keyedTables;

const long long kDayFactor = 144000000;  // time numbers a day
// Days beyond which a span's end is taken as no bound at all (no catalogue day lies there).
const long long kFarDays = 1000;

// The time numbers' count of days from a fixed day to day of year.
long long DayNumber(long long year, long long day) {
  return static_cast<long long>(catalogue_time_number(year, day, 0) / kDayFactor);
}

long long DaysInYear(long long year) { return DayNumber(year + 1, 0) - DayNumber(year, 0); }

// The latest day (year and day of year) that a row beginning no later than t in the time
// numbers' order can begin on, its milliseconds counted from 0: t's day with the whole days its
// milliseconds hold, numbered in the year that has it (day 366 of a year of 365 days is the next
// year's day 1). False for a t so far out that no such day is worth bounding by.
bool LastBeginDay(const KeyTime &t, KeyTime *last) {
  long long day = t.day + (t.msec > 0 ? t.msec / kDayFactor : 0);
  if (day < -kFarDays || day > kFarDays) return false;
  long long year = t.year;
  while (day > DaysInYear(year)) day -= DaysInYear(year++);
  while (day < 1) day += DaysInYear(--year);
  *last = {year, day, 0};
  return true;
}

// "The begin columns compare as op with t" over the first count columns, in the key's order
// (years first). SQLite finds the range of a row value in its index; MySQL and MariaDB find it
// only from the comparison spelled out column by column.
std::string BeginCompares(const char *op, const KeyTime &t, int count) {
  const char *const columns[3] = {"b_yr", "b_day", "b_msec"};
  const long long values[3] = {t.year, t.day, t.msec};
  char text[256];
  if (!dbIsMySQL()) {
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

// Whether table has a key led by data_key and the begin columns, asked of the catalogue once per
// table while it is open. A catalogue that cannot say is taken to have one: the search then only
// asks for a bound that a table without the key cannot give quickly.
bool KeyedByBegin(const char *table) {
  const auto known = keyedTables.find(table);
  if (known != keyedTables.end()) return known->second;
  char sql[512];
  if (dbIsMySQL())
    std::snprintf(sql, sizeof sql,
                  "SELECT INDEX_NAME FROM information_schema.STATISTICS WHERE "
                  "TABLE_SCHEMA=DATABASE() AND TABLE_NAME='%s' AND SEQ_IN_INDEX<=4 AND "
                  "LOWER(COLUMN_NAME)=ELT(SEQ_IN_INDEX, 'data_key', 'b_yr', 'b_day', 'b_msec') "
                  "GROUP BY INDEX_NAME HAVING COUNT(*)=4;",
                  table);
  else
    std::snprintf(sql, sizeof sql,
                  "SELECT l.name FROM pragma_index_list('%s') AS l WHERE (SELECT "
                  "group_concat(name) FROM (SELECT name FROM pragma_index_info(l.name) ORDER BY "
                  "seqno)) || ',' LIKE 'data_key,b_yr,b_day,b_msec,%%';",
                  table);
  DbResult result = dbQueryStore(sql);
  if (!result) return true;
  const bool keyed = dbFetchRow(result) != nullptr;
  dbFreeResult(result);
  keyedTables[table] = keyed;
  return keyed;
}

// The begin of the kSqlBeginsSearchedBack-th latest row of key in table that begins before t:
// true with found set when there are that many (and its begin is a number), found clear when
// there are fewer. False when the table cannot be read (the failure recorded).
bool EarliestBeginSearched(const char *table, DataKey key, const KeyTime &t, KeyTime *begin,
                           bool *found) {
  char sql[512];
  std::snprintf(sql, sizeof sql,
                "SELECT b_yr, b_day, b_msec FROM %s WHERE data_key=%lu AND %s ORDER BY b_yr "
                "DESC, b_day DESC, b_msec DESC LIMIT %d;",
                table, static_cast<unsigned long>(key), BeginCompares("<", t, 3).c_str(),
                kSqlBeginsSearchedBack);
  DbResult result = dbQueryStore(sql);
  if (!result) return false;
  char **row = nullptr;
  int rows = 0;
  while (rows < kSqlBeginsSearchedBack && (row = dbFetchRow(result)) != nullptr) ++rows;
  *found = false;
  if (rows == kSqlBeginsSearchedBack) {
    const int columns = dbNumFields(result);
    long long values[3];
    // A begin that is no plain number (SQLite keeps any value) bounds nothing: the search
    // starts at the source's first row.
    *found = true;
    for (int i = 0; i < 3 && *found; ++i)
      *found = sql_parse_integer(sql_column(row, columns, i), -0x7fffffffffffffffLL,
                                 0x7fffffffffffffffLL, &values[i]);
    if (*found) *begin = {values[0], values[1], values[2]};
  }
  dbFreeResult(result);
  return true;
}

}  // namespace

void sql_forget_keyed_tables() { keyedTables.clear(); }

bool SQL_dbSearchBounds(const char *table, DataKey key, long beginYear, long beginDay,
                        long beginMsec, long endYear, long endDay, long endMsec,
                        std::string *condition) {
  const KeyTime begin = {beginYear, beginDay, beginMsec};
  const KeyTime end = {endYear, endDay, endMsec};
  KeyTime earliest, last;
  bool bounded = false;
  // Without the key, finding the rows before the span would read the whole table once more.
  if (KeyedByBegin(table) && !EarliestBeginSearched(table, key, begin, &earliest, &bounded))
    return false;
  std::string bounds = bounded ? BeginCompares(">=", earliest, 3) : "";
  // The rows that serve the span begin no later than its end, or its begin when that is later.
  const bool endsFirst = catalogue_time_number(endYear, endDay, endMsec) <
                         catalogue_time_number(beginYear, beginDay, beginMsec);
  if (LastBeginDay(endsFirst ? begin : end, &last))
    bounds += (bounds.empty() ? "" : " AND ") + BeginCompares("<=", last, 2);
  if (bounds.empty()) bounds = "1=1";
  *condition = bounds;
  return true;
}
