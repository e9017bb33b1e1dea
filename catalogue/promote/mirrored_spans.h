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
// rows the answer added to the local catalogue), server (the remote's host) and asked_at (UTC,
// "YYYY-MM-DD HH:MM:SS"), one row per source and span.
#pragma once

#include <string>
#include <vector>

#include "catalogue/db/db.h"

// A catalogue time: year, day of year, milliseconds of day.
struct SpanTime {
  long year = 0;
  long day = 0;
  long msec = 0;
};

// A span of catalogue time, both ends included.
struct CatalogueSpan {
  SpanTime begin;
  SpanTime end;
};

// The span of a catalogue row's first six columns (b_yr, b_day, b_msec, e_yr, e_day, e_msec):
// true, or false when a column is missing or not a whole number from 0 to 2^31-1.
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

// What the local catalogue records of one source.
struct MirrorRecord {
  bool readable = true;   // false: the record could not be read, nor the table found missing
                          // (dbErrorMsg)
  bool mirrored = false;  // the source has a record: the mirror has copied rows of it
  std::vector<CatalogueSpan> spans;
};

// The record of key. Only a catalogue without the table has recorded nothing: any other
// failure to read it (a lock not given in time, a lost connection, a login that may not read
// it, other columns) leaves it unreadable.
MirrorRecord ReadMirrorRecord(DataKey key);
// Makes the table when it is missing, with no statement when it is there: true, or false with
// the failure recorded (dbErrorMsg) when it is missing and could not be made. A table that is
// there but cannot be read, or one not known to be missing, is left as it is (true): reading
// and writing the record then fail. Runs outside a transaction (a MySQL catalogue commits any
// open one at a table statement).
bool MakeMirroredSpansTable();
// Records that server answered for span of key, its answer adding copiedRows rows: true, or
// false with the failure recorded (dbErrorMsg). A record of the same span is replaced.
bool RecordMirroredSpan(DataKey key, const CatalogueSpan &span, int copiedRows, const char *server);
