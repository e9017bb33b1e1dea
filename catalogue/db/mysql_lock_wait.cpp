// The bound of a MySQL connection's lock waits (see mysql_lock_wait.h).
#include "catalogue/db/mysql_lock_wait.h"

#include <mysqld_error.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "catalogue/db/lock_wait.h"

namespace {

// Sets the session variable name to seconds: false when the server does not know it.
bool SetSessionSeconds(MYSQL *connection, const char *name, int seconds) {
  const std::string sql = std::string("SET SESSION ") + name + "=" + std::to_string(seconds);
  if (mysql_real_query(connection, sql.data(), sql.size()) == 0) return true;
  return mysql_errno(connection) != ER_UNKNOWN_SYSTEM_VARIABLE;
}

}  // namespace

MySqlLockBound::MySqlLockBound(std::string what) : what_(std::move(what)) {}

int MySqlLockBound::Query(MYSQL *connection, const char *sql, unsigned long length) {
  return Bounded(
      connection, [&] { return mysql_real_query(connection, sql, length); },
      [&] { return mysql_errno(connection); });
}

int MySqlLockBound::Execute(MYSQL *connection, MYSQL_STMT *statement) {
  return Bounded(
      connection, [&] { return mysql_stmt_execute(statement); },
      [&] { return mysql_stmt_errno(statement); });
}

// A failed SET leaves the variable as it was; only a server that does not know the variable is
// not asked again.
void MySqlLockBound::Apply(MYSQL *connection) {
  const int seconds = static_cast<int>(std::ceil(CatalogueLockWaitLeft()));
  if (seconds == sessionSeconds_) return;
  if (knowsLockWait_) knowsLockWait_ = SetSessionSeconds(connection, "lock_wait_timeout", seconds);
  if (knowsInnodbLockWait_)
    knowsInnodbLockWait_ = SetSessionSeconds(connection, "innodb_lock_wait_timeout", seconds);
  sessionSeconds_ = seconds;
}

template <typename Statement, typename Error>
int MySqlLockBound::Bounded(MYSQL *connection, Statement statement, Error error) {
  Apply(connection);
  const double left = CatalogueLockWaitLeft();
  const auto start = std::chrono::steady_clock::now();
  const int status = statement();
  if (status != 0 && error() == ER_LOCK_WAIT_TIMEOUT)
    GaveUp(left, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return status;
}

// The server gave up when the seconds left were spent: they are all counted, even if the
// client's clock saw a little less, so that the next statement does not wait again.
void MySqlLockBound::GaveUp(double left, double elapsed) {
  if (left > 0) {
    CatalogueLockWaitBegins(what_);
    CatalogueLockWaited(std::max(left, elapsed));
  }
  CatalogueLockWaitGivesUp(what_);
}
