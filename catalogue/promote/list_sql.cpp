// List building over the SQL catalogues (SQLite or MySQL): one query per source and file kind
// on hd_entries or m_entries, and the source's catalogue data fetched once when it has no rows;
// local rows that cover the span only in part are completed from the remote catalogue first.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/db/db.h"
#include "catalogue/db/mysql_functions/time_order.h"
#include "catalogue/db/sql.h"
#include "catalogue/promote/promote.h"

namespace {

const char *TableOfKind(int kind) {
  return kind == ZOLK_MUBE_BINARY || kind == ZOLK_MUBE_TEXT ? "m_entries" : "hd_entries";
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

// The begin and end times of a catalogue row (b_yr, b_day, b_msec, e_yr, e_day, e_msec);
// false when a column is missing or is not a number.
bool RowTimes(char **row, long times[6]) {
  for (int i = 0; i < 6; ++i)
    if (!ParseNumber(row[i], &times[i])) return false;
  return true;
}

// The milliseconds of a catalogue time counted from the catalogue's day 0 (the day number of
// catalogue_time_number), for measuring how far rows reach.
CatalogueTimeNumber Milliseconds(long year, long day, long msec) {
  const long long kTimeNumbersPerDay = 144000000;  // catalogue_time_number's factor
  const long long kMsecPerDay = 86400000;
  return catalogue_time_number(year, day, 0) / kTimeNumbersPerDay * kMsecPerDay + msec;
}

}  // namespace

void Promote::AddSource(const char *project, const char *mission, const char *experiment,
                        const char *instrument, const char *virtualInstrument) {
  DataKey key = dbGetDataKey(project, mission, experiment, instrument, virtualInstrument);
  if (key == 0) {
    std::string sql = "INSERT INTO hierarchy VALUES (NULL, " + dbQuoteText(project) + ", " +
                      dbQuoteText(mission) + ", " + dbQuoteText(experiment) + ", " +
                      dbQuoteText(instrument) + ", " + dbQuoteText(virtualInstrument) + ");";
    if (dbQueryExec(sql.c_str()) == 0) {
      SetLastError(std::string("failed to insert ") + project + ", " + mission + ", " + experiment +
                   ", " + instrument + ", " + virtualInstrument +
                   "\nPromote::AddSource - error: " + dbErrorMsg() + "\n");
      std::fprintf(stderr, "%s\n", lastError_.c_str());
    }
    key = dbGetDataKey(project, mission, experiment, instrument, virtualInstrument);
  }
  AddSource(key);
}

int Promote::BuildDBList_SQL(int flags, FileStatusType which, int limit) {
  int count = 0;
  for (size_t i = 0; i < keys_.size() && count < limit; ++i) {
    currentSource_ = static_cast<int>(i);
    spanMirrored_ = CompleteSpanFromRemote_SQL(flags);
    count += ListKinds_SQL(flags, which, limit, QueryEntriesCallback);
  }
  spanMirrored_ = false;
  return count;
}

// A source whose local rows stop short of the span (an earlier job mirrored a narrower one)
// would otherwise be listed, and converted, in part without a word: the remote catalogue is
// asked for the whole span whenever the local rows leave a gap in it. A source without local
// rows in the span is left to the listing's own fetch of its catalogue data, as before.
bool Promote::CompleteSpanFromRemote_SQL(int flags) {
  if (autoMeta_ != ORMAK_TRUE) return false;
  std::vector<const char *> tables;
  if (flags & (LIST_MUBE_TEXT | LIST_MUBE_BINARY)) tables.push_back("m_entries");
  if (flags & (LIST_HEADER | LIST_DATA)) tables.push_back("hd_entries");
  bool someRows = false;
  bool whole = true;
  for (const char *table : tables) {
    const SpanCoverage coverage = LocalCoverage_SQL(table);
    someRows = someRows || coverage != SPAN_EMPTY;
    whole = whole && coverage == SPAN_WHOLE;
  }
  if (!someRows || whole) return false;
  const DataKey key = keys_[static_cast<size_t>(currentSource_)];
  const CServer &servers = *servers_[static_cast<size_t>(currentSource_)];
  for (int c = 0; c < servers.GetNumServers(); ++c)
    if (servers.IsSQL(c) != 1 &&
        PromoteMetaForSource_MYSQL(servers.GetServerIPFromID(c), key, nullptr, nullptr, nullptr,
                                   nullptr, nullptr) != META_NOT_COPIED)
      return true;
  return false;
}

Promote::SpanCoverage Promote::LocalCoverage_SQL(const char *table) {
  const DataKey key = keys_[static_cast<size_t>(currentSource_)];
  const std::string sql = std::string("SELECT b_yr, b_day, b_msec, e_yr, e_day, e_msec FROM ") +
                          table + " WHERE data_key=" + std::to_string(key) + " AND " +
                          OverlapsSpan() + " ORDER BY b_yr, b_day, b_msec;";
  DbResult result = dbQueryStore(sql.c_str());
  if (!result) return SPAN_EMPTY;  // the listing's own query meets the failure and reports it
  CatalogueTimeNumber reached = Milliseconds(begin_.GetYear(), begin_.GetDay(), begin_.GetMSec());
  bool someRows = false;
  bool gap = false;
  while (char **row = dbFetchRow(result)) {
    long t[6];
    if (!RowTimes(row, t)) {
      gap = true;  // a row without times covers nothing
      continue;
    }
    someRows = true;
    if (Milliseconds(t[0], t[1], t[2]) > reached) gap = true;
    reached = std::max(reached, Milliseconds(t[3], t[4], t[5]));
  }
  dbFreeResult(result);
  if (!someRows) return SPAN_EMPTY;
  const bool toTheEnd = reached >= Milliseconds(end_.GetYear(), end_.GetDay(), end_.GetMSec());
  return !gap && toTheEnd ? SPAN_WHOLE : SPAN_PART;
}

std::string Promote::OverlapsSpan() const {
  char condition[200];
  std::snprintf(condition, sizeof condition,
                "BETWEEN_TIMES(b_yr, b_day, b_msec, e_yr, e_day, e_msec, %d, %d, %ld, %d, %d, "
                "%ld) > 0",
                begin_.GetYear(), begin_.GetDay(), begin_.GetMSec(), end_.GetYear(), end_.GetDay(),
                end_.GetMSec());
  return condition;
}

int Promote::ListKinds_SQL(int flags, FileStatusType which, int limit, QueryFunction query) {
  continueListing_ = true;
  int count = 0;
  if (flags & LIST_MUBE_TEXT) count += MakeList_SQL(ZOLK_MUBE_TEXT, which, limit, query);
  if ((flags & LIST_MUBE_BINARY) && continueListing_)
    count += MakeList_SQL(ZOLK_MUBE_BINARY, which, limit, query);
  if ((flags & LIST_HEADER) && (flags & LIST_DATA)) {
    if (continueListing_) count += MakeList_SQL(ZOLK_HEADER_AND_DATA, which, limit, query);
  } else {
    if ((flags & LIST_HEADER) && continueListing_)
      count += MakeList_SQL(ZOLK_HEADER, which, limit, query);
    if ((flags & LIST_DATA) && continueListing_)
      count += MakeList_SQL(ZOLK_DATA, which, limit, query);
  }
  // The KEBO file goes first of all: the reader needs it before anything else.
  if (flags & LIST_KEBO) count += ListKEBO(which, true);
  return count;
}

int Promote::MakeList_SQL(int kind, FileStatusType which, int limit, QueryFunction query) {
  const char *table = TableOfKind(kind);
  DataKey key = keys_[static_cast<size_t>(currentSource_)];
  std::string name = dbVirtualName(key);
  int count = 0;
  for (bool retried = false;; retried = true) {
    DbResult result = query(this, table, limit);
    if (!result) {
      std::fprintf(stderr, "Promote::MakeList: %s\n", dbErrorMsg());
      return count;
    }
    // An empty result may report no columns at all (SQLite): only rows need six.
    if (dbNumRows(result) != 0 && dbNumFields(result) < 6) {
      std::fprintf(stderr, "Promote::MakeList: %s gives fewer than 6 columns\n", table);
      dbFreeResult(result);
      return count;
    }
    while (char **row = dbFetchRow(result)) {
      long t[6];
      if (!RowTimes(row, t)) {
        std::fprintf(stderr, "Promote::MakeList: a row of %s for %s holds no times\n", table,
                     name.c_str());
        continue;
      }
      auto entry = std::make_unique<Entry>();
      entry->SetSource(key);
      entry->SetVirtualName(name.c_str());
      entry->SetBTime(static_cast<unsigned>(t[0]), static_cast<unsigned>(t[1]),
                      static_cast<unsigned long>(t[2]));
      entry->SetETime(static_cast<unsigned>(t[3]), static_cast<unsigned>(t[4]),
                      static_cast<unsigned long>(t[5]));
      if (dbIsDefault())
        entry->FillEntry(kind);
      else
        entry->FillEntryName(kind);
      count += ListEntry(std::move(entry), kind, which);
    }
    bool hadRows = dbNumRows(result) != 0;
    dbFreeResult(result);
    if (hadRows) return count;
    if (retried) {
      continueListing_ = false;
      return count;
    }
    SetLastError(std::string("ERROR (no data, trying to promote it): ") + dbErrorMsg());
    // A remote catalogue that has just answered for the whole span has no more to give.
    if (spanMirrored_ || AutoGetMeta(key) == 0) {
      continueListing_ = false;
      return count;
    }
  }
}

DbResult Promote::QueryEntries(const char *table, int limit) {
  char sql[1024];
  std::snprintf(sql, sizeof sql,
                "SELECT b_yr, b_day, b_msec, e_yr, e_day, e_msec FROM %s WHERE data_key=%lu AND "
                "%s LIMIT %d;",
                table, static_cast<unsigned long>(keys_[static_cast<size_t>(currentSource_)]),
                OverlapsSpan().c_str(), limit);
  return dbQueryStore(sql);
}

DbResult Promote::QueryEntriesCallback(Promote *self, const char *table, int limit) {
  return self->QueryEntries(table, limit);
}

int Promote::BuildDBListOverlap(int flags, FileStatusType which, int limit) {
  if (keys_.empty()) {
    std::fprintf(stderr, "Karsk/BuildDBList: Invalid source!\n");
    return -1;
  }
  if (keys_.size() == 1) {
    std::printf("You must choose more than one source!\n");
    return -1;
  }
  currentSource_ = 0;
  return ListKinds_SQL(flags, which, limit, QueryOverlapEntriesCallback);
}

DbResult Promote::QueryOverlapEntries(const char *table, int limit) {
  char sql[1024];
  auto exec = [&sql]() { dbQueryExec(sql); };
  for (size_t i = 0; i < keys_.size(); ++i) {
    std::snprintf(sql, sizeof sql,
                  "CREATE TEMPORARY TABLE t%d AS SELECT data_key, b_yr, b_day, b_msec, e_yr, "
                  "e_day, e_msec, size, archive_label, archive_date FROM %s WHERE "
                  "DATA_KEY=%lu AND BETWEEN_TIMES(b_yr, b_day, b_msec, e_yr, e_day, e_msec, "
                  "%d, %d, %ld, %d, %d, %ld) > 0 LIMIT %d;",
                  static_cast<int>(i), table, static_cast<unsigned long>(keys_[i]),
                  begin_.GetYear(), begin_.GetDay(), begin_.GetMSec(), end_.GetYear(),
                  end_.GetDay(), end_.GetMSec(), limit);
    exec();
  }
  std::snprintf(sql, sizeof sql,
                "CREATE TEMPORARY TABLE answer (data_key INT NOT NULL, b_yr YEAR NOT NULL, "
                "b_day SMALLINT UNSIGNED NOT NULL, b_msec INT UNSIGNED NOT NULL, e_yr YEAR NOT "
                "NULL, e_day SMALLINT UNSIGNED NOT NULL, e_msec INT UNSIGNED NOT NULL, size "
                "MEDIUMINT UNSIGNED, archive_label CHAR, archive_date TIMESTAMP, PRIMARY KEY "
                "(data_key, b_yr, b_day, b_msec) );");
  exec();
  std::snprintf(sql, sizeof sql,
                "CREATE INDEX index_answer ON answer (data_key, b_yr, b_day, b_msec);");
  exec();
  // A row of the first source that overlaps rows of several others is in the answer once:
  // the later insertions skip it instead of failing whole.
  const char *insert = dbIsMySQL() ? "INSERT IGNORE INTO" : "INSERT OR IGNORE INTO";
  for (size_t i = 1; i < keys_.size(); ++i) {
    int n = static_cast<int>(i);
    std::snprintf(sql, sizeof sql,
                  "%s answer SELECT DISTINCT t0.data_key, t0.b_yr, t0.b_day, "
                  "t0.b_msec, t0.e_yr, t0.e_day, t0.e_msec, t0.size, t0.archive_label, "
                  "t0.archive_date FROM t0,t%d WHERE BETWEEN_TIMES(t0.b_yr, t0.b_day, "
                  "t0.b_msec, t0.e_yr, t0.e_day, t0.e_msec,t%d.b_yr, t%d.b_day, t%d.b_msec, "
                  "t%d.e_yr, t%d.e_day, t%d.e_msec) > 0;",
                  insert, n, n, n, n, n, n, n);
    exec();
    std::snprintf(sql, sizeof sql, "DROP TABLE t%d", n);
    exec();
  }
  std::snprintf(sql, sizeof sql, "DROP TABLE t0");
  exec();
  DbResult result = dbQueryStore("SELECT b_yr, b_day, b_msec, e_yr, e_day, e_msec FROM answer;");
  std::snprintf(sql, sizeof sql, "DROP TABLE answer");
  exec();
  std::snprintf(sql, sizeof sql, "DROP INDEX index_answer");
  exec();
  return result;
}

DbResult Promote::QueryOverlapEntriesCallback(Promote *self, const char *table, int limit) {
  return self->QueryOverlapEntries(table, limit);
}
