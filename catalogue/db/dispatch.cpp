// The back-end choice and the dispatchers: every catalogue operation of db.h calls the cell of
// the current back end's column in the dispatch table.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <strings.h>
#include <utility>

#include "catalogue/db/backend.h"
#include "catalogue/db/lock_wait.h"
#include "catalogue/db/mysql.h"
#include "catalogue/db/sql.h"
#include "catalogue/db/sqlite.h"
#include "catalogue/util/environment.h"

const DbBackend *const dbDispatchTable[3] = {
    &dbSQLiteColumn,  // DB_SQLITE
    &dbMySQLColumn,   // DB_MYSQL
    &dbVexorColumn,   // DB_VEXOR
};

namespace {

int currentType = DB_VEXOR;

// What dbInitialize does with a refused setting's message besides standard error.
std::function<void(const std::string &message)> showRefusedSetting;

const DbBackend &column() { return *dbDispatchTable[currentType]; }

// The text of a failure for a back end whose column lacks the operation.
const char *missing_backend_text() {
  static char text[128];
  std::snprintf(text, sizeof text, "ERROR - No %s catalogue back end in this program!",
                column().name);
  return text;
}

// Sets the current type from ORMAK_DB_TYPE; an unknown value is reported and changes nothing.
void choose_type_from_environment() {
  const char *value = GetEnv("ORMAK_DB_TYPE");
  if (!value) return;
  if (strcasecmp(value, "Vexor") == 0)
    currentType = DB_VEXOR;
  else if (strcasecmp(value, "MySQL") == 0)
    currentType = DB_MYSQL;
  else if (strcasecmp(value, "SQLite") == 0)
    currentType = DB_SQLITE;
  else
    std::fprintf(stderr, "Unknown database type defined in ormak.cfg!\n\n");
}

}  // namespace

void dbInitialize() {
  // A lock-wait setting written wrong was taken as the default without a word: it ends the
  // program here, before a window opens or a batch run converts.
  const std::string problem = CatalogueLockWaitSettingProblem();
  if (!problem.empty()) {
    const std::string message = "dbInitialize: " + problem;
    std::fprintf(stderr, "%s\n", message.c_str());
    if (showRefusedSetting) showRefusedSetting(message);
    std::exit(-1);
  }
  choose_type_from_environment();
  if (column().initialize) {
    column().initialize();
    return;
  }
  std::printf("dbInitialize: %s\n", missing_backend_text());
  std::fflush(stdout);
  std::exit(-1);
}

void dbShowRefusedSettingWith(std::function<void(const std::string &message)> show) {
  showRefusedSetting = std::move(show);
}

int dbInitializeMsg() {
  choose_type_from_environment();
  return column().initializeMsg ? column().initializeMsg() : 0;
}

void dbSwitchType(int type, const char *name) {
  if (type < DB_SQLITE || type > DB_VEXOR) return;
  dbClose();
  currentType = type;
  dbSetName(name);
  if (column().initializeMsg) column().initializeMsg();
}

int dbCreate(const char *name) {
  if (!column().create || !column().create(name)) return 0;
  dbSetName(name);
  return 1;
}

int dbGetType() { return currentType; }
int dbIsVexor() { return currentType == DB_VEXOR; }
int dbIsSQLite() { return currentType == DB_SQLITE; }
int dbIsMySQL() { return currentType == DB_MYSQL; }

int dbIsDefault() {
  if (currentType == DB_VEXOR || !column().isDefault) return 1;
  return column().isDefault();
}

int dbIsReadOnly() { return column().isReadOnly ? column().isReadOnly() : 0; }
int dbIsOpen() { return column().isOpen ? column().isOpen() : 0; }
int dbPack() { return column().pack ? column().pack() : 0; }

void dbSetName(const char *name) {
  if (column().setName) column().setName(name);
}

const char *dbGetName() { return column().getName ? column().getName() : ""; }

void dbClose() {
  if (column().close) column().close();
}

int dbConnect(const char *host, const char *user, const char *password, const char *database,
              int port) {
  return column().connect ? column().connect(host, user, password, database, port) : 0;
}

void dbConversionBegins() {
  if (currentType != DB_VEXOR) SQL_dbForgetEntryTables();
}

// Every statement, and every step of a prepared one, begins by forgetting whether the one
// before gave up a lock (catalogue/db/lock_wait.h), so that the mark names the last one's.
DbResult dbQuery(const char *sql) {
  CatalogueStatementBegins();
  return column().query ? column().query(sql) : nullptr;
}

DbResult dbQueryStore(const char *sql) {
  CatalogueStatementBegins();
  return column().queryStore ? column().queryStore(sql) : nullptr;
}

int dbQueryExec(const char *sql) {
  CatalogueStatementBegins();
  return column().queryExec ? column().queryExec(sql) : 0;
}
int dbBadQuery() { return column().badQuery ? column().badQuery() : 0; }

int dbQueryExecBound(const char *sql, const char *const *values, int count) {
  CatalogueStatementBegins();
  if (count < 0 || (count > 0 && !values)) return 0;
  switch (currentType) {
    case DB_SQLITE:
      return SQLite_dbQueryExecBound(sql, values, count);
    case DB_MYSQL:
      return MySQL_dbQueryExecBound(sql, values, count);
    default:
      return 0;
  }
}

void dbFreeResult(DbResult result) {
  if (result && column().freeResult) column().freeResult(result);
}

char **dbFetchRow(DbResult result) {
  CatalogueStatementBegins();
  return result && column().fetchRow ? column().fetchRow(result) : nullptr;
}

int dbNumRows(DbResult result) {
  CatalogueStatementBegins();
  return result && column().numRows ? column().numRows(result) : 0;
}

int dbNumFields(DbResult result) {
  return result && column().numFields ? column().numFields(result) : 0;
}

const char *dbFieldName(DbResult result, int columnNumber) {
  return result && column().fieldName ? column().fieldName(result, columnNumber) : nullptr;
}

const char *dbErrorMsg() {
  return column().errorMsg ? column().errorMsg() : missing_backend_text();
}

DataKey dbGetDataKey(const char *project, const char *mission, const char *experiment,
                     const char *instrument, const char *virtualInstrument) {
  if (!column().getDataKey) return 0;
  return column().getDataKey(project, mission, experiment, instrument, virtualInstrument);
}

int dbKeyToStrings(DataKey key, char *project, char *mission, char *experiment, char *instrument,
                   char *virtualInstrument) {
  if (!column().keyToStrings) return 0;
  return column().keyToStrings(key, project, mission, experiment, instrument, virtualInstrument);
}

const char *dbVirtualName(DataKey key) {
  return column().virtualName ? column().virtualName(key) : "not found";
}

int dbZOLKGetFile(DataKey key, short beginYear, short beginDay, int beginMsec, short endYear,
                  short endDay, int endMsec, DbFileType type, const char *extension, char *path,
                  char *dataPath) {
  if (!column().zolkGetFile) return DB_OPEN_FAILED;
  return column().zolkGetFile(key, beginYear, beginDay, beginMsec, endYear, endDay, endMsec, type,
                              extension, path, dataPath);
}
