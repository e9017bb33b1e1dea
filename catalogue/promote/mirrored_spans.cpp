// The catalogue mirror's record of asked spans and the span arithmetic (see mirrored_spans.h).
#include "catalogue/promote/mirrored_spans.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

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

// The time number of the millisecond after the one numbered t: the next of its day, or after a
// day's last millisecond (86399999) the first of the next day, the next year's first day after
// a year's last. Between the two there is no catalogue time a row could begin or end at.
CatalogueTimeNumber NextMillisecond(CatalogueTimeNumber t) {
  const CatalogueTimeNumber kDayFactor = 144000000, kLastOfDay = 86399999;
  CatalogueTimeNumber day = t / kDayFactor, msec = t % kDayFactor;
  if (msec < 0) {
    msec += kDayFactor;
    --day;
  }
  return msec < kLastOfDay ? t + 1 : (day + 1) * kDayFactor;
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

}  // namespace

bool RowSpan(char **row, CatalogueSpan *span) {
  long *const fields[6] = {&span->begin.year, &span->begin.day, &span->begin.msec,
                           &span->end.year,   &span->end.day,   &span->end.msec};
  for (int i = 0; i < 6; ++i)
    if (!ParseNumber(row[i], fields[i])) return false;
  return true;
}

std::vector<CatalogueSpan> UncoveredSpans(const std::vector<CatalogueSpan> &recorded,
                                          const CatalogueSpan &span) {
  const SpanTime end = Number(span.end) < Number(span.begin) ? span.begin : span.end;
  std::vector<CatalogueSpan> covering;
  for (const CatalogueSpan &r : recorded)
    if (Number(r.begin) <= Number(r.end) && Number(r.begin) <= Number(end) &&
        Number(r.end) >= Number(span.begin))
      covering.push_back(r);
  std::sort(covering.begin(), covering.end(), [](const CatalogueSpan &a, const CatalogueSpan &b) {
    return Number(a.begin) < Number(b.begin);
  });
  std::vector<CatalogueSpan> uncovered;
  // Everything before reached is covered; reached itself is covered once a span holds it, and
  // then the first time that may be uncovered is the millisecond after it: spans that meet at
  // consecutive milliseconds leave nothing between them.
  SpanTime reached = span.begin;
  bool reachedCovered = false;
  const auto firstUncovered = [&] {
    return reachedCovered ? NextMillisecond(Number(reached)) : Number(reached);
  };
  for (const CatalogueSpan &r : covering) {
    if (Number(r.end) < Number(reached)) continue;  // within what is covered already
    if (Number(r.begin) > firstUncovered()) uncovered.push_back({reached, r.begin});
    reached = r.end;
    reachedCovered = true;
  }
  if (firstUncovered() <= Number(end)) uncovered.push_back({reached, end});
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
      "SELECT b_yr, b_day, b_msec, e_yr, e_day, e_msec FROM mirrored_spans WHERE "
      "data_key=" +
      std::to_string(key);
  DbResult result = dbQueryStore(sql.c_str());
  if (!result) {
    // A catalogue that never held a mirror's rows has no table; one that has it must answer.
    record.readable = !MirroredSpansTableExists();
    if (!record.readable) SQL_dbSetError(("mirrored_spans: " + std::string(dbErrorMsg())).c_str());
    return record;
  }
  while (char **row = dbFetchRow(result)) {
    CatalogueSpan span;
    if (RowSpan(row, &span)) record.spans.push_back(span);  // one without times covers nothing
    record.mirrored = true;
  }
  dbFreeResult(result);
  return record;
}

bool MirroredSpansTableExists() {
  return dbQueryExec("SELECT 1 FROM mirrored_spans WHERE 1=0") == 1;
}

// The table is looked for first: a login that may not create tables (MySQL checks the right
// before it looks whether the table exists) gets no statement it must be refused.
bool MakeMirroredSpansTable() {
  return MirroredSpansTableExists() || dbQueryExec(kCreateTable) == 1;
}

bool RecordMirroredSpan(DataKey key, const CatalogueSpan &span, int copiedRows,
                        const char *server) {
  const std::string values[10] = {std::to_string(key),
                                  std::to_string(span.begin.year),
                                  std::to_string(span.begin.day),
                                  std::to_string(span.begin.msec),
                                  std::to_string(span.end.year),
                                  std::to_string(span.end.day),
                                  std::to_string(span.end.msec),
                                  std::to_string(copiedRows),
                                  std::string(server ? server : "").substr(0, kServerLength),
                                  AskedAt()};
  const char *parameters[10];
  for (int i = 0; i < 10; ++i) parameters[i] = values[i].c_str();
  return dbQueryExecBound(
             "REPLACE INTO mirrored_spans (data_key, b_yr, b_day, b_msec, e_yr, e_day, e_msec, "
             "copied_rows, server, asked_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             parameters, 10) == 1;
}
