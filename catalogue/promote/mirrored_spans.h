// The catalogue mirror's record of what it asked: for each source whose rows it has copied, the
// spans of time for which a remote catalogue was asked and answered (an answer of no rows
// counts), kept in the local catalogue's table mirrored_spans and written in the same
// transaction as the rows the answer brought; and the arithmetic that tells which parts of a
// job's span no recorded span covers.
//
// A remote's answer for a span holds every row that between_times finds for it: each row that
// begins inside the span (ends included), or begins before it and ends after its begin. So a row
// is found for every closed span that meets it, and a job's span that recorded spans cover as
// closed spans has each remote row it needs in the local catalogue already. Catalogue times are
// whole milliseconds: spans that meet at consecutive milliseconds cover all between them.
//
// The table (made by MakeMirroredSpansTable when missing; the same statement on SQLite and
// MySQL): data_key, b_yr, b_day, b_msec, e_yr, e_day, e_msec (the span asked), copied_rows (the
// source's local rows in both tables that met the span once the answer was in; records written
// before this count was kept hold the rows their answer added, fewer still), server (the
// remote's host) and asked_at (UTC, "YYYY-MM-DD HH:MM:SS"), one row per source and span.
//
// Beside it, the table mirrored_span_rows (made with it, written in the same transaction as the
// record) holds the rows each record saw: per source and span, each row's table (entry_table)
// and six times (row_b_yr ... row_e_msec). A record vouches for its span only while every row it
// saw is still there with the same times, whatever rows were added since: a row removed or
// changed means the local catalogue no longer holds what the remote answered. A record written
// by an earlier version, which saw no rows, is checked by its count alone: rows are only ever
// added to a span, so fewer than it counts means that rows have gone (a row removed while
// another was added, or a row changed, passes that check).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "catalogue/db/catalogue_row_time.h"
#include "catalogue/db/db.h"

// A catalogue time (year, day of year, milliseconds of day) and a span of them, both ends
// included: the times the catalogue's reader of rows' times gives.
using SpanTime = CatalogueRowTime;
using CatalogueSpan = CatalogueRowSpan;

// The span of a catalogue row's first six columns (b_yr, b_day, b_msec, e_yr, e_day, e_msec),
// read as every catalogue query reads them (ReadCatalogueRowTime): true, or false when a column
// is missing or no whole number.
bool RowSpan(char **row, CatalogueSpan *span);

// The parts of span that no recorded span covers, in time order, each closed: it begins where
// span begins or at the millisecond after a recorded span's end, and ends at the millisecond
// before a recorded span's begin or where span ends (a millisecond of a day is 0 to 86399999,
// and the one after a day's last is the next day's first). So each holds only milliseconds no
// recorded span covers. An end before its begin stands for the begin alone (between_times then
// finds the rows that hold the begin); recorded spans that end before they begin cover nothing.
std::vector<CatalogueSpan> UncoveredSpans(const std::vector<CatalogueSpan> &recorded,
                                          const CatalogueSpan &span);

// The SQL condition that a catalogue row (columns b_yr ... e_msec) meets span.
std::string OverlapCondition(const CatalogueSpan &span);

// A span recorded as asked, and its count of rows (copied_rows; -1 when it is not a number).
struct RecordedSpan {
  CatalogueSpan span;
  long rows = -1;
};

// What the local catalogue records of one source.
struct MirrorRecord {
  bool readable = true;   // false: the record could not be read, nor the table found missing
                          // (dbErrorMsg)
  bool mirrored = false;  // the source has a record: the mirror has copied rows of it
  std::vector<RecordedSpan> spans;
};

// The record of key. Only a catalogue without the table has recorded nothing: any other
// failure to read it (a lock not given in time, a lost connection, a login that may not read
// it, other columns) leaves it unreadable.
MirrorRecord ReadMirrorRecord(DataKey key);
// A catalogue row as a record saw it: its table and its six times.
struct SeenRow {
  std::string table;
  CatalogueSpan times;
};
bool operator<(const SeenRow &a, const SeenRow &b);

// The local rows of a source that meet a span: how many there are, and those of them whose times
// can be read.
struct HeldRows {
  long count = 0;
  std::set<SeenRow> rows;
};

// The rows of key in m_entries and hd_entries that meet span, each table read within the key's
// bounds by the catalogue's reader of rows' times (ReadServingRows): true, or false with the
// failure recorded (dbErrorMsg).
bool LocalRowsMeeting(DataKey key, const CatalogueSpan &span, HeldRows *held);
// Which recorded spans of record that meet job still vouch for their rows: those whose local
// rows are no fewer than their count and hold every row the record saw, unchanged. A record
// whose count is not a number counts for nothing: it neither vouches nor fails. Fills *vouching
// with them and *failing with whether a span that meets job has lost or changed rows; true, or
// false with the failure recorded (dbErrorMsg) when the rows cannot be read.
bool VouchingSpans(DataKey key, const MirrorRecord &record, const CatalogueSpan &job,
                   std::vector<CatalogueSpan> *vouching, bool *failing);
// Makes the table when it is missing, with no statement when it is there: true, or false with
// the failure recorded (dbErrorMsg) when it is missing and could not be made. A table that is
// there but cannot be read, or one not known to be missing, is left as it is (true): reading
// and writing the record then fail. Runs outside a transaction (a MySQL catalogue commits any
// open one at a table statement).
bool MakeMirroredSpansTable();
// The same for mirrored_span_rows, the rows the records saw.
bool MakeSeenRowsTable();
// Records that server answered for span of key, the source then holding held there
// (LocalRowsMeeting), with the rows seen when withRows (mirrored_span_rows is there): true, or
// false with the failure recorded (dbErrorMsg). A record of the same span is replaced, with the
// rows it saw.
bool RecordMirroredSpan(DataKey key, const CatalogueSpan &span, const HeldRows &held,
                        const char *server, bool withRows);
