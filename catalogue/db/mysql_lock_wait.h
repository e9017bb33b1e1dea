// Bounding the waits of a MySQL connection's statements for locks that other connections hold
// (table locks of LOCK TABLES, metadata locks such as those a queued ALTER TABLE makes readers
// wait behind, InnoDB row locks) by what is left of the conversion's bound of lock waits
// (catalogue/db/lock_wait.h). The server waits for such a lock as long as its session variables
// lock_wait_timeout and innodb_lock_wait_timeout say (by default a day and 50 s); before each
// statement they are set to the whole seconds left, rounded up, whenever that differs from what
// the session has, so a wait ends at most a second past the bound, and at once when the bound is
// spent. A server that does not know one of the variables (too old) keeps its own for it.
//
// The server says a wait only when it gives up (ER_LOCK_WAIT_TIMEOUT): the statement then failed
// because of the lock, which is reported as the SQLite waits are (standard error, once the
// wait is over), its time spends the bound, and the statement is marked as having given up a
// lock. A lock that is let go before the timeout ends a wait that the client cannot tell from
// a slow statement, so such a wait is neither said nor counted.
#pragma once

#include <string>

#include "catalogue/db/mysql_client.h"

// The bound of one connection, made when it connects (its session then has the server's own
// timeouts).
class MySqlLockBound {
 public:
  // what: the locks of the connection's server as the messages name them ("a lock of the MySQL
  // catalogue zolk").
  explicit MySqlLockBound(std::string what);

  // Runs sql on connection (mysql_real_query) with its lock waits bounded: 0 on success, else
  // non-zero with the client's error in place; a lock given up is reported.
  int Query(MYSQL *connection, const char *sql, unsigned long length);
  // Runs the prepared statement of connection (mysql_stmt_execute) in the same way.
  int Execute(MYSQL *connection, MYSQL_STMT *statement);

 private:
  // Sets the session's timeouts to the seconds left of the bound, when they differ.
  void Apply(MYSQL *connection);
  // Runs statement (answering 0 on success) after Apply; error answers its error number.
  template <typename Statement, typename Error>
  int Bounded(MYSQL *connection, Statement statement, Error error);
  // A statement ended after elapsed seconds because a lock wait timed out, with left seconds
  // of the bound when it began.
  void GaveUp(double left, double elapsed);

  std::string what_;
  int sessionSeconds_ = -1;  // the timeouts the session has; -1: the server's own
  bool knowsLockWait_ = true;
  bool knowsInnodbLockWait_ = true;
};
