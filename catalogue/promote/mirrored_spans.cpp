// The catalogue mirror's record of asked spans and the span arithmetic (see mirrored_spans.h).
#include "catalogue/promote/mirrored_spans.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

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

// Whether the statement on mirrored_spans that has just failed failed because the table is
// missing. MySQL says so by the failure's number (a login that may not see the table gets
// another one); SQLite by its schema, which is asked. Anything else, the schema's answer failing
// too, is not a missing table: the table's lock not given in time, a lost connection, a login
// that may not read it, a table of other columns.
bool FailedForMissingTable() {
  if (dbIsMySQL()) return dbBadQuery() == kMySqlNoSuchTable;
  DbResult result = dbQueryStore(
      "SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table', 'view') AND "
      "name='mirrored_spans' COLLATE NOCASE");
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

// The rows of key in table that meet span: their number, or -1 (dbErrorMsg).
long RowsMeeting(const char *table, DataKey key, const CatalogueSpan &span) {
  std::string meeting;
  if (!SourceRowsMeeting(table, key, span, &meeting)) return -1;
  const std::string sql = std::string("SELECT COUNT(*) FROM ") + table + " WHERE " + meeting;
  DbResult result = dbQueryStore(sql.c_str());
  if (!result) return -1;
  char **row = dbFetchRow(result);
  long rows = -1;
  if (!row || !ParseNumber(row[0], &rows))
    SQL_dbSetError((std::string(table) + ": no count").c_str());
  dbFreeResult(result);
  return rows;
}

}  // namespace

bool RowSpan(char **row, CatalogueSpan *span) {
  CatalogueRowTime begin, end;
  if (!ReadCatalogueRowTime(row, 6, 0, &begin) || !ReadCatalogueRowTime(row, 6, 3, &end))
    return false;
  *span = {{begin.year, begin.day, begin.msec}, {end.year, end.day, end.msec}};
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

bool SourceRowsMeeting(const char *table, DataKey key, const CatalogueSpan &span,
                       std::string *condition) {
  std::string bounds;
  if (!SQL_dbSearchBounds(table, key, span.begin.year, span.begin.day, span.begin.msec,
                          span.end.year, span.end.day, span.end.msec, &bounds))
    return false;
  *condition =
      "data_key=" + std::to_string(key) + " AND " + bounds + " AND " + OverlapCondition(span);
  return true;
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
    record.readable = FailedForMissingTable();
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

long LocalRowsMeeting(DataKey key, const CatalogueSpan &span) {
  const long descriptions = RowsMeeting("m_entries", key, span);
  const long headerData = descriptions < 0 ? -1 : RowsMeeting("hd_entries", key, span);
  return headerData < 0 ? -1 : descriptions + headerData;
}

// Rows are only ever added to a span (a mirror writes what is missing, the catalogue fetch
// program adds rows), so a span holding fewer rows than when it was recorded has lost rows, and
// which ones is not known: the remote must be asked for the span again.
bool VouchingSpans(DataKey key, const MirrorRecord &record, const CatalogueSpan &job,
                   std::vector<CatalogueSpan> *vouching, bool *failing) {
  vouching->clear();
  *failing = false;
  for (const RecordedSpan &recorded : record.spans) {
    if (!Covers(recorded.span, job)) continue;
    const long held = recorded.rows < 0 ? 0 : LocalRowsMeeting(key, recorded.span);
    if (held < 0) return false;
    if (recorded.rows >= 0 && held >= recorded.rows)
      vouching->push_back(recorded.span);
    else
      *failing = true;
  }
  return true;
}

// The table is looked for first: a login that may not create tables (MySQL checks the right
// before it looks whether the table exists) gets no statement it must be refused.
bool MakeMirroredSpansTable() {
  if (dbQueryExec("SELECT 1 FROM mirrored_spans WHERE 1=0") == 1) return true;
  return !FailedForMissingTable() || dbQueryExec(kCreateTable) == 1;
}

bool RecordMirroredSpan(DataKey key, const CatalogueSpan &span, long heldRows, const char *server) {
  const std::string values[10] = {std::to_string(key),
                                  std::to_string(span.begin.year),
                                  std::to_string(span.begin.day),
                                  std::to_string(span.begin.msec),
                                  std::to_string(span.end.year),
                                  std::to_string(span.end.day),
                                  std::to_string(span.end.msec),
                                  std::to_string(heldRows),
                                  std::string(server ? server : "").substr(0, kServerLength),
                                  AskedAt()};
  const char *parameters[10];
  for (int i = 0; i < 10; ++i) parameters[i] = values[i].c_str();
  return dbQueryExecBound(
             "REPLACE INTO mirrored_spans (data_key, b_yr, b_day, b_msec, e_yr, e_day, e_msec, "
             "copied_rows, server, asked_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             parameters, 10) == 1;
}
