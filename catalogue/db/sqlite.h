// The SQLite catalogue back end: the catalogue is the database file "$ORMAK_DATA/<name>.db3"
// (name "zolk" unless set), with the SQL function between_times registered on the connection.
// Its cells fill the SQLite column of the dispatch table (backend.h); the cells it shares
// with MySQL are in sql.h. Failures record "ERROR: <step> - <library message>!" in the
// shared error text (SQL_dbErrorMsg).
#pragma once

#include "catalogue/db/db.h"

// --- Connection ----------------------------------------------------------------------------

// SQLite_dbInitializeMsg; on failure prints "SQLite_dbInitialize: <error>", a blank line and
// a help text on standard output and ends the process with exit status -1.
void SQLite_dbInitialize();
// Opens "$ORMAK_DATA/<name>.db3" (1, or 1 at once when a connection is open) and registers
// between_times; 0 with the error recorded when ORMAK_DATA is not set, the file is not
// readable or does not open.
int SQLite_dbInitializeMsg();
// Opens (creating) the database file named name itself and registers between_times; a
// connection already open is closed first. 1, or 0 with "Can not open database -
// sqlite3_open" recorded.
int SQLite_dbCreate(const char *name);
// Sets the database name (a copy is kept); a null name means "zolk" again.
void SQLite_dbSetName(const char *name);
// The database name, "zolk" when none was set.
const char *SQLite_dbGetName();
// Closes the connection and frees every result not yet freed (their handles become unknown).
void SQLite_dbClose();
int SQLite_dbIsOpen();
// 1 when the file was not writable when it was opened.
int SQLite_dbIsReadOnly();
// 1 until SQLite_dbConnect was called.
int SQLite_dbIsDefault();
// Clears the default flag and answers 0: SQLite has no server to connect to.
int SQLite_dbConnect(const char *host, const char *user, const char *password, const char *database,
                     int port);
// VACUUM: 1 or 0.
int SQLite_dbPack();

// --- Queries -------------------------------------------------------------------------------
// Results are handles of this back end; a handle that is unknown (freed, or from another
// back end) is answered like the end of a result.

// A prepared statement, read row by row with SQLite_dbFetchRow; null on failure.
DbResult SQLite_dbQuery(const char *sql);
// The whole result of sql, stored; null on failure.
DbResult SQLite_dbQueryStore(const char *sql);
// Executes sql (one or more statements): 1 or 0.
int SQLite_dbQueryExec(const char *sql);
// Runs one statement whose '?' parameters take values in order (null: SQL NULL; texts bound
// whole): 1, or 0 with the error recorded.
int SQLite_dbQueryExecBound(const char *sql, const char *const *values, int count);
// The library's error code of the last statement; 0 when it succeeded.
int SQLite_dbBadQuery();
// The next row's column texts, null at the end. Stored results give a null pointer for SQL
// NULL, prepared ones an empty text; the array lives until the next fetch or the free.
char **SQLite_dbFetchRow(DbResult result);
// Stored: the number of rows. Prepared: steps through the rest of the rows counting them and
// then resets the statement, so fetching starts again at the first row.
int SQLite_dbNumRows(DbResult result);
int SQLite_dbNumFields(DbResult result);
// The name of column (from 0); null for a column the result lacks.
const char *SQLite_dbFieldName(DbResult result, int column);
void SQLite_dbFreeResult(DbResult result);
