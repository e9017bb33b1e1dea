// The data catalogue: which header, data and description file of a virtual instrument covers
// a time. Every operation goes to the back end chosen at start-up from ORMAK_DB_TYPE (the dBase
// catalogue files by default, SQLite or MySQL) through the dispatch table of backend.h.
// Texts returned here live in buffers that the next call of the same function overwrites.
#pragma once

#include <functional>
#include <string>

#include "catalogue/db/data_key.h"

// The catalogue back end in use.
enum DbType { DB_SQLITE = 0, DB_MYSQL = 1, DB_VEXOR = 2 };

// Which file of a virtual instrument a look-up wants.
enum DbFileType { _H_AND_D_ = 0, _H_ = 1, _D_ = 2, _I_ = 3 };

// Catalogue statuses of the file look-ups (1 is success).
enum {
  DB_NO_DATA = 1200,            // no entry covers the time: the file must be promoted first
  DB_NO_REALTIME_PATH = -1002,  // no RealTimePath item for a real-time look-up
  DB_OPEN_FAILED = -1010,       // the catalogue query failed or its files did not open
  DB_FIELD_FAILED = -1011,      // a time of a row the look-up reads was no whole number
  DB_PATH_TOO_LONG = -1012,     // the file's path does not fit DB_PATH_SIZE
  DB_LOCK_GIVEN_UP = -1013,     // a statement gave up a lock that another process holds
  DB_NO_PATH = -1170            // no RealTimePath or DatabasePath item for the source
};

// Size of the callers' path buffers of dbZOLKGetFile and dbZOLKGetRealTimeFile.
enum { DB_PATH_SIZE = 1024 };

// A query result of an SQL back end; null for no result.
typedef void *DbResult;

// --- Back-end choice ---------------------------------------------------------------------

// Chooses the back end from ORMAK_DB_TYPE ("Vexor", "MySQL", "SQLite", any case; another value
// prints "Unknown database type defined in ormak.cfg!" and a blank line on standard error and
// keeps the current one) and opens it. An SQL catalogue that cannot be opened, or that this
// program has no back end for, ends the process with exit status -1; so does a lock-wait setting
// with a problem (catalogue/db/lock_wait.h), said on standard error and then handed to the
// refused-setting display (dbShowRefusedSettingWith), whatever the back end.
void dbInitialize();
// Sets what else dbInitialize does with the message of a refused setting (the line it writes on
// standard error, without its line end) before it ends the process: show it where the user
// looks (the window's start-up shows it in a dialog). Empty, the default: nothing else.
void dbShowRefusedSettingWith(std::function<void(const std::string &message)> show);
// The same choice, then opens without ending the process: 1 opened, 0 failed.
int dbInitializeMsg();
// Closes the current back end, switches to type with the database name and opens it.
void dbSwitchType(int type, const char *name);
// Creates a database of that name (SQL only) and on success makes it the current name: 1 or 0.
int dbCreate(const char *name);
int dbGetType();
int dbIsVexor();
int dbIsSQLite();
int dbIsMySQL();
// 1 for the dBase back end; for an SQL one, 1 while it uses its default local database.
int dbIsDefault();
int dbIsReadOnly();
int dbIsOpen();
int dbPack();
void dbSetName(const char *name);
// The database name; "" for the dBase back end.
const char *dbGetName();
void dbClose();
int dbConnect(const char *host, const char *user, const char *password, const char *database,
              int port);

// A conversion begins: what the back end learnt of the catalogue's tables and their sources'
// begins is forgotten, so that the conversion reads the catalogue as other clients have left it
// (within one conversion it may be kept). Nothing for the dBase back end.
void dbConversionBegins();

// --- SQL queries (null, 0 or nothing with the dBase back end) ----------------------------
DbResult dbQuery(const char *sql);
DbResult dbQueryStore(const char *sql);
int dbQueryExec(const char *sql);
int dbBadQuery();
// Runs one statement of an SQL back end whose '?' placeholders take values in order, as bound
// parameters: each value goes in whole, as text (a null value is SQL NULL), and never becomes
// part of the statement's SQL. 1 (dbBadQuery then answers 0), or 0 with the failure recorded
// (dbErrorMsg). 0 with the dBase back end.
int dbQueryExecBound(const char *sql, const char *const *values, int count);
void dbFreeResult(DbResult result);
// The next row's column texts, null at the end.
char **dbFetchRow(DbResult result);
int dbNumRows(DbResult result);
int dbNumFields(DbResult result);
const char *dbFieldName(DbResult result, int column);
// The text the back end recorded for its last failure.
const char *dbErrorMsg();

// --- Keys and names ----------------------------------------------------------------------

// The key of five names; 0 when they name no source.
DataKey dbGetDataKey(const char *project, const char *mission, const char *experiment,
                     const char *instrument, const char *virtualInstrument);
// dbGetDataKey into *out: 1 when the key is not 0, else DB_BAD_VIRTUAL.
int get_data_key(const char *project, const char *mission, const char *experiment,
                 const char *instrument, const char *virtualInstrument, DataKey *out);
// The five names of key into buffers of DB_NAME_SIZE bytes: 1, or 0 when the key names no
// source (the names of the levels found are copied all the same).
int dbKeyToStrings(DataKey key, char *project, char *mission, char *experiment, char *instrument,
                   char *virtualInstrument);
// The virtual instrument's name of key, in a buffer of the back end that a key naming no
// source leaves as it was (empty before the first key found).
const char *dbVirtualName(DataKey key);
// "project/mission/experiment/instrument/virtual" of key as the catalogue's hierarchy table
// gives it. The names of the last row read are kept: key 0, or a key the table has no row for
// (always so with the dBase back end, which runs no SQL), answers them ("////" before the
// first row).
const char *dbHierarchyString(DataKey key);
// The index-th value (from 0) of a configuration item of the key's source; null when the key
// names no source or the item has no such value.
const char *dbCfgItem(DataKey key, const char *item, int index);
// The path made from a path item of the key's source (level names appended unless it ends in
// '%'); null when the key names no source or the item is missing.
const char *dbCfgPath(DataKey key, const char *item);

// --- Files -------------------------------------------------------------------------------

// The kind letter of a file type: 'H' (_H_AND_D_, _H_), 'D' (_D_), 'I' (_I_).
char dbKindLetter(DbFileType type);
// The data file name "<name><yyyy><ddd><hh><mm><kind>" of a catalogue entry that begins at
// year, day of year and milliseconds of day, e.g. ABC20040071305H.
const char *MakeFileName(const char *virtualName, int year, int day, int msec, char kind);
// The full path of the file of the requested kind whose catalogue entry covers the time span;
// for _H_AND_D_, path gets the header file and dataPath the data file of the same entry (both
// buffers DB_PATH_SIZE bytes; dataPath is used for _H_AND_D_ only). An empty extension means
// the archive's files under the source's PostTimePath; a non-empty one the user's own copies
// (the name followed by the extension) in USER_DATA, else the home directory.
// Answers 1, DB_NO_DATA or a negative catalogue status.
int dbZOLKGetFile(DataKey key, short beginYear, short beginDay, int beginMsec, short endYear,
                  short endDay, int endMsec, DbFileType type, const char *extension, char *path,
                  char *dataPath);
// The real-time file: the source's RealTimePath path, "/", the virtual instrument's name, the
// kind letter and the extension; for _H_AND_D_ dataPath gets the data file.
// Answers 1 or DB_NO_REALTIME_PATH (or DB_PATH_TOO_LONG).
int dbZOLKGetRealTimeFile(DataKey key, DbFileType type, const char *extension, char *path,
                          char *dataPath);
// Writes into dataPath the header path with its kind letter (the character before the
// extension that ends the path) changed to 'D'; both hold DB_PATH_SIZE bytes.
void dbDataPathOfHeader(const char *headerPath, const char *extension, char *dataPath);

// --- Messages and first description time -------------------------------------------------

// The text of the catalogue's last failure, for a status from the file look-ups.
const char *db_msgs(int code);
// The begin time of the source's first MUBE description entry: 1, or -1 when the catalogue
// has none (or, with an SQL back end, a begin of its rows is no whole number, the failure
// recorded). The SQL back ends answer the earliest row of m_entries for the key by the time
// number of its begin, whatever its columns' types, the dBase back end the first entry of the
// virtual instrument in its description index.
int get_first_mube_times(DataKey key, short *year, short *day, int *msec);
