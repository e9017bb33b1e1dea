// The SQLite back end's queries and results: stored results (the whole table, read from
// memory) and prepared statements (stepped row by row), kept in a table keyed by their
// handle so that an unknown or freed handle is recognised.
#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/db/lock_wait.h"
#include "catalogue/db/sqlite.h"
#include "catalogue/db/sqlite_state.h"

namespace {

// One result. Stored: the table of sqlite3_get_table (header row first) and the position of
// the next row in it. Prepared: the statement and the copy of its current row.
struct SqliteResult {
  // Chooses the fetch path and the meaning of the other fields: true for sqlite3_get_table
  // results, false for prepared statements.
  bool stored = false;
  // stored
  char **table = nullptr;
  // Counts data rows without the header row, so the table holds (rows + 1) * columns texts.
  int rows = 0;
  int columns = 0;
  // Index in table of the next row's first text; it starts at columns, past the header, and grows
  // by columns per fetch.
  int position = 0;
  // Sized columns + 1 so the last entry stays null; its pointers hold until the next fetch or
  // free.
  std::vector<char *> row;  // the current row's texts, null-terminated
  // prepared
  sqlite3_stmt *statement = nullptr;
  // Owns the prepared row's texts, since SQLite's column pointers change at the next step; row
  // points into these strings.
  std::vector<std::string> rowCopy;

  // Releases whatever the result still owns; SQLite_dbFreeResult nulls statement first so it is
  // not finalized twice.
  ~SqliteResult() {
    if (table) sqlite3_free_table(table);
    if (statement) sqlite3_finalize(statement);
  }
};

// Every result not yet freed, keyed by its own address; every lookup ignores a handle absent here.
std::map<DbResult, std::unique_ptr<SqliteResult>> results;

SqliteResult *find_result(DbResult handle) {
  auto found = results.find(handle);
  return found == results.end() ? nullptr : found->second.get();
}

// The handle is the object's address, so it is unique while the result lives; the map takes
// ownership.
DbResult keep(std::unique_ptr<SqliteResult> result) {
  DbResult handle = result.get();
  results[handle] = std::move(result);
  return handle;
}

// A busy step is tried again, a bounded number of times, after a short sleep, while the run's
// bound of lock waits lasts (a lock another connection holds is waited for by the connection's
// busy handler within the same bound).
int step(sqlite3_stmt *statement) {
  // With time left, at most 100 retries of 10 ms, about one second of sleeping; each sleep passes
  // 0.01 s to CatalogueLockWaited.
  const int kSleepMsec = 10;
  int status = sqlite3_step(statement);
  for (int attempt = 0; status == SQLITE_BUSY && attempt < 100 && CatalogueLockWaitLeft() > 0;
       attempt++) {
    sqlite3_sleep(kSleepMsec);
    CatalogueLockWaited(kSleepMsec / 1000.0);
    status = sqlite3_step(statement);
  }
  return status;
}

char **fetch_stored(SqliteResult *result) {
  // With rows 2 and columns 3, position goes 3, 6, 9: 9 / 3 = 3 exceeds 2, so the third call
  // answers null. Zero columns is an empty result.
  if (result->columns == 0 || result->position / result->columns > result->rows) return nullptr;
  // Only pointers into the table are copied; row[columns] keeps the null set when the result was
  // stored.
  for (int i = 0; i < result->columns; i++) result->row[i] = result->table[result->position + i];
  result->position += result->columns;
  return result->row.data();
}

char **fetch_prepared(SqliteResult *result) {
  const int status = step(result->statement);
  if (status == SQLITE_ROW) {
    // The buffers are rebuilt on each fetch to the current row's column count.
    const int columns = sqlite3_data_count(result->statement);
    result->rowCopy.assign(columns, std::string());
    result->row.assign(columns + 1, nullptr);
    for (int i = 0; i < columns; i++) {
      const unsigned char *text = sqlite3_column_text(result->statement, i);
      // A NULL column stays an empty string, so the row holds no null pointer before its end.
      if (text) result->rowCopy[i] = reinterpret_cast<const char *>(text);
      result->row[i] = &result->rowCopy[i][0];
    }
    sqlite_record_success();
    return result->row.data();
  }
  // At the end or on an error the buffers are emptied, so pointers from an earlier fetch no longer
  // hold.
  result->rowCopy.clear();
  result->row.clear();
  if (status == SQLITE_DONE)
    sqlite_record_success();
  else
    sqlite_record_failure("SQLite_dbFetchRow - sqlite3_step", status);
  return nullptr;
}

}  // namespace

// Destroying each result frees its table or finalizes its statement.
void sqlite_free_all_results() { results.clear(); }

// Compiles only the first statement of sql and ignores any text after it; the statement runs row
// by row in SQLite_dbFetchRow.
DbResult SQLite_dbQuery(const char *sql) {
  const char *step = "SQLite_dbQuery - sqlite3_prepare";
  sqlite3 *connection = sqlite_connection();
  if (!connection || !sql) {
    sqlite_record_failure(step, SQLITE_MISUSE);
    return nullptr;
  }
  sqlite3_stmt *statement = nullptr;
  const int status = sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr);
  if (status != SQLITE_OK) {
    sqlite_record_failure(step, status);
    return nullptr;
  }
  if (!statement) {  // only blanks or comments
    sqlite_record_failure(step, SQLITE_MISUSE, sqlite3_mprintf("no SQL statement"));
    return nullptr;
  }
  sqlite_record_success();
  auto result = std::make_unique<SqliteResult>();
  result->statement = statement;
  return keep(std::move(result));
}

// Runs the whole query at once and keeps every row in memory.
DbResult SQLite_dbQueryStore(const char *sql) {
  const char *step = "SQLite_dbQueryStore - sqlite3_get_table";
  sqlite3 *connection = sqlite_connection();
  if (!connection || !sql) {
    sqlite_record_failure(step, SQLITE_MISUSE);
    return nullptr;
  }
  auto result = std::make_unique<SqliteResult>();
  result->stored = true;
  char *message = nullptr;
  const int status =
      sqlite3_get_table(connection, sql, &result->table, &result->rows, &result->columns, &message);
  if (status != SQLITE_OK) {
    // The message is handed to sqlite_record_failure, which releases it.
    sqlite_record_failure(step, status, message);
    return nullptr;
  }
  sqlite_record_success();
  result->position = result->columns;  // behind the header row
  result->row.assign(result->columns + 1, nullptr);
  return keep(std::move(result));
}

// Runs every statement of sql and discards any rows: 1 on success, 0 on failure.
int SQLite_dbQueryExec(const char *sql) {
  const char *step = "SQLite_dbQueryExec - sqlite3_exec";
  sqlite3 *connection = sqlite_connection();
  if (!connection || !sql) {
    sqlite_record_failure(step, SQLITE_MISUSE);
    return 0;
  }
  char *message = nullptr;
  const int status = sqlite3_exec(connection, sql, nullptr, nullptr, &message);
  if (status != SQLITE_OK) {
    sqlite_record_failure(step, status, message);
    return 0;
  }
  sqlite_record_success();
  return 1;
}

int SQLite_dbQueryExecBound(const char *sql, const char *const *values, int count) {
  const char *stage = "SQLite_dbQueryExecBound - sqlite3_prepare";
  sqlite3 *connection = sqlite_connection();
  if (!connection || !sql) {
    sqlite_record_failure(stage, SQLITE_MISUSE);
    return 0;
  }
  sqlite3_stmt *statement = nullptr;
  int status = sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr);
  if (status != SQLITE_OK || !statement) {
    sqlite_record_failure(stage, status == SQLITE_OK ? SQLITE_MISUSE : status,
                          status == SQLITE_OK ? sqlite3_mprintf("no SQL statement") : nullptr);
    return 0;
  }
  // count must match the statement's parameters exactly: with two parameters and count 3, nothing
  // runs and SQLITE_RANGE is recorded.
  if (sqlite3_bind_parameter_count(statement) != count) {
    sqlite3_finalize(statement);
    sqlite_record_failure(stage, SQLITE_RANGE,
                          sqlite3_mprintf("the statement takes another number of values"));
    return 0;
  }
  stage = "SQLite_dbQueryExecBound - sqlite3_bind";
  // Parameters are numbered from 1 and a null value binds SQL NULL; SQLITE_TRANSIENT makes SQLite
  // copy each text, and the first failing bind stops the loop.
  for (int i = 0; i < count && status == SQLITE_OK; i++)
    status = values[i] ? sqlite3_bind_text(statement, i + 1, values[i], -1, SQLITE_TRANSIENT)
                       : sqlite3_bind_null(statement, i + 1);
  if (status == SQLITE_OK) {
    stage = "SQLite_dbQueryExecBound - sqlite3_step";
    // Only one step runs, so a statement that yields rows stops after the first one.
    status = step(statement);
  }
  const bool done = status == SQLITE_DONE || status == SQLITE_ROW;
  if (done)
    sqlite_record_success();
  else
    sqlite_record_failure(stage, status);
  // Finalizing after recording keeps the connection's message for the failure text.
  sqlite3_finalize(statement);
  return done ? 1 : 0;
}

int SQLite_dbBadQuery() { return sqlite_last_status(); }

// An unknown or freed handle gives null without recording a failure.
char **SQLite_dbFetchRow(DbResult handle) {
  SqliteResult *result = find_result(handle);
  if (!result) return nullptr;
  return result->stored ? fetch_stored(result) : fetch_prepared(result);
}

int SQLite_dbNumRows(DbResult handle) {
  SqliteResult *result = find_result(handle);
  if (!result) return 0;
  if (result->stored) return result->rows;
  // Counting runs a prepared statement to its end; the reset makes the next fetch start again from
  // the first row, even after earlier fetches.
  int rows = 0;
  while (step(result->statement) == SQLITE_ROW) rows++;
  sqlite3_reset(result->statement);
  return rows;
}

int SQLite_dbNumFields(DbResult handle) {
  SqliteResult *result = find_result(handle);
  if (!result) return 0;
  // A prepared statement knows its column count before any step.
  return result->stored ? result->columns : sqlite3_column_count(result->statement);
}

const char *SQLite_dbFieldName(DbResult handle, int column) {
  SqliteResult *result = find_result(handle);
  // Bounds come from SQLite_dbNumFields, so column 3 of a three-column result gives null.
  if (!result || column < 0 || column >= SQLite_dbNumFields(handle)) return nullptr;
  // A stored table begins with the row of column names.
  return result->stored ? result->table[column] : sqlite3_column_name(result->statement, column);
}

void SQLite_dbFreeResult(DbResult handle) {
  auto found = results.find(handle);
  if (found == results.end()) return;
  // The entry is taken out first, so the handle is unknown from here on and a second free does
  // nothing.
  std::unique_ptr<SqliteResult> result = std::move(found->second);
  results.erase(found);
  if (result->statement) {
    // Finalized here so its status can be recorded; the null keeps the destructor from finalizing
    // again, and a stored table is freed when result leaves scope.
    const int status = sqlite3_finalize(result->statement);
    result->statement = nullptr;
    if (status != SQLITE_OK)
      sqlite_record_failure("SQLite_dbFreeResult - sqlite3_finalize", status);
  }
}
