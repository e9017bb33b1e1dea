// List building over the SQL catalogues (SQLite or MySQL): one query per source and file kind
// on hd_entries or m_entries, its rows tested and put in time order by the catalogue's reader of
// rows' times (ReadServingRows), whatever the time columns' types; a row whose times are no
// whole numbers fails the listing, as it fails the look-up. A source's catalogue data are fetched
// for the span (its remote catalogue copied, else the catalogue fetch program run) once per
// listing: when a table holds none of its rows there, and, for a source whose rows the catalogue
// mirror has copied, when parts of the span have no record of a remote's answer, or one whose rows
// have gone since (or the record cannot be read). When nobody answers, a table without rows lists
// none; rows of a source whose span was left partly unasked fail the listing.
#include <cstdio>
#include <memory>
#include <string>

#include "catalogue/db/db.h"
#include "catalogue/db/sql.h"
#include "catalogue/promote/mirror_database.h"
#include "catalogue/promote/promote.h"

namespace {

const char *TableOfKind(int kind) {
  return kind == ZOLK_MUBE_BINARY || kind == ZOLK_MUBE_TEXT ? "m_entries" : "hd_entries";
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
  incompleteListing_.clear();
  for (size_t i = 0; i < keys_.size() && count < limit; ++i) {
    currentSource_ = static_cast<int>(i);
    spanAsked_ = rowsFound_ = false;
    const std::string unasked = AskUnrecordedParts_SQL(flags);
    count += ListKinds_SQL(flags, which, limit, QueryEntriesCallback);
    // Without rows of the source in the span, the listing is the catalogue's answer (no
    // entries: the job finds no data). The rows it has would be taken for all there are, and the
    // job would convert part of its span with exit status 0.
    if (!unasked.empty() && rowsFound_ && incompleteListing_.empty()) {
      const std::string begin = begin_.GetTimeStr(TIME_TEXT);
      const std::string end = end_.GetTimeStr(TIME_TEXT);
      incompleteListing_ = std::string("The catalogue holds rows of ") + dbVirtualName(keys_[i]) +
                           " from " + begin + " to " + end +
                           ", but cannot say whether they are all there are: " + unasked +
                           ", and neither a remote catalogue nor the catalogue fetch program "
                           "answered for it now.";
    }
  }
  spanAsked_ = rowsFound_ = false;
  return incompleteListing_.empty() ? count : -1;
}

// The space between one row's end and the next row's begin says nothing of rows missing (a row
// ends where its file's data end, so rows never meet): what a remote answered for is known only
// from the mirror's record. The record only adds asks: a source whose rows the mirror has copied
// gets the parts of the span asked for that no record covers, or whose record no longer holds:
// a row it saw there has gone or changed, or fewer rows are left than it counts (whatever is
// recorded, a table without rows in the span is asked for by MakeList_SQL). A record that cannot be
// read says nothing of what was asked: the whole span is asked.
//
// The record and the rows listed after it are read in one consistent view of the catalogue,
// kept until the listing ends or the catalogue is to be written: read at different moments, a
// mirror's rows could be seen without its record and trusted as the catalogue's own.
std::string Promote::AskUnrecordedParts_SQL(int flags) {
  if (autoMeta_ != ORMAK_TRUE ||
      !(flags & (LIST_MUBE_TEXT | LIST_MUBE_BINARY | LIST_HEADER | LIST_DATA)))
    return "";
  const DataKey key = keys_[static_cast<size_t>(currentSource_)];
  listingView_ = std::make_unique<ConsistentCatalogueView>();
  MirrorRecord record;
  record.readable = false;  // without the view, as one that cannot be read
  if (listingView_->Begin()) record = ReadMirrorRecord(key);
  const std::string unasked = WhyToAsk_SQL(key, record);
  if (unasked.empty()) return "";
  listingView_.reset();  // the span is asked: the catalogue is written
  spanAsked_ = true;
  if (PromoteMetaForSource(key, currentSource_) == 1) return "";
  ReportUncheckedSpan(key);
  return unasked;
}

std::string Promote::WhyToAsk_SQL(DataKey key, const MirrorRecord &record) {
  if (!record.readable)
    return std::string("its record of the spans asked of a remote catalogue cannot be read (") +
           dbErrorMsg() + ")";
  if (!record.mirrored) return "";
  std::vector<CatalogueSpan> vouching;
  bool failing = false;
  if (!VouchingSpans(key, record, JobSpan(), &vouching, &failing))
    return std::string("the rows of its spans asked of a remote catalogue cannot be read (") +
           dbErrorMsg() + ")";
  if (UncoveredSpans(vouching, JobSpan()).empty()) return "";
  return failing ? "rows that its record of the spans asked of a remote catalogue saw there have "
                   "gone from it or changed"
                 : "parts of the span were never asked of a remote catalogue";
}

// A span that had to be asked for and that no remote catalogue nor the catalogue fetch program
// answered for is said to be unchecked, whatever becomes of the listing, with what became of
// each attempt: which of the two failed, and why.
void Promote::ReportUncheckedSpan(DataKey key) {
  const std::string begin = begin_.GetTimeStr(TIME_TEXT);
  const std::string end = end_.GetTimeStr(TIME_TEXT);
  std::string outcome;
  for (const std::string &failure : metaFailures_)
    outcome += (outcome.empty() ? "" : "; ") + failure;
  if (outcome.empty()) outcome = "no fetch server (NetID) is set for it";
  const std::string unchecked = std::string("Promote: the catalogue rows of ") +
                                dbVirtualName(key) + " from " + begin + " to " + end +
                                " cannot be checked: " + outcome;
  SetLastError(unchecked);
  // Standard error gets the whole text: the last error keeps 255 characters.
  std::fprintf(stderr, "%s\n", unchecked.c_str());
}

CatalogueSpan Promote::JobSpan() const {
  return {{begin_.GetYear(), begin_.GetDay(), begin_.GetMSec()},
          {end_.GetYear(), end_.GetDay(), end_.GetMSec()}};
}

int Promote::ListKinds_SQL(int flags, FileStatusType which, int limit, QueryFunction query) {
  continueListing_ = true;
  if (flags & LIST_MUBE_TEXT) MakeList_SQL(ZOLK_MUBE_TEXT, limit, query);
  if ((flags & LIST_MUBE_BINARY) && continueListing_) MakeList_SQL(ZOLK_MUBE_BINARY, limit, query);
  if ((flags & LIST_HEADER) && (flags & LIST_DATA)) {
    if (continueListing_) MakeList_SQL(ZOLK_HEADER_AND_DATA, limit, query);
  } else {
    if ((flags & LIST_HEADER) && continueListing_) MakeList_SQL(ZOLK_HEADER, limit, query);
    if ((flags & LIST_DATA) && continueListing_) MakeList_SQL(ZOLK_DATA, limit, query);
  }
  // The rows are all read: the view ends before their files are shared, which may wait for
  // other runs.
  listingView_.reset();
  int count = 0;
  for (auto &[entry, kind] : readEntries_) count += ListEntry(std::move(entry), kind, which);
  readEntries_.clear();
  // The KEBO file goes first of all: the reader needs it before anything else.
  if (flags & LIST_KEBO) count += ListKEBO(which, true);
  return count;
}

void Promote::MakeList_SQL(int kind, int limit, QueryFunction query) {
  const char *table = TableOfKind(kind);
  DataKey key = keys_[static_cast<size_t>(currentSource_)];
  std::string name = dbVirtualName(key);
  for (bool retried = false;; retried = true) {
    std::vector<CatalogueRowSpan> rows;
    const int status = query(this, table, &rows);
    if (status != 1) {
      std::fprintf(stderr, "Promote::MakeList: %s\n", dbErrorMsg());
      // A row whose times are no whole numbers fails the listing, as it fails the look-up:
      // dropped, it would leave a gap in the product with exit status 0.
      if (status == DB_FIELD_FAILED) {
        if (incompleteListing_.empty()) incompleteListing_ = dbErrorMsg();
        continueListing_ = false;
      }
      return;
    }
    // The files are fetched in the order listed, and the limit keeps the earliest rows.
    if (limit >= 0 && rows.size() > static_cast<size_t>(limit))
      rows.resize(static_cast<size_t>(limit));
    for (const CatalogueRowSpan &span : rows) {
      auto entry = std::make_unique<Entry>();
      entry->SetSource(key);
      entry->SetVirtualName(name.c_str());
      entry->SetBTime(static_cast<unsigned>(span.begin.year), static_cast<unsigned>(span.begin.day),
                      static_cast<unsigned long>(span.begin.msec));
      entry->SetETime(static_cast<unsigned>(span.end.year), static_cast<unsigned>(span.end.day),
                      static_cast<unsigned long>(span.end.msec));
      if (dbIsDefault())
        entry->FillEntry(kind);
      else
        entry->FillEntryName(kind);
      readEntries_.emplace_back(std::move(entry), kind);
    }
    const bool hadRows = !rows.empty();
    rowsFound_ = rowsFound_ || hadRows;
    if (hadRows) return;
    if (retried) {
      continueListing_ = false;
      return;
    }
    SetLastError(std::string("ERROR (no data, trying to promote it): ") + dbErrorMsg());
    // Catalogue data fetched for the span in this listing would give no more.
    if (spanAsked_) {
      continueListing_ = false;
      return;
    }
    spanAsked_ = true;
    listingView_.reset();  // the catalogue is written, by the mirror or the catalogue fetch program
    if (AutoGetMeta(key) == 0) {
      if (autoMeta_ == ORMAK_TRUE) ReportUncheckedSpan(key);
      continueListing_ = false;
      return;
    }
  }
}

int Promote::QueryEntries(const char *table, std::vector<CatalogueRowSpan> *rows) {
  // In time order, as the dBase catalogue lists from its index.
  const CatalogueSpan job = JobSpan();
  return ReadServingRows(table, keys_[static_cast<size_t>(currentSource_)], job.begin, job.end,
                         rows);
}

int Promote::QueryEntriesCallback(Promote *self, const char *table,
                                  std::vector<CatalogueRowSpan> *rows) {
  return self->QueryEntries(table, rows);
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
  spanAsked_ = false;
  return ListKinds_SQL(flags, which, limit, QueryOverlapEntriesCallback);
}

int Promote::QueryOverlapEntries(const char *table, std::vector<CatalogueRowSpan> *rows) {
  char sql[1024];
  auto exec = [&sql]() { dbQueryExec(sql); };
  for (size_t i = 0; i < keys_.size(); ++i) {
    std::snprintf(sql, sizeof sql,
                  "CREATE TEMPORARY TABLE t%d AS SELECT data_key, b_yr, b_day, b_msec, e_yr, "
                  "e_day, e_msec, size, archive_label, archive_date FROM %s WHERE "
                  "DATA_KEY=%lu AND BETWEEN_TIMES(b_yr, b_day, b_msec, e_yr, e_day, e_msec, "
                  "%d, %d, %ld, %d, %d, %ld) > 0;",
                  static_cast<int>(i), table, static_cast<unsigned long>(keys_[i]),
                  begin_.GetYear(), begin_.GetDay(), begin_.GetMSec(), end_.GetYear(),
                  end_.GetDay(), end_.GetMSec());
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
  // The answer in time order, as every listing gives it (the rows of a table come in no set
  // order).
  DbResult result = dbQueryStore("SELECT b_yr, b_day, b_msec, e_yr, e_day, e_msec FROM answer;");
  const int status = result ? ReadRowSpans(result, table, keys_[0], rows) : DB_OPEN_FAILED;
  if (result) dbFreeResult(result);
  std::snprintf(sql, sizeof sql, "DROP TABLE answer");
  exec();
  std::snprintf(sql, sizeof sql, "DROP INDEX index_answer");
  exec();
  return status;
}

int Promote::QueryOverlapEntriesCallback(Promote *self, const char *table,
                                         std::vector<CatalogueRowSpan> *rows) {
  return self->QueryOverlapEntries(table, rows);
}
