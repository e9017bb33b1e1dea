// The MySQL back end's connection: the default connection to the local server with the
// check of the catalogue's SQL functions, explicit connections, database names, and the
// MySQL column of the dispatch table. The query cells are in mysql_results.cpp.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "catalogue/db/backend.h"
#include "catalogue/db/mysql.h"
#include "catalogue/db/mysql_state.h"
#include "catalogue/db/sql.h"
#include "catalogue/db/sql_internal.h"
#include "catalogue/util/environment.h"

namespace {

const char kDefaultName[] = "zolk";

MYSQL *connection = nullptr;
std::unique_ptr<MySqlLockBound> lockBound;  // the connection's
std::string databaseName = kDefaultName;    // the database the default connection selects
std::string keptName;                       // set by MySQL_dbSetName; empty: none
bool usesDefault = true;

// Opens a connection with these values into connection: true, or false with the client's
// error recorded.
bool open_connection(const char *host, const char *user, const char *password, const char *database,
                     unsigned int port) {
  MYSQL *handle = mysql_init(nullptr);
  if (!handle) {
    sql_record_error("dbInitialize - Out of memory?");
    return false;
  }
  if (!mysql_real_connect(handle, host, user, password, database, port, nullptr, 0)) {
    sql_record_error("%s", mysql_error(handle));
    mysql_close(handle);
    return false;
  }
  connection = handle;
  lockBound = std::make_unique<MySqlLockBound>(std::string("a lock of the MySQL catalogue ") +
                                               (database && *database ? database : databaseName));
  return true;
}

void close_connection() {
  if (connection) mysql_close(connection);
  connection = nullptr;
  lockBound.reset();
}

// The default connection: the local server through the client's default socket or port,
// the login of the settings, then the database and the check of the functions.
bool connect_default() {
  const char *user = GetEnv("ORMAK_MYSQL_USER");
  const char *password = GetEnv("ORMAK_MYSQL_PASSWORD");
  if (!open_connection(nullptr, user ? user : "", password, nullptr, 0)) return false;
  if (mysql_select_db(connection, databaseName.c_str()) != 0) {
    sql_record_error("mysql_select_db: %s does not exist!", databaseName.c_str());
    close_connection();
    return false;
  }
  if (!MySQL_dbCheckFunctions()) {
    close_connection();
    return false;
  }
  return true;
}

// name as an SQL identifier: in backquotes, its backquotes doubled.
std::string quote_identifier(const char *name) {
  std::string quoted = "`";
  for (const char *c = name; *c; c++) {
    if (*c == '`') quoted += '`';
    quoted += *c;
  }
  return quoted + "`";
}

}  // namespace

MYSQL *mysql_connection() { return connection; }

MySqlLockBound *mysql_lock_bound() { return lockBound.get(); }

MYSQL *mysql_connection_for_statement() {
  if (!connection) sql_record_error("Not connected to a MySQL server!");
  return connection;
}

void MySQL_dbInitialize() {
  if (MySQL_dbInitializeMsg()) return;
  std::printf("dbInitialize: %s\n", SQL_dbErrorMsg());
  std::exit(-1);
}

int MySQL_dbInitializeMsg() {
  if (connection) return 1;
  if (!keptName.empty()) databaseName = keptName;
  return connect_default() ? 1 : 0;
}

int MySQL_dbCheckFunctions() {
  const char *problem = "Database is not configured with ZOLK/ORMAK functions!\n%s";
  if (!connection) {
    sql_record_error(problem, "Not connected to a MySQL server!");
    return 0;
  }
  bool compareTimes = false, betweenTimes = false;
  if (DbResult result = MySQL_dbQuery("SELECT * FROM mysql.func;")) {
    const int fields = MySQL_dbNumFields(result);
    while (char **row = MySQL_dbFetchRow(result)) {
      const char *name = sql_column(row, fields, 0);
      compareTimes = compareTimes || std::strcmp(name, "compare_times") == 0;
      betweenTimes = betweenTimes || std::strcmp(name, "between_times") == 0;
    }
    MySQL_dbFreeResult(result);
  }
  if (!compareTimes || !betweenTimes) {
    sql_record_error(problem, mysql_error(connection));
    return 0;
  }
  return 1;
}

int MySQL_dbCreate(const char *name) {
  if (!name || !*name) {
    sql_record_error("MySQL_dbCreate - No database name!");
    return 0;
  }
  if (!connection) {
    databaseName = name;
    if (!connect_default()) return 0;
  }
  return MySQL_dbQueryExec(("CREATE DATABASE " + quote_identifier(name) + ";").c_str());
}

void MySQL_dbSetName(const char *name) { keptName = name ? name : ""; }

const char *MySQL_dbGetName() { return keptName.empty() ? kDefaultName : keptName.c_str(); }

int MySQL_dbConnect(const char *host, const char *user, const char *password, const char *database,
                    int port) {
  if (!connection && !open_connection(host, user, password, database,
                                      port > 0 ? static_cast<unsigned int>(port) : 0))
    return 0;
  usesDefault = false;
  return 1;
}

void MySQL_dbClose() {
  close_connection();
  keptName.clear();
  sql_forget_names();
  SQL_dbForgetEntryTables();
}

int MySQL_dbIsOpen() { return connection ? 1 : 0; }
int MySQL_dbIsReadOnly() { return 0; }
int MySQL_dbIsDefault() { return usesDefault ? 1 : 0; }

std::string mysql_quote_text(const char *text) {
  const size_t length = std::strlen(text);
  std::string escaped(2 * length + 1, '\0');
  // With a connection the client escapes for its character set and the server's mode.
  unsigned long written = static_cast<unsigned long>(-1);
  if (connection) written = mysql_real_escape_string(connection, &escaped[0], text, length);
  if (written >= escaped.size())  // no connection, or the client refused the text
    written = mysql_escape_string(&escaped[0], text, length);
  escaped.resize(written);
  return "'" + escaped + "'";
}

const DbBackend dbMySQLColumn = {
    "MySQL",                // name
    MySQL_dbIsDefault,      // 0 isDefault
    MySQL_dbIsReadOnly,     // 1 isReadOnly
    MySQL_dbInitializeMsg,  // 2 initializeMsg
    nullptr,                // 3 pack
    MySQL_dbCreate,         // 4 create
    MySQL_dbInitialize,     // 5 initialize
    MySQL_dbSetName,        // 6 setName
    MySQL_dbGetName,        // 7 getName
    MySQL_dbClose,          // 8 close
    MySQL_dbQuery,          // 9 query
    SQL_dbGetDataKey,       // 10 getDataKey
    SQL_dbVirtualName,      // 11 virtualName
    SQL_dbKeyToStrings,     // 12 keyToStrings
    MySQL_dbQueryStore,     // 13 queryStore
    MySQL_dbQueryExec,      // 14 queryExec
    MySQL_dbBadQuery,       // 15 badQuery
    MySQL_dbFreeResult,     // 16 freeResult
    MySQL_dbFetchRow,       // 17 fetchRow
    MySQL_dbNumRows,        // 18 numRows
    MySQL_dbNumFields,      // 19 numFields
    MySQL_dbFieldName,      // 20 fieldName
    SQL_dbErrorMsg,         // 21 errorMsg
    MySQL_dbConnect,        // 22 connect
    MySQL_dbIsOpen,         // 23 isOpen
    SQL_dbZOLKGetFile,      // 24 zolkGetFile
};
