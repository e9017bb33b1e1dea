// The one reader of a catalogue row's time for every SQL catalogue query: the texts of b_yr,
// b_day, b_msec, e_yr, e_day, e_msec as either back end gives them (SQLite integers, reals
// such as "2004.0" and texts, MySQL decimals such as "7.00", "099", negative milliseconds) read
// into whole numbers, the rows that serve a span chosen by between_times' rule and put in the
// order of their time numbers, whatever the columns' types. SQL only narrows which rows are
// read: data_key and the search bounds of SQL_dbSearchBounds (a condition that keeps every row
// that can serve). No between_times, ORDER BY or LIMIT goes into the statement: the engines' own
// reading of a text or real ("100.7" as 100) would drop or order rows that this reader refuses or
// orders otherwise, and a row it refuses must reach it. The statements hold only the program's
// own names and numbers.
#pragma once

#include <string>
#include <vector>

#include "catalogue/db/db.h"
#include "catalogue/db/mysql_functions/time_order.h"

// A catalogue time: year, day of year, milliseconds of day.
struct CatalogueRowTime {
  long year = 0;
  long day = 0;
  long msec = 0;
};

// A catalogue row's begin and end.
struct CatalogueRowSpan {
  CatalogueRowTime begin;
  CatalogueRowTime end;
};

// The whole number that text writes: decimal digits with an optional sign, optionally followed
// by a point and zeros only ("2004", "099", "-5", "2004.0", "7.00"), from -2^31 to 2^31-1.
// False for anything else ("100.7", "abc", "", null, out of range).
bool ReadCatalogueWholeNumber(const char *text, long *value);

// The time in columns first, first+1 and first+2 of a fetched row of columns columns: true, or
// false when a column is missing or not a whole number.
bool ReadCatalogueRowTime(char **row, int columns, int first, CatalogueRowTime *time);

// The time number of t (catalogue_time_number): the order of catalogue times.
CatalogueTimeNumber CatalogueRowTimeNumber(const CatalogueRowTime &t);

// Whether a comes before b: by time number, and times of one number written in different ways
// (2003's day 366, 2004's day 1) by year, day and milliseconds, so that no answer hangs on the
// order a table keeps its rows in.
bool CatalogueRowTimeEarlier(const CatalogueRowTime &a, const CatalogueRowTime &b);

// The rows of key in table (hd_entries or m_entries) that serve the span from begin to end
// (between_times' rule), read from the rows of key within SQL_dbSearchBounds, earliest begin
// first (CatalogueRowTimeEarlier; rows of equal begins as the table gave them). Answers 1;
// DB_OPEN_FAILED when the table cannot be read; DB_FIELD_FAILED when a row's answer hangs on a time
// that is no whole number (its begin; its end, unless the row begins after the whole span), the
// recorded text (dbErrorMsg) naming the table, the source and the row's six texts.
int ReadServingRows(const char *table, DataKey key, const CatalogueRowTime &begin,
                    const CatalogueRowTime &end, std::vector<CatalogueRowSpan> *rows);

// Every row of result (six time columns first; table's rows of key) in the order of their
// begins: 1, or DB_FIELD_FAILED with the failure recorded as above when a time is no whole
// number. The result stays the caller's to free.
int ReadRowSpans(DbResult result, const char *table, DataKey key,
                 std::vector<CatalogueRowSpan> *rows);
