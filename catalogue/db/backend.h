// The dispatch table of the catalogue: one column of operations per back end, one row per
// operation. A back end fills its column in its own file; an empty cell (null) means the back
// end does not support the operation and the dispatcher of db.h answers 0, null or nothing.
#pragma once

#include "catalogue/db/db.h"

// One back end's column; the members after the name are the table's 25 rows in order.
// Members left out of a column's initializer are empty cells.
struct DbBackend {
  const char *name = nullptr;  // the back end's name, for messages
  /* 0 */ int (*isDefault)() = nullptr;
  /* 1 */ int (*isReadOnly)() = nullptr;
  /* 2 */ int (*initializeMsg)() = nullptr;
  /* 3 */ int (*pack)() = nullptr;
  /* 4 */ int (*create)(const char *name) = nullptr;
  /* 5 */ void (*initialize)() = nullptr;
  /* 6 */ void (*setName)(const char *name) = nullptr;
  /* 7 */ const char *(*getName)() = nullptr;
  /* 8 */ void (*close)() = nullptr;
  /* 9 */ DbResult (*query)(const char *sql) = nullptr;
  /* 10 */ DataKey (*getDataKey)(const char *project, const char *mission, const char *experiment,
                                 const char *instrument, const char *virtualInstrument) = nullptr;
  /* 11 */ const char *(*virtualName)(DataKey key) = nullptr;
  /* 12 */ int (*keyToStrings)(DataKey key, char *project, char *mission, char *experiment,
                               char *instrument, char *virtualInstrument) = nullptr;
  /* 13 */ DbResult (*queryStore)(const char *sql) = nullptr;
  /* 14 */ int (*queryExec)(const char *sql) = nullptr;
  /* 15 */ int (*badQuery)() = nullptr;
  /* 16 */ void (*freeResult)(DbResult result) = nullptr;
  /* 17 */ char **(*fetchRow)(DbResult result) = nullptr;
  /* 18 */ int (*numRows)(DbResult result) = nullptr;
  /* 19 */ int (*numFields)(DbResult result) = nullptr;
  /* 20 */ const char *(*fieldName)(DbResult result, int column) = nullptr;
  /* 21 */ const char *(*errorMsg)() = nullptr;
  /* 22 */ int (*connect)(const char *host, const char *user, const char *password,
                          const char *database, int port) = nullptr;
  /* 23 */ int (*isOpen)() = nullptr;
  /* 24 */ int (*zolkGetFile)(DataKey key, short beginYear, short beginDay, int beginMsec,
                              short endYear, short endDay, int endMsec, DbFileType type,
                              const char *extension, char *path, char *dataPath) = nullptr;
};

// The columns, defined by the back ends' own files.
extern const DbBackend dbSQLiteColumn;
extern const DbBackend dbMySQLColumn;
extern const DbBackend dbVexorColumn;

// The table, indexed by DbType.
extern const DbBackend *const dbDispatchTable[3];
