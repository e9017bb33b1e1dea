// The MySQL back end's queries and results, through the client library.
#include <cstdio>
#include <cstring>
#include <vector>

#include "catalogue/db/mysql.h"
#include "catalogue/db/mysql_state.h"
#include "catalogue/db/sql.h"
#include "catalogue/db/sql_internal.h"

namespace {

MYSQL_RES *result_of(DbResult handle) { return static_cast<MYSQL_RES *>(handle); }

// Sends sql, its lock waits bounded: true, or false with the client's error recorded.
bool send(MYSQL *connection, const char *sql) {
  // Query sets the session's lock timeouts to what is left of the bound before running sql.
  if (mysql_lock_bound()->Query(connection, sql, std::strlen(sql)) == 0) return true;
  // The text goes through "%s" so that a % in the server's message is not read as a format.
  sql_record_error("%s", mysql_error(connection));
  return false;
}

}  // namespace

DbResult MySQL_dbQuery(const char *sql) {
  MYSQL *connection = mysql_connection_for_statement();
  if (connection && sql && send(connection, sql)) {
    // mysql_use_result leaves the rows on the server to be fetched one at a time, so the
    // connection runs no other statement until this result is freed.
    MYSQL_RES *result = mysql_use_result(connection);
    // Null with error 0 is a statement that yields no rows, such as an INSERT; it answers null
    // without printing anything.
    if (result || mysql_errno(connection) == 0) return result;
    sql_record_error("%s", mysql_error(connection));
  }
  std::printf("dbQuery: %s\n", SQL_dbErrorMsg());
  return nullptr;
}

DbResult MySQL_dbQueryStore(const char *sql) {
  MYSQL *connection = mysql_connection_for_statement();
  if (!connection || !sql || !send(connection, sql)) return nullptr;
  // mysql_store_result reads every row into client memory, so MySQL_dbNumRows is exact and the
  // connection is free at once.
  MYSQL_RES *result = mysql_store_result(connection);
  if (!result && mysql_errno(connection) != 0) sql_record_error("%s", mysql_error(connection));
  return result;
}

int MySQL_dbQueryExec(const char *sql) {
  MYSQL *connection = mysql_connection_for_statement();
  if (!connection || !sql) return 0;
  // A result the statement made is freed at once; the error number after that is the statement's,
  // so 0 means it ran.
  if (DbResult result = MySQL_dbQueryStore(sql)) mysql_free_result(result_of(result));
  return mysql_errno(connection) == 0 ? 1 : 0;
}

int MySQL_dbQueryExecBound(const char *sql, const char *const *values, int count) {
  MYSQL *connection = mysql_connection_for_statement();
  if (!connection || !sql) return 0;
  MYSQL_STMT *statement = mysql_stmt_init(connection);
  if (!statement) {
    sql_record_error("%s", mysql_error(connection));
    return 0;
  }
  // Each bind points at its entry in lengths, so lengths must outlive the execute below; a null
  // value is bound as SQL NULL without a buffer.
  std::vector<MYSQL_BIND> binds(count);
  std::vector<unsigned long> lengths(count);
  for (int i = 0; i < count; i++) {
    MYSQL_BIND &bind = binds[i];
    std::memset(&bind, 0, sizeof bind);
    bind.buffer_type = values[i] ? MYSQL_TYPE_STRING : MYSQL_TYPE_NULL;
    if (values[i]) {
      lengths[i] = std::strlen(values[i]);
      bind.buffer = const_cast<char *>(values[i]);
      bind.buffer_length = lengths[i];
      bind.length = &lengths[i];
    }
  }
  bool done = false;
  const bool prepared = mysql_stmt_prepare(statement, sql, std::strlen(sql)) == 0;
  // The count is compared before binding because mysql_stmt_bind_param reads one bind for each
  // marker of the statement, however many binds there are.
  if (prepared && mysql_stmt_param_count(statement) != static_cast<unsigned long>(count))
    sql_record_error("The statement takes another number of values!");
  else if (prepared && mysql_stmt_bind_param(statement, binds.data()) == 0 &&
           mysql_lock_bound()->Execute(connection, statement) == 0)
    done = true;
  else
    sql_record_error("%s", mysql_stmt_error(statement));
  mysql_stmt_close(statement);
  return done ? 1 : 0;
}

int MySQL_dbBadQuery() {
  MYSQL *connection = mysql_connection_for_statement();
  if (!connection) return 1;
  if (const unsigned int error = mysql_errno(connection)) return static_cast<int>(error);
  // An UPDATE that changes no row leaves error 0 and 0 affected rows, so it answers 1 with the
  // text recorded.
  if (mysql_affected_rows(connection) != 0) return 0;
  sql_record_error("No rows affected by query!");
  return 1;
}

char **MySQL_dbFetchRow(DbResult result) {
  return result ? mysql_fetch_row(result_of(result)) : nullptr;
}

int MySQL_dbNumRows(DbResult result) {
  // After MySQL_dbQuery (mysql_use_result) this counts only the rows fetched so far.
  return result ? static_cast<int>(mysql_num_rows(result_of(result))) : 0;
}

int MySQL_dbNumFields(DbResult result) {
  return result ? static_cast<int>(mysql_num_fields(result_of(result))) : 0;
}

const char *MySQL_dbFieldName(DbResult result, int column) {
  if (column < 0 || column >= MySQL_dbNumFields(result)) return nullptr;
  return mysql_fetch_fields(result_of(result))[column].name;
}

void MySQL_dbFreeResult(DbResult result) {
  if (result) mysql_free_result(result_of(result));
}
