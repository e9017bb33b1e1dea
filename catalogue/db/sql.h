// The SQL catalogue back ends (an SQLite file, a MySQL server): the cells both share in the
// dispatch table (keys and names from the hierarchy table, the file look-up in hd_entries and
// m_entries, the error text), and the quoting of texts for their SQL. The back ends' own
// cells are declared in sqlite.h and mysql.h.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "catalogue/db/db.h"

// --- Shared cells ------------------------------------------------------------------------

// The data_key of the hierarchy row of five names; when the table has none (or the query
// fails), the configuration's key of the names (0 when they name no source). The names go
// into the statement as quoted literals, so any text keeps the statement's meaning.
DataKey SQL_dbGetDataKey(const char *project, const char *mission, const char *experiment,
                         const char *instrument, const char *virtualInstrument);

// The five names of key's hierarchy row into buffers of DB_NAME_SIZE bytes (longer names are
// cut; SQL NULL gives an empty name): 1. A key the table lacks answers the configuration's
// names (1), or 0 when the configuration does not know it either; a failed query answers 0.
// The names of the last key found in the table are remembered, so asking again for the same
// key runs no query; closing the back end forgets them.
int SQL_dbKeyToStrings(DataKey key, char *project, char *mission, char *experiment,
                       char *instrument, char *virtualInstrument);

// The virtual instrument's name of key from its hierarchy row, remembered as above; a key
// the table lacks (or a failed query) answers the configuration's name, and one the
// configuration lacks too leaves the buffer as it was; key 0 answers Vexor_dbVirtualName(0).
// The text lives in a buffer of this function.
const char *SQL_dbVirtualName(DataKey key);

// The file look-up of dbZOLKGetFile: the entry of hd_entries (m_entries for _I_) of key that
// serves the span and begins first by its time number names the file, whatever order the table
// keeps its rows in and whatever type its time columns have (ReadServingRows). Answers 1;
// DB_NO_DATA when no entry covers the span; DB_OPEN_FAILED when the query fails (e.g. a missing
// table); DB_FIELD_FAILED when a row's time that the answer hangs on is no whole number (the
// text names the row); DB_NO_PATH when the source has no PostTimePath (empty
// extension) or neither USER_DATA nor a home directory is known (an extension); DB_PATH_TOO_LONG.
// Each failure records its text.
int SQL_dbZOLKGetFile(DataKey key, short beginYear, short beginDay, int beginMsec, short endYear,
                      short endDay, int endMsec, DbFileType type, const char *extension, char *path,
                      char *dataPath);

// How many rows that begin before a span's begin the searches by time reach back over. A row
// that begins further back and still serves the span overlaps all of those rows.
const int kSqlBeginsSearchedBack = 64;

// The condition on the begin columns that bounds a search of table (hd_entries or m_entries) for
// the rows of key that between_times finds for the span from begin to end, so that a table keyed
// by (data_key, b_yr, b_day, b_msec) reads a short range of its key: the rows from the
// kSqlBeginsSearchedBack-th latest row that begins before the span's begin (from the source's
// first row when there are fewer) to the end of the day on which the span ends (on which it
// begins, when its end is earlier). Every row that serves the span lies in that range, except
// one that begins before all those rows. The range is bounded only where the key orders every
// begin of the source as between_times does (a B-tree index led by those four whole columns,
// begin columns of an integer type or, in SQLite, values that are integers, each day within its
// year, milliseconds from 0 to below a day's time numbers); elsewhere the condition is "1=1"
// and the search is the plain one over the source. The span's begin and end are placed where the
// key orders their time numbers (day 0 as the year before's last day ...). What each table and
// source was found to be is read from the key a day at a time and remembered until a conversion
// begins (dbConversionBegins), the catalogue closes or the mirror has written (SQLite: also until
// another connection commits). The condition holds numbers only. True with it in *condition; false
// when the table cannot be read (the failure recorded).
bool SQL_dbSearchBounds(const char *table, DataKey key, long beginYear, long beginDay,
                        long beginMsec, long endYear, long endDay, long endMsec,
                        std::string *condition);

// Forgets what SQL_dbSearchBounds and SQL_dbRemoteSearchBounds found of the entry tables and
// their sources' begins: a conversion calls it when it begins (others may have changed the
// catalogue since the last), the back end when it closes (it may open another database next), a
// writer of entry tables (the mirror) after writing.
void SQL_dbForgetEntryTables();

// The rows of an SQL statement, each column as text ("" for SQL NULL).
typedef std::vector<std::vector<std::string>> SqlRows;
// Runs an SQL statement on some connection: true with its rows, false when it fails.
typedef std::function<bool(const std::string &sql, SqlRows *rows)> SqlReader;

// The condition of SQL_dbSearchBounds for table of another MySQL catalogue, whose statements
// remote runs; key is that catalogue's. What it finds is remembered until
// SQL_dbForgetEntryTables, which the mirror calls when it ends: it is learnt once per mirror, for
// all the parts the mirror asks. A statement that fails there
// gives the condition "1=1" (true), except the search of the begins before the span (false).
bool SQL_dbRemoteSearchBounds(const SqlReader &remote, const char *table, DataKey key,
                              long beginYear, long beginDay, long beginMsec, long endYear,
                              long endDay, long endMsec, std::string *condition);

// The text of the last failure of either SQL back end (one buffer for both).
const char *SQL_dbErrorMsg();
const char *SQL_dbGetError();
// Copies text (cut to 1023 characters) into the shared error buffer.
void SQL_dbSetError(const char *text);

// --- Quoting -----------------------------------------------------------------------------

// An SQL string literal of text, quoted and escaped for the current back end ('O''Neil' for
// SQLite; the MySQL client's escaping for MySQL), for building statements that hold names or
// other outside texts. A null text gives NULL.
std::string dbQuoteText(const char *text);
