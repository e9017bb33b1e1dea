// The catalogue mirror's record of asked spans and the span arithmetic (see mirrored_spans.h).
#include "catalogue/promote/mirrored_spans.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <tuple>

#include "catalogue/db/catalogue_row_time.h"
#include "catalogue/db/mysql_functions/time_order.h"
#include "catalogue/db/sql.h"

namespace {

// IF NOT EXISTS: two runs may both find the table missing and make it at once.
const char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS mirrored_spans (data_key BIGINT NOT NULL, b_yr INTEGER NOT "
    "NULL, b_day INTEGER NOT NULL, b_msec INTEGER NOT NULL, e_yr INTEGER NOT NULL, e_day "
    "INTEGER NOT NULL, e_msec INTEGER NOT NULL, copied_rows INTEGER NOT NULL, server "
    "VARCHAR(255) NOT NULL, asked_at VARCHAR(19) NOT NULL, PRIMARY KEY (data_key, b_yr, b_day, "
    "b_msec, e_yr, e_day, e_msec))";
const size_t kServerLength = 255;
// The rows each record saw, keyed by the record's span so that a record's rows are read from the
// key's range.
const char kCreateSeenRowsTable[] =
    "CREATE TABLE IF NOT EXISTS mirrored_span_rows (data_key BIGINT NOT NULL, b_yr INTEGER NOT "
    "NULL, b_day INTEGER NOT NULL, b_msec INTEGER NOT NULL, e_yr INTEGER NOT NULL, e_day INTEGER "
    "NOT NULL, e_msec INTEGER NOT NULL, entry_table VARCHAR(10) NOT NULL, row_b_yr INTEGER NOT "
    "NULL, row_b_day INTEGER NOT NULL, row_b_msec INTEGER NOT NULL, row_e_yr INTEGER NOT NULL, "
    "row_e_day INTEGER NOT NULL, row_e_msec INTEGER NOT NULL, PRIMARY KEY (data_key, b_yr, "
    "b_day, b_msec, e_yr, e_day, e_msec, entry_table, row_b_yr, row_b_day, row_b_msec, row_e_yr, "
    "row_e_day, row_e_msec))";
const char *const kEntryTables[] = {"m_entries", "hd_entries"};

CatalogueTimeNumber Number(const SpanTime &t) {
  return catalogue_time_number(t.year, t.day, t.msec);
}

const long kLastOfDay = 86399999;  // a day's last millisecond

// The days of year (the Gregorian calendar, as catalogue time numbers count them).
long DaysInYear(long year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 366 : 365;
}

// The millisecond after t: the next of its day, or after a day's last the first of the next day,
// the next year's first day after a year's last. Between the two there is no catalogue time a
// row could begin or end at.
SpanTime After(const SpanTime &t) {
  if (t.msec < kLastOfDay) return {t.year, t.day, t.msec + 1};
  const long days = DaysInYear(t.year);
  if (t.day < days) return {t.year, t.day + 1, 0};
  return {t.year + 1, t.day - days + 1, 0};
}

// The millisecond before t, the other way round.
SpanTime Before(const SpanTime &t) {
  if (t.msec > 0) return {t.year, t.day, std::min(t.msec - 1, kLastOfDay)};
  if (t.day > 1) return {t.year, t.day - 1, kLastOfDay};
  return {t.year - 1, DaysInYear(t.year - 1) + t.day - 1, kLastOfDay};
}

// MySQL's error number for a table that does not exist (ER_NO_SUCH_TABLE).
const int kMySqlNoSuchTable = 1146;

// Whether the statement on table (mirrored_spans or mirrored_span_rows) that has just failed
// failed because the table is missing. MySQL says so by the failure's number (a login that may not
// see the table gets another one); SQLite by its schema, which is asked. Anything else, the
// schema's answer failing too, is not a missing table: the table's lock not given in time, a lost
// connection, a login that may not read it, a table of other columns.
bool FailedForMissingTable(const char *table) {
  if (dbIsMySQL()) return dbBadQuery() == kMySqlNoSuchTable;
  const std::string sql =
      std::string("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table', 'view') AND name='") +
      table + "' COLLATE NOCASE";
  DbResult result = dbQueryStore(sql.c_str());
  if (!result) return false;
  char **row = dbFetchRow(result);
  const bool missing = row && row[0] && std::string(row[0]) == "0";
  dbFreeResult(result);
  return missing;
}

// The whole decimal number text into *value; false for anything else (or null).
bool ParseNumber(const char *text, long *value) {
  if (!text || !*text) return false;
  char *end = nullptr;
  errno = 0;
  long number = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || number < 0 || number > 0x7fffffffL) return false;
  *value = number;
  return true;
}

std::string AskedAt() {
  const std::time_t now = std::time(nullptr);
  std::tm utc = {};
  char text[32] = "";
  if (gmtime_r(&now, &utc)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

// The last millisecond of span: its end, or its begin for an end before it.
SpanTime LastOf(const CatalogueSpan &span) {
  return Number(span.end) < Number(span.begin) ? span.begin : span.end;
}

// Whether the recorded span r covers a millisecond of span (one that ends before it begins
// covers nothing).
bool Covers(const CatalogueSpan &r, const CatalogueSpan &span) {
  return Number(r.begin) <= Number(r.end) && Number(r.begin) <= Number(LastOf(span)) &&
         Number(r.end) >= Number(span.begin);
}

// Adds the rows of key in table that meet span to *held, read by the catalogue's reader of rows'
// times within the key's bounds (ReadServingRows): true, or false (dbErrorMsg), a row whose times
// are no whole numbers among them too.
bool ReadRowsMeeting(const char *table, DataKey key, const CatalogueSpan &span, HeldRows *held) {
  std::vector<CatalogueRowSpan> rows;
  if (ReadServingRows(table, key, span.begin, span.end, &rows) != 1) return false;
  for (const CatalogueRowSpan &row : rows) {
    ++held->count;
    held->rows.insert({table, row});
  }
  return true;
}

// "data_key=K AND b_yr=... AND e_msec=...": the record of span of key.
std::string RecordOf(DataKey key, const CatalogueSpan &span) {
  return "data_key=" + std::to_string(key) + " AND b_yr=" + std::to_string(span.begin.year) +
         " AND b_day=" + std::to_string(span.begin.day) +
         " AND b_msec=" + std::to_string(span.begin.msec) +
         " AND e_yr=" + std::to_string(span.end.year) +
         " AND e_day=" + std::to_string(span.end.day) +
         " AND e_msec=" + std::to_string(span.end.msec);
}

// The rows that the record of span of key saw into *seen (none for a record of an earlier
// version, or a catalogue without the table): true, or false (dbErrorMsg) when they cannot be
// read.
bool ReadSeenRows(DataKey key, const CatalogueSpan &span, std::vector<SeenRow> *seen) {
  const std::string sql =
      "SELECT entry_table, row_b_yr, row_b_day, row_b_msec, row_e_yr, row_e_day, row_e_msec "
      "FROM mirrored_span_rows WHERE " +
      RecordOf(key, span);
  DbResult result = dbQueryStore(sql.c_str());
  if (!result) {
    const std::string failure = dbErrorMsg();
    if (FailedForMissingTable("mirrored_span_rows")) return true;
    SQL_dbSetError(("mirrored_span_rows: " + failure).c_str());
    return false;
  }
  while (char **row = dbFetchRow(result)) {
    SeenRow rowSeen{row[0] ? row[0] : "", {}};
    // A row seen whose times cannot be read is one no local row matches: no table.
    if (!RowSpan(row + 1, &rowSeen.times)) rowSeen.table.clear();
    seen->push_back(rowSeen);
  }
  dbFreeResult(result);
  return true;
}

// Whether the record holds for its span: the rows there now are no fewer than it counts, and
// every row it saw is among them, unchanged. True with *holds, or false (dbErrorMsg).
bool RecordHolds(DataKey key, const RecordedSpan &recorded, bool *holds) {
  HeldRows held;
  std::vector<SeenRow> seen;
  if (!LocalRowsMeeting(key, recorded.span, &held) || !ReadSeenRows(key, recorded.span, &seen))
    return false;
  *holds = held.count >= recorded.rows;
  for (const SeenRow &row : seen)
    if (!held.rows.count(row)) *holds = false;
  return true;
}

// The table is looked for first: a login that may not create tables (MySQL checks the right
// before it looks whether the table exists) gets no statement it must be refused.
bool MakeTable(const char *table, const char *create) {
  if (dbQueryExec((std::string("SELECT 1 FROM ") + table + " WHERE 1=0").c_str()) == 1) return true;
  return !FailedForMissingTable(table) || dbQueryExec(create) == 1;
}

// The record's key values (data_key and the span's six times), as texts.
std::vector<std::string> RecordValues(DataKey key, const CatalogueSpan &span) {
  return {std::to_string(key),
          std::to_string(span.begin.year),
          std::to_string(span.begin.day),
          std::to_string(span.begin.msec),
          std::to_string(span.end.year),
          std::to_string(span.end.day),
          std::to_string(span.end.msec)};
}

// Runs sql with values bound in order: dbQueryExecBound's answer.
int ExecBound(const char *sql, const std::vector<std::string> &values) {
  std::vector<const char *> parameters;
  for (const std::string &value : values) parameters.push_back(value.c_str());
  return dbQueryExecBound(sql, parameters.data(), static_cast<int>(parameters.size()));
}

// Replaces the rows that the record of span of key saw with those of held.
bool RecordSeenRows(DataKey key, const CatalogueSpan &span, const HeldRows &held) {
  const std::vector<std::string> record = RecordValues(key, span);
  if (ExecBound("DELETE FROM mirrored_span_rows WHERE data_key=? AND b_yr=? AND b_day=? AND "
                "b_msec=? AND e_yr=? AND e_day=? AND e_msec=?",
                record) != 1)
    return false;
  for (const SeenRow &row : held.rows) {
    std::vector<std::string> values = record;
    const CatalogueSpan &t = row.times;
    for (const std::string &value :
         {row.table, std::to_string(t.begin.year), std::to_string(t.begin.day),
          std::to_string(t.begin.msec), std::to_string(t.end.year), std::to_string(t.end.day),
          std::to_string(t.end.msec)})
      values.push_back(value);
    if (ExecBound("REPLACE INTO mirrored_span_rows (data_key, b_yr, b_day, b_msec, e_yr, e_day, "
                  "e_msec, entry_table, row_b_yr, row_b_day, row_b_msec, row_e_yr, row_e_day, "
                  "row_e_msec) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  values) != 1)
      return false;
  }
  return true;
}

}  // namespace

bool operator<(const SeenRow &a, const SeenRow &b) {
  const auto key = [](const SeenRow &r) {
    const CatalogueSpan &t = r.times;
    return std::tie(r.table, t.begin.year, t.begin.day, t.begin.msec, t.end.year, t.end.day,
                    t.end.msec);
  };
  return key(a) < key(b);
}

bool RowSpan(char **row, CatalogueSpan *span) {
  CatalogueRowSpan read;
  if (!ReadCatalogueRowTime(row, 6, 0, &read.begin) || !ReadCatalogueRowTime(row, 6, 3, &read.end))
    return false;
  *span = read;
  return true;
}

std::vector<CatalogueSpan> UncoveredSpans(const std::vector<CatalogueSpan> &recorded,
                                          const CatalogueSpan &span) {
  const SpanTime end = LastOf(span);
  std::vector<CatalogueSpan> covering;
  for (const CatalogueSpan &r : recorded)
    if (Covers(r, span)) covering.push_back(r);
  std::sort(covering.begin(), covering.end(), [](const CatalogueSpan &a, const CatalogueSpan &b) {
    return Number(a.begin) < Number(b.begin);
  });
  std::vector<CatalogueSpan> uncovered;
  // Everything before from is covered, and a recorded span covers its ends: a part asked
  // begins after the end of the span before it and ends before the begin of the span after it,
  // so it holds no recorded millisecond, and spans that meet at consecutive milliseconds leave
  // nothing between them.
  SpanTime from = span.begin;
  for (const CatalogueSpan &r : covering) {
    if (Number(r.end) < Number(from)) continue;  // within what is covered already
    if (Number(r.begin) > Number(from)) uncovered.push_back({from, Before(r.begin)});
    from = After(r.end);
  }
  if (Number(from) <= Number(end)) uncovered.push_back({from, end});
  return uncovered;
}

std::string OverlapCondition(const CatalogueSpan &span) {
  char condition[200];
  std::snprintf(condition, sizeof condition,
                "BETWEEN_TIMES(b_yr, b_day, b_msec, e_yr, e_day, e_msec, %ld, %ld, %ld, %ld, %ld, "
                "%ld) > 0",
                span.begin.year, span.begin.day, span.begin.msec, span.end.year, span.end.day,
                span.end.msec);
  return condition;
}

MirrorRecord ReadMirrorRecord(DataKey key) {
  MirrorRecord record;
  const std::string sql =
      "SELECT b_yr, b_day, b_msec, e_yr, e_day, e_msec, copied_rows FROM mirrored_spans WHERE "
      "data_key=" +
      std::to_string(key);
  DbResult result = dbQueryStore(sql.c_str());
  if (!result) {
    // A catalogue that never held a mirror's rows has no table. Any other failure leaves the
    // record unknown: taken for none, a mirrored source would count as the catalogue's own and
    // the parts of its span that no remote answered for would go unasked.
    const std::string failure = dbErrorMsg();
    record.readable = FailedForMissingTable("mirrored_spans");
    if (!record.readable) SQL_dbSetError(("mirrored_spans: " + failure).c_str());
    return record;
  }
  while (char **row = dbFetchRow(result)) {
    RecordedSpan recorded;
    if (RowSpan(row, &recorded.span)) {  // one without times covers nothing
      if (!ParseNumber(row[6], &recorded.rows)) recorded.rows = -1;
      record.spans.push_back(recorded);
    }
    record.mirrored = true;
  }
  dbFreeResult(result);
  return record;
}

bool LocalRowsMeeting(DataKey key, const CatalogueSpan &span, HeldRows *held) {
  *held = {};
  for (const char *table : kEntryTables)
    if (!ReadRowsMeeting(table, key, span, held)) return false;
  return true;
}

// A span whose record counts more rows than are left, or whose rows seen are not all still there
// as they were, has lost rows (a mirror writes only what is missing, the catalogue fetch program
// adds rows), and which ones the remote holds is not known: the remote must be asked for the span
// again. A count that is not a number tells nothing: the record is as if it were not there.
bool VouchingSpans(DataKey key, const MirrorRecord &record, const CatalogueSpan &job,
                   std::vector<CatalogueSpan> *vouching, bool *failing) {
  vouching->clear();
  *failing = false;
  for (const RecordedSpan &recorded : record.spans) {
    if (recorded.rows < 0 || !Covers(recorded.span, job)) continue;
    bool holds = false;
    if (!RecordHolds(key, recorded, &holds)) return false;
    if (holds)
      vouching->push_back(recorded.span);
    else
      *failing = true;
  }
  return true;
}

bool MakeMirroredSpansTable() { return MakeTable("mirrored_spans", kCreateTable); }

bool MakeSeenRowsTable() { return MakeTable("mirrored_span_rows", kCreateSeenRowsTable); }

bool RecordMirroredSpan(DataKey key, const CatalogueSpan &span, const HeldRows &held,
                        const char *server, bool withRows) {
  std::vector<std::string> values = RecordValues(key, span);
  values.push_back(std::to_string(held.count));
  values.push_back(std::string(server ? server : "").substr(0, kServerLength));
  values.push_back(AskedAt());
  return ExecBound(
             "REPLACE INTO mirrored_spans (data_key, b_yr, b_day, b_msec, e_yr, e_day, "
             "e_msec, copied_rows, server, asked_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             values) == 1 &&
         (!withRows || RecordSeenRows(key, span, held));
}
