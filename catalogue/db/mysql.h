// The MySQL catalogue back end: the catalogue is the database "zolk" (unless a name is set) on
// the local MySQL or MariaDB server, reached through the client library's default host,
// socket and port, which must offer the SQL functions compare_times and between_times. Its
// cells fill the MySQL column of the dispatch table (backend.h); the cells it shares with
// SQLite are in sql.h. Failures record the client's error text in the shared error text
// (SQL_dbErrorMsg).
//
// Settings (GetEnv: the environment, then ormak.cfg): ORMAK_MYSQL_USER and
// ORMAK_MYSQL_PASSWORD, the login of the default connection; unset, the client's current
// user without a password. The password is never printed or recorded.
#pragma once

#include "catalogue/db/db.h"

// --- Connection ----------------------------------------------------------------------------

// MySQL_dbInitializeMsg; on failure prints "dbInitialize: <error>" on standard output and
// ends the process with exit status -1.
void MySQL_dbInitialize();
// Connects to the local server (1 at once when connected), selects the database and checks
// the functions: 1, or 0 with the error recorded and the connection closed.
int MySQL_dbInitializeMsg();
// 1 when the server lists both compare_times and between_times in mysql.func; else 0 with
// "Database is not configured with ZOLK/ORMAK functions!\n<client error>" recorded.
int MySQL_dbCheckFunctions();
// When not connected, connects as MySQL_dbInitializeMsg does with name as the database;
// then runs CREATE DATABASE with name (quoted as an identifier): 1 when it succeeded, else 0.
int MySQL_dbCreate(const char *name);
// Keeps a copy of name as the database to connect to (null forgets it).
void MySQL_dbSetName(const char *name);
// The kept name, "zolk" when none.
const char *MySQL_dbGetName();
// When not connected, connects with these values (null or empty host, user and database, and
// port 0, take the client's defaults); clears the default flag: 1, or 0 with the error
// recorded.
int MySQL_dbConnect(const char *host, const char *user, const char *password, const char *database,
                    int port);
// Closes the connection and forgets the kept name.
void MySQL_dbClose();
int MySQL_dbIsOpen();
int MySQL_dbIsReadOnly();  // 0
// 1 until MySQL_dbConnect connected.
int MySQL_dbIsDefault();

// --- Queries -------------------------------------------------------------------------------
// Results are the client library's results (MYSQL_RES*). Every statement needs a connection:
// without one it fails with "Not connected to a MySQL server!" recorded.

// The result of sql for reading row by row; null on failure (also printed as "dbQuery: %s")
// or for a statement without a result.
DbResult MySQL_dbQuery(const char *sql);
// The whole result of sql; null on failure or for a statement without a result.
DbResult MySQL_dbQueryStore(const char *sql);
// Runs sql and frees any result: 1 when the client reports no error, else 0.
int MySQL_dbQueryExec(const char *sql);
// Runs one prepared statement whose '?' parameters take values in order (null: SQL NULL;
// texts bound whole): 1, or 0 with the error recorded.
int MySQL_dbQueryExecBound(const char *sql, const char *const *values, int count);
// The client's error number when the last statement failed; else 0 when it affected rows,
// or 1 with "No rows affected by query!" recorded.
int MySQL_dbBadQuery();
// The next row (null pointers for SQL NULL), null at the end.
char **MySQL_dbFetchRow(DbResult result);
int MySQL_dbNumRows(DbResult result);
int MySQL_dbNumFields(DbResult result);
// The name of column (from 0); null for a column the result lacks.
const char *MySQL_dbFieldName(DbResult result, int column);
void MySQL_dbFreeResult(DbResult result);
