// The SQLite back end's connection: opening the catalogue file, the SQL function
// between_times, the connection's flags, the error texts, and the SQLite column of the
// dispatch table. The query cells are in sqlite_results.cpp.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogue/db/backend.h"
#include "catalogue/db/lock_wait.h"
#include "catalogue/db/mysql_functions/time_order.h"
#include "catalogue/db/sql.h"
#include "catalogue/db/sql_internal.h"
#include "catalogue/db/sqlite.h"
#include "catalogue/db/sqlite_state.h"
#include "catalogue/util/environment.h"

namespace {

const char kDefaultName[] = "zolk";
// The longest single sleep of a wait for the catalogue file's lock.
const int kBusySleepMsec = 50;

sqlite3 *connection = nullptr;
std::string databaseName;  // empty: kDefaultName
std::string lockName;      // "the lock of the SQLite catalogue <file>"
bool readOnly = false;
bool usesDefault = true;
int lastStatus = SQLITE_OK;

// between_times(b1y, b1d, b1m, e1y, e1d, e1m, b2y, b2d, b2m, e2y, e2d, e2m): 1 when the
// catalogue entry from B1 to E1 serves the request from B2 to E2, else 0; arguments are taken
// as integers, and a NULL argument gives NULL (as the MySQL catalogue's function does).
void between_times(sqlite3_context *context, int count, sqlite3_value **arguments) {
  long long v[12];
  for (int i = 0; i < count && i < 12; i++) {
    if (sqlite3_value_type(arguments[i]) == SQLITE_NULL) {
      sqlite3_result_null(context);
      return;
    }
    v[i] = sqlite3_value_int64(arguments[i]);
  }
  sqlite3_result_int(context, catalogue_between_times(v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                                                      v[7], v[8], v[9], v[10], v[11]));
}

// Another connection's lock on the catalogue file (a mirror's transaction, or any program's):
// waited for in short sleeps within the run's bound of lock waits, said when the wait begins.
// A bound once spent fails every later wait at once, so a run never waits longer in all.
int wait_while_busy(void *, int calls) {
  const double left = CatalogueLockWaitLeft();
  if (left <= 0) {
    CatalogueLockWaitGivesUp(lockName);
    return 0;
  }
  if (calls == 0) CatalogueLockWaitBegins(lockName);
  const int msec =
      std::min(std::min(5 * (calls + 1), kBusySleepMsec), static_cast<int>(std::ceil(left * 1000)));
  sqlite3_sleep(msec);
  CatalogueLockWaited(msec / 1000.0);
  return 1;
}

// Records "ERROR: <step> - <message>!".
void record(const char *step, const char *message) {
  sql_record_error("ERROR: %s - %s!", step, message);
}

// Opens file and registers between_times: 1, or 0 with the failure recorded under step.
int open_connection(const char *file, const char *step) {
  sqlite3 *opened = nullptr;
  int status = sqlite3_open(file, &opened);
  lockName = std::string("the lock of the SQLite catalogue ") + file;
  if (status == SQLITE_OK) status = sqlite3_busy_handler(opened, wait_while_busy, nullptr);
  if (status == SQLITE_OK)
    status = sqlite3_create_function(opened, "between_times", 12, SQLITE_ANY | SQLITE_DETERMINISTIC,
                                     nullptr, between_times, nullptr, nullptr);
  if (status != SQLITE_OK) {
    record(step, opened ? sqlite3_errmsg(opened) : sqlite3_errstr(status));
    sqlite3_close(opened);
    lastStatus = status;
    return 0;
  }
  connection = opened;
  lastStatus = SQLITE_OK;
  return 1;
}

}  // namespace

sqlite3 *sqlite_connection() { return connection; }

void sqlite_record_failure(const char *step, int code, char *libraryMessage) {
  if (libraryMessage) {
    record(step, libraryMessage);
    sqlite3_free(libraryMessage);
  } else {
    record(step, connection ? sqlite3_errmsg(connection) : "no database is open");
  }
  lastStatus = code;
}

void sqlite_record_success() { lastStatus = SQLITE_OK; }
int sqlite_last_status() { return lastStatus; }

void SQLite_dbInitialize() {
  if (SQLite_dbInitializeMsg()) return;
  std::printf("SQLite_dbInitialize: %s\n", SQL_dbErrorMsg());
  std::printf(
      "\nCheck to make sure ORMAK_DATA is set correctly and that the file (%s.db3) is "
      "readable!\n",
      SQLite_dbGetName());
  std::printf(
      "An SQLite catalogue is made with the installation's catalogue tools, or with "
      "the sqlite3 shell and the tables hierarchy, hd_entries and m_entries.\n");
  std::exit(-1);
}

int SQLite_dbInitializeMsg() {
  if (connection) return 1;
  const char *step = "Cannot find database file!";
  const char *directory = GetEnv("ORMAK_DATA");
  if (!directory) {
    record(step, "ORMAK_DATA is not set");
    return 0;
  }
  const std::string file = std::string(directory) + "/" + SQLite_dbGetName() + ".db3";
  if (access(file.c_str(), R_OK) != 0) {
    const std::string reason = file + ": " + std::strerror(errno);
    record(step, reason.c_str());
    return 0;
  }
  readOnly = access(file.c_str(), W_OK) != 0;
  return open_connection(file.c_str(), "Can not open ZOLK database - sqlite3_open");
}

int SQLite_dbCreate(const char *name) {
  if (!name) {
    record("Can not open database - sqlite3_open", "no database name");
    return 0;
  }
  SQLite_dbClose();
  readOnly = false;
  return open_connection(name, "Can not open database - sqlite3_open");
}

void SQLite_dbSetName(const char *name) { databaseName = name ? name : ""; }

const char *SQLite_dbGetName() {
  return databaseName.empty() ? kDefaultName : databaseName.c_str();
}

void SQLite_dbClose() {
  sqlite_free_all_results();
  sql_forget_names();
  SQL_dbForgetEntryTables();
  if (connection) sqlite3_close(connection);
  connection = nullptr;
}

int SQLite_dbIsOpen() { return connection ? 1 : 0; }
int SQLite_dbIsReadOnly() { return readOnly ? 1 : 0; }
int SQLite_dbIsDefault() { return usesDefault ? 1 : 0; }

int SQLite_dbConnect(const char *, const char *, const char *, const char *, int) {
  usesDefault = false;
  return 0;
}

int SQLite_dbPack() {
  if (!connection) {
    sqlite_record_failure("SQLite_dbPack - vacuum", SQLITE_MISUSE);
    return 0;
  }
  char *message = nullptr;
  int status = sqlite3_exec(connection, "VACUUM", nullptr, nullptr, &message);
  if (status != SQLITE_OK) {
    sqlite_record_failure("SQLite_dbPack - vacuum", status, message);
    return 0;
  }
  sqlite_record_success();
  return 1;
}

std::string sqlite_quote_text(const char *text) {
  std::string literal = "'";
  for (const char *c = text; *c; c++) {
    if (*c == '\'') literal += '\'';
    literal += *c;
  }
  return literal + "'";
}

const DbBackend dbSQLiteColumn = {
    "SQLite",                // name
    SQLite_dbIsDefault,      // 0 isDefault
    SQLite_dbIsReadOnly,     // 1 isReadOnly
    SQLite_dbInitializeMsg,  // 2 initializeMsg
    SQLite_dbPack,           // 3 pack
    SQLite_dbCreate,         // 4 create
    SQLite_dbInitialize,     // 5 initialize
    SQLite_dbSetName,        // 6 setName
    SQLite_dbGetName,        // 7 getName
    SQLite_dbClose,          // 8 close
    SQLite_dbQuery,          // 9 query
    SQL_dbGetDataKey,        // 10 getDataKey
    SQL_dbVirtualName,       // 11 virtualName
    SQL_dbKeyToStrings,      // 12 keyToStrings
    SQLite_dbQueryStore,     // 13 queryStore
    SQLite_dbQueryExec,      // 14 queryExec
    SQLite_dbBadQuery,       // 15 badQuery
    SQLite_dbFreeResult,     // 16 freeResult
    SQLite_dbFetchRow,       // 17 fetchRow
    SQLite_dbNumRows,        // 18 numRows
    SQLite_dbNumFields,      // 19 numFields
    SQLite_dbFieldName,      // 20 fieldName
    SQL_dbErrorMsg,          // 21 errorMsg
    SQLite_dbConnect,        // 22 connect
    SQLite_dbIsOpen,         // 23 isOpen
    SQL_dbZOLKGetFile,       // 24 zolkGetFile
};
