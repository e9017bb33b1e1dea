// MirrorDatabase: one connection to a remote MySQL catalogue, from which catalogue rows are
// copied into the local catalogue (SQLite or MySQL) through the catalogue's own functions.
// It runs one remote query at a time, keeps its whole result, and builds one local row at a
// time from column names and values; a local table can also be made from the remote table's
// definition.
//
// The waits of the remote statements for locks held on the remote server are bounded as the
// local catalogue's are, by what is left of the conversion's bound (catalogue/db/lock_wait.h).
//
// Failures of the operations are thrown as MirrorError, whose what() is the failure's text;
// the constructor and the transaction operations print their failures on standard output and
// throw nothing (a failed connection is one line there).
//
// Settings (GetEnv: the environment, then ormak.cfg): ORMAK_MIRROR_USER and
// ORMAK_MIRROR_PASSWORD, the login on the remote server; unset, the user "nobody" with an
// empty password. The password is never printed or recorded.
#pragma once

#include <mysql.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/db/mysql_lock_wait.h"

// The failure of a mirror operation; what() is the text the caller prints.
class MirrorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The MySQL catalogue's named lock of mirror writers (`ZOLKtoPDS mirror into <database>`), taken
// by one connection at a time; let go when the object is deleted.
class MirrorWriterLock {
 public:
  enum class State { kHeld, kNotFree, kUnknown };
  MirrorWriterLock() = default;
  ~MirrorWriterLock();
  MirrorWriterLock(const MirrorWriterLock &) = delete;
  MirrorWriterLock &operator=(const MirrorWriterLock &) = delete;

  // Takes the lock within the run's bound of lock waits, the wait reported: held; not free (the
  // failure recorded, dbErrorMsg); unknown (the query failed).
  State Take();
  // Lets the lock go; nothing when it is not held.
  void Release();

 private:
  // The lock's name as an SQL literal; asking for it, waiting waitSeconds at most.
  static std::string Name();
  static State Ask(int waitSeconds);

  bool held_ = false;
};

class MirrorDatabase {
 public:
  // Connects to database on host, on the client's default port, with a connect timeout of
  // 10 seconds and the mirror login. A failure is printed on standard output and leaves the
  // object not connected; never throws.
  MirrorDatabase(const char *host, const char *database);
  // Rolls back the open transaction, closes the connection and releases the stored result.
  ~MirrorDatabase();
  MirrorDatabase(const MirrorDatabase &) = delete;
  MirrorDatabase &operator=(const MirrorDatabase &) = delete;

  // The local catalogue's writes between BeginTransaction and EndTransaction are one
  // transaction, which other runs see whole or not at all; BeginTransaction waits for the
  // mirror of another run into the same catalogue to end (SQLite: its write lock; MySQL: a named
  // lock, let go when the transaction ends), within the run's bound of lock waits
  // (catalogue/db/lock_wait.h): a lock still held then fails the step. A failure is printed on
  // standard output; the answer tells whether the step succeeded (always for the dBase
  // catalogue). A commit that fails is rolled back. The transaction still open when the object
  // is deleted is rolled back.
  bool BeginTransaction();
  bool EndTransaction();
  // Undoes the writes of the open transaction and lets the writer's lock go; nothing when none
  // is open.
  void RollbackTransaction();

  // The remote table and the local one (local empty or null: the remote's name).
  void SetTables(const char *remote, const char *local);
  // The statement RemoteExecute runs.
  void SetRemoteQuery(const char *query);
  // text as an SQL string literal for the remote server, quotes included, escaped for the
  // connection (null text: ''), for building remote queries from outside texts. Without a
  // connection the client's plain MySQL escaping is used; such a query is never run.
  std::string RemoteLiteral(const char *text);

  // Throws the not-connected failure of RemoteExecute when the constructor did not connect
  // (the constructor has printed why).
  void RequireConnection();
  // Why the constructor did not connect ("" when it did).
  const std::string &ConnectError() const { return connectError_; }
  // Whether a remote query has answered.
  bool RemoteAnswered() const { return remoteAnswered_; }
  // Runs the remote query, keeps its whole result (a previous one is released) and moves to
  // its first row; answers the column descriptions. Throws when not connected, on a failed
  // query or without a result.
  MYSQL_FIELD *RemoteExecute();
  // Row and column count of the kept result; 0 without one.
  int RemoteNumRows();
  int RemoteNumFields();
  // The name of column i; "" for a column the result lacks.
  const char *RemoteFieldName(int i);
  // The value of column i of the current row: null for SQL NULL, "" without a current row or
  // for a column the row lacks. Throws when the value holds a NUL character (it would be cut).
  const char *RemoteFieldValue(int i);
  // Whether column i has a numeric MySQL type (type code at most 9, or 13, the year type).
  bool RemoteFieldIsNumeric(int i);
  // Moves to the next row (none after the last); throws without a kept result.
  void RemoteNextRow();
  // Releases the kept result.
  void RemoteFreeResult();

  // Adds a column name, and a value to the row being built: a number in decimal digits, or a
  // text without the blanks, tabs, carriage returns and line feeds at its ends (null text:
  // SQL NULL).
  void AddField(const char *name);
  void AddValue(unsigned long value);
  void AddValue(const char *text);
  // Writes the row being built into the local table ("REPLACE INTO"; the values go in as
  // bound parameters, whole) and starts a new row. Throws when names and values differ in
  // number, a name is not a plain SQL name (letters, digits, '_'), or the catalogue refuses
  // the row.
  void LocalAddRow();

  // Whether "SELECT * FROM table" succeeds on the local catalogue.
  bool LocalTableExists(const char *table);
  // Makes sure the remote table can be read and, when the local table does not exist,
  // creates it from the remote table's definition (rewritten for SQLite with an SQLite
  // catalogue). Throws on every failure.
  void LocalAddTable(const char *remote, const char *local);
  // Drops the local table when it exists, then LocalAddTable(table, "").
  void LocalAddTable(const char *table);
  // Whether the local table has the columns of the kept remote result, by name and order.
  bool SameSchemas(const char *table);

 private:
  // Runs sql on the remote server and keeps its whole result; the failures of LocalAddTable.
  MYSQL_RES *RemoteTableQuery(const std::string &sql, const char *storeFailure);
  // The SQL text of the row being built.
  std::string ReplaceStatement() const;
  MYSQL *connection_ = nullptr;
  MySqlLockBound remoteLocks_;  // the remote statements' lock waits
  MYSQL_RES *remoteResult_ = nullptr;
  MYSQL_ROW row_ = nullptr;
  MYSQL_FIELD *fields_ = nullptr;
  std::string remoteQuery_;
  std::string connectError_;  // the constructor's failure; RemoteExecute prints it again
  bool remoteAnswered_ = false;
  std::string remoteTable_;
  std::string localTable_;
  std::vector<std::string> rowFields_;
  std::vector<std::optional<std::string>> rowValues_;  // no value: SQL NULL
  MirrorWriterLock writerLock_;
  bool transactionOpen_ = false;
};

// A view of the local catalogue in which a source's record of spans asked and its rows are read
// as of one moment, so that the decision to trust the rows or to ask a remote never sees a
// mirror's rows without their record. SQLite: a read transaction (a mirror commits before it
// begins or after it ends). MySQL: a transaction with a consistent snapshot (InnoDB), and, when a
// catalogue table has an engine without transactions (MyISAM, whose rows a mirror writes one by
// one for all to see), the writers' lock held as well, so that no mirror writes meanwhile. A view
// must end before the run writes the catalogue or runs a program that does.
class ConsistentCatalogueView {
 public:
  ConsistentCatalogueView() = default;
  // Ends the view.
  ~ConsistentCatalogueView();
  ConsistentCatalogueView(const ConsistentCatalogueView &) = delete;
  ConsistentCatalogueView &operator=(const ConsistentCatalogueView &) = delete;

  // Begins the view (the dBase catalogue needs none): true, or false with the failure recorded
  // (dbErrorMsg): the writers' lock not given within the run's bound of lock waits, a lost
  // connection. Nothing when it is open already.
  bool Begin();
  // Ends the view; nothing when none is open.
  void End();

 private:
  MirrorWriterLock writerLock_;
  bool transactionOpen_ = false;
};
