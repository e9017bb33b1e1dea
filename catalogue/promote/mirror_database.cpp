// MirrorDatabase: copying rows from a remote MySQL catalogue into the local catalogue (see
// mirror_database.h).
#include "catalogue/promote/mirror_database.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "catalogue/db/db.h"
#include "catalogue/db/lock_wait.h"
#include "catalogue/db/sql.h"
#include "catalogue/promote/table_definition.h"
#include "catalogue/util/environment.h"

namespace {

// Bounds how long the connect attempt waits for the remote server; mysql_options reads it by
// address.
const unsigned int kConnectTimeoutSeconds = 10;
// Login used when no mirror user is set.
const char kDefaultUser[] = "nobody";
// Characters that AddValue strips from both ends of a text value.
const char kTrimmed[] = " \t\r\n";

// Whether name can stand in a statement as it is: letters, digits and '_', not a digit first.
bool IsPlainName(const std::string &name) {
  // An empty name is refused, so a null column name that AddField stored as "" makes LocalAddRow
  // throw.
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

void PrintBeginFailure() {
  std::printf("MirrorDatabase::BeginTransaction - begin transaction error: %s\n", dbErrorMsg());
}

}  // namespace

// The lock-bound label names database and host; a null one adds nothing to the text rather than
// failing.
MirrorDatabase::MirrorDatabase(const char *host, const char *database)
    : remoteLocks_(std::string("a lock of the remote MySQL catalogue ") +
                   (database ? database : "") + " on " + (host ? host : "")) {
  connection_ = mysql_init(nullptr);
  if (!connection_) {
    connectError_ = "MirrorDatabase::MirrorDatabase(): mysql_init - Out of memory?\n";
    std::fputs(connectError_.c_str(), stdout);
    return;
  }
  // Must be set after mysql_init and before mysql_real_connect to take effect.
  mysql_options(connection_, MYSQL_OPT_CONNECT_TIMEOUT, &kConnectTimeoutSeconds);
  const char *user = GetEnv("ORMAK_MIRROR_USER");
  const char *password = GetEnv("ORMAK_MIRROR_PASSWORD");
  // An unset user falls back to kDefaultUser and an unset password to "", so the connect is always
  // tried.
  if (!mysql_real_connect(connection_, host, user ? user : kDefaultUser, password ? password : "",
                          database, 0, nullptr, 0)) {
    connectError_ = std::string("MirrorDatabase::MirrorDatabase(): mysql_real_connect - ") +
                    mysql_error(connection_) + "\n";
    // The handle is closed and nulled, so every later remote call sees a not-connected object
    // through connection_.
    mysql_close(connection_);
    connection_ = nullptr;
    std::fputs(connectError_.c_str(), stdout);  // one line per failed connection
  }
}

MirrorDatabase::~MirrorDatabase() {
  try {
    // The local rollback and lock release come first; the remote result is freed before the
    // connection that produced it is closed.
    RollbackTransaction();
  } catch (...) {
    // Only letting the lock go allocates; a destructor lets nothing out.
  }
  RemoteFreeResult();
  if (connection_) mysql_close(connection_);
}

// Rows written one by one into a MySQL catalogue let other runs list (and convert) a
// half-written span as if it were whole. So the rows go in as one transaction on either SQL
// catalogue, and the writer's lock is taken first, so that mirrors run one after the other
// and each sees what the one before wrote. SQLite: BEGIN IMMEDIATE takes the database's write
// lock (a busy one is waited for within the run's bound, catalogue/db/lock_wait.h). MySQL: a
// named lock of the catalogue database, waited for within the same bound, then a transaction.
bool MirrorDatabase::BeginTransaction() {
  bool begun = true;
  // On SQLite the lock and the transaction come from one statement; dbQueryExec answers 1 on
  // success.
  if (dbGetType() == DB_SQLITE) {
    begun = dbQueryExec("BEGIN IMMEDIATE TRANSACTION") == 1;
  } else if (dbGetType() == DB_MYSQL) {
    // A lock already held by this object is reported as held without asking again.
    const MirrorWriterLock::State lock = writerLock_.Take();
    if (lock == MirrorWriterLock::State::kUnknown)
      PrintBeginFailure();  // the rows still go in as one
                            // transaction
    begun = lock != MirrorWriterLock::State::kNotFree && dbQueryExec("START TRANSACTION") == 1;
  }
  if (!begun) PrintBeginFailure();
  // Stays true when already open; for the DB_VEXOR type nothing is marked open, so
  // RollbackTransaction sends no statement there.
  transactionOpen_ = transactionOpen_ || (begun && dbGetType() != DB_VEXOR);
  return begun;
}

bool MirrorDatabase::EndTransaction() {
  bool ended = true;
  if (dbGetType() == DB_SQLITE)
    ended = dbQueryExec("COMMIT TRANSACTION") == 1;
  else if (dbGetType() == DB_MYSQL)
    ended = dbQueryExec("COMMIT") == 1;
  if (ended)
    transactionOpen_ = false;
  else
    std::printf("MirrorDatabase::EndTransaction - end transaction error: %s\n", dbErrorMsg());
  // After a successful commit transactionOpen_ is already false, so this only lets the writer's
  // lock go; after a failed one it also sends the rollback.
  RollbackTransaction();  // a failed commit leaves the transaction open (SQLite): undone here
  return ended;
}

void MirrorDatabase::RollbackTransaction() {
  // SQLite and MySQL spell rollback differently; any other type sends MySQL's form, but only when
  // a transaction was marked open.
  if (transactionOpen_) dbQueryExec(dbGetType() == DB_SQLITE ? "ROLLBACK TRANSACTION" : "ROLLBACK");
  transactionOpen_ = false;
  // Released even without an open transaction, since BeginTransaction may hold the lock after
  // START TRANSACTION failed.
  writerLock_.Release();
}

MirrorWriterLock::~MirrorWriterLock() {
  try {
    Release();
  } catch (...) {
    // Only letting the lock go allocates; a destructor lets nothing out.
  }
}

std::string MirrorWriterLock::Name() {
  // The name carries the local catalogue's database name, so only runs mirroring into the same
  // catalogue contend for it; it is quoted as a literal for splicing.
  return dbQuoteText((std::string("ZOLKtoPDS mirror into ") + dbGetName()).c_str());
}

MirrorWriterLock::State MirrorWriterLock::Ask(int waitSeconds) {
  // MySQL's GET_LOCK answers 1 when taken, 0 on timeout and NULL on error; a wait of 0 asks
  // without waiting.
  const std::string sql = "SELECT GET_LOCK(" + Name() + ", " + std::to_string(waitSeconds) + ")";
  DbResult result = dbQueryStore(sql.c_str());
  if (!result) return State::kUnknown;
  char **row = dbFetchRow(result);
  // A missing row or NULL maps to unknown, "1" to held, anything else (such as "0") to not free.
  const State lock = !row || !row[0]                 ? State::kUnknown
                     : std::strcmp(row[0], "1") == 0 ? State::kHeld
                                                     : State::kNotFree;
  dbFreeResult(result);
  return lock;
}

MirrorWriterLock::State MirrorWriterLock::Take() {
  if (held_) return State::kHeld;
  // A first try without waiting, so a free lock is taken with no wait reported.
  State lock = Ask(0);
  if (lock == State::kNotFree) {
    const std::string what = "the MySQL catalogue's lock " + Name();
    const double left = CatalogueLockWaitLeft();
    if (left > 0) {
      CatalogueLockWaitBegins(what);
      const auto start = std::chrono::steady_clock::now();
      // Rounded up so a fraction is not lost: 2.3 seconds left waits 3, and 0.4 waits 1 instead of
      // 0.
      lock = Ask(static_cast<int>(std::ceil(left)));
      CatalogueLockWaited(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (lock == State::kNotFree) {
      CatalogueLockWaitGivesUp(what);
      // Recorded so callers such as ConsistentCatalogueView::Begin can read the reason from
      // dbErrorMsg.
      SQL_dbSetError((what + " is held by another run").c_str());
    }
  }
  // Only a held answer marks the lock ours; after unknown, Release sends nothing.
  held_ = lock == State::kHeld;
  return lock;
}

void MirrorWriterLock::Release() {
  // DO discards RELEASE_LOCK's answer, so no result is left to free.
  if (held_) dbQueryExec(("DO RELEASE_LOCK(" + Name() + ")").c_str());
  held_ = false;
}

void MirrorDatabase::SetTables(const char *remote, const char *local) {
  remoteTable_ = remote ? remote : "";
  // Both null and "" for local pick the remote name; a null remote becomes "".
  localTable_ = local && *local ? local : remoteTable_;
}

void MirrorDatabase::SetRemoteQuery(const char *query) { remoteQuery_ = query ? query : ""; }

std::string MirrorDatabase::RemoteLiteral(const char *text) {
  std::string from = text ? text : "";
  // The escape functions may double every byte and add a terminator: "a'b" needs at most 7 bytes
  // and yields "a\'b", length 4, to which the string is cut.
  std::string to(2 * from.size() + 1, '\0');
  if (connection_)
    to.resize(mysql_real_escape_string(connection_, &to[0], from.data(), from.size()));
  else
    to.resize(mysql_escape_string(&to[0], from.data(), from.size()));
  return "'" + to + "'";
}

// The constructor has said why it did not connect; saying it again would count one failed
// connection twice.
void MirrorDatabase::RequireConnection() {
  if (connection_) return;
  throw MirrorError("MirrorDatabase::RemoteExecute() - Database not connected\n");
}

MYSQL_FIELD *MirrorDatabase::RemoteExecute() {
  RequireConnection();
  RemoteFreeResult();
  // Passing the length sends the whole text even if it holds a NUL byte.
  if (remoteLocks_.Query(connection_, remoteQuery_.data(), remoteQuery_.size()) != 0)
    throw MirrorError(std::string("MirrorDatabase::RemoteExecute(): ") + mysql_error(connection_) +
                      "\n");
  remoteResult_ = mysql_store_result(connection_);
  if (!remoteResult_)
    throw MirrorError(std::string("MirrorDatabase::RemoteExecute(): ") + mysql_error(connection_) +
                      "\n");
  // Fetched at once so RemoteFieldValue reads the first row without RemoteNextRow; an empty result
  // leaves row_ null.
  row_ = mysql_fetch_row(remoteResult_);
  fields_ = mysql_fetch_fields(remoteResult_);
  // Never reset by this code, so it stays true after RemoteFreeResult or a later failed query.
  remoteAnswered_ = true;
  return fields_;
}

int MirrorDatabase::RemoteNumRows() {
  return remoteResult_ ? static_cast<int>(mysql_num_rows(remoteResult_)) : 0;
}

int MirrorDatabase::RemoteNumFields() {
  return remoteResult_ ? static_cast<int>(mysql_num_fields(remoteResult_)) : 0;
}

const char *MirrorDatabase::RemoteFieldName(int i) {
  if (!fields_ || i < 0 || i >= RemoteNumFields()) return "";
  return fields_[i].name;
}

const char *MirrorDatabase::RemoteFieldValue(int i) {
  if (!row_ || i < 0 || i >= RemoteNumFields()) return "";
  const unsigned long *lengths = mysql_fetch_lengths(remoteResult_);
  // A strlen shorter than the reported length means an embedded NUL: "ab\0c" has length 4 but
  // strlen 2.
  if (row_[i] && lengths && std::strlen(row_[i]) != lengths[i])
    throw MirrorError(std::string("MirrorDatabase::RemoteFieldValue() - the value of ") +
                      RemoteFieldName(i) + " holds a NUL character\n");
  return row_[i];
}

bool MirrorDatabase::RemoteFieldIsNumeric(int i) {
  if (!fields_ || i < 0 || i >= RemoteNumFields()) return false;
  int type = fields_[i].type;
  // Relies on the MySQL type codes: the numeric codes 0 to 9 come first in the enumeration, and
  // the year type is 13.
  return type <= MYSQL_TYPE_INT24 || type == MYSQL_TYPE_YEAR;
}

void MirrorDatabase::RemoteNextRow() {
  if (!remoteResult_)
    throw MirrorError("MirrorDatabase::RemoteNextRow() = _remote_result = NULL\n");
  // After the last row row_ becomes null, so RemoteFieldValue answers "" from then on.
  row_ = mysql_fetch_row(remoteResult_);
  fields_ = mysql_fetch_fields(remoteResult_);
}

void MirrorDatabase::RemoteFreeResult() {
  if (remoteResult_) mysql_free_result(remoteResult_);
  remoteResult_ = nullptr;
  row_ = nullptr;
  fields_ = nullptr;
}

void MirrorDatabase::AddField(const char *name) { rowFields_.push_back(name ? name : ""); }

void MirrorDatabase::AddValue(unsigned long value) { rowValues_.push_back(std::to_string(value)); }

void MirrorDatabase::AddValue(const char *text) {
  if (!text) {
    rowValues_.push_back(std::nullopt);
    return;
  }
  std::string value = text;
  // "  ab \n" keeps "ab"; a value of only such characters gives npos and is stored as "".
  size_t first = value.find_first_not_of(kTrimmed);
  size_t last = value.find_last_not_of(kTrimmed);
  rowValues_.push_back(first == std::string::npos ? "" : value.substr(first, last - first + 1));
}

std::string MirrorDatabase::ReplaceStatement() const {
  std::string names, values;
  for (size_t i = 0; i < rowFields_.size(); ++i) {
    // Fields a and b give "(a, b)" and "(?, ?);"; with no fields both stay empty and the statement
    // ends in " VALUES ".
    names += (i == 0 ? "(" : ", ") + rowFields_[i];
    values += i == 0 ? "(?" : ", ?";
  }
  if (!rowFields_.empty()) {
    names += ")";
    values += ");";
  }
  return "REPLACE INTO " + localTable_ + names + " VALUES " + values;
}

void MirrorDatabase::LocalAddRow() {
  if (rowFields_.size() != rowValues_.size())
    throw MirrorError(
        "MirrorDatabase::LocalAddRow() - There should be the same number of fields and "
        "values used.\n");
  std::string statement = ReplaceStatement();
  std::vector<std::string> names;
  std::vector<std::optional<std::string>> values;
  // Swapping empties the members before any check, so the next row starts fresh even when a name
  // is refused below; a count mismatch above throws first and leaves them filled.
  names.swap(rowFields_);
  values.swap(rowValues_);
  // The table name is spliced into the statement too, so it is checked with the column names
  // before anything runs.
  names.push_back(localTable_);
  for (const std::string &name : names)
    if (!IsPlainName(name))
      throw MirrorError("MirrorDatabase::LocalAddRow() - not a plain SQL name: " + name + "\n");
  std::vector<const char *> parameters;
  for (const std::optional<std::string> &value : values)
    parameters.push_back(value ? value->c_str() : nullptr);
  if (dbQueryExecBound(statement.c_str(), parameters.data(), static_cast<int>(parameters.size())) ==
          0 ||
      dbBadQuery() != 0)
    throw MirrorError(std::string("MirrorDatabase::LocalAddRow() - ") + dbErrorMsg() + "\n");
}

bool MirrorDatabase::LocalTableExists(const char *table) {
  // Any failure of the query, not only a missing table, counts as absent.
  return dbQueryExec(("SELECT * FROM " + std::string(table ? table : "")).c_str()) == 1;
}

MYSQL_RES *MirrorDatabase::RemoteTableQuery(const std::string &sql, const char *storeFailure) {
  if (remoteLocks_.Query(connection_, sql.data(), sql.size()) != 0)
    throw MirrorError(std::string("MirrorDatabase::LocalAddTable() - mysql_query: ") +
                      mysql_error(connection_) + "\n");
  MYSQL_RES *result = mysql_store_result(connection_);
  if (!result) throw MirrorError(storeFailure + std::string(mysql_error(connection_)) + "\n");
  return result;
}

void MirrorDatabase::LocalAddTable(const char *remote, const char *local) {
  if (!connection_) throw MirrorError("MirrorDatabase::LocalAddTable() - Database not connected\n");
  SetTables(remote, local);
  const char *checkFailure = "MirrorDatabase::LocalAddTable() - mysql_store_result: %s\n";
  // Reads one row only to prove the remote table exists and is readable, then frees it.
  mysql_free_result(RemoteTableQuery("SELECT * FROM " + remoteTable_ + " LIMIT 1", checkFailure));
  // An existing local table is kept whatever its columns; SameSchemas can compare them.
  if (LocalTableExists(localTable_.c_str())) return;
  MYSQL_RES *created = RemoteTableQuery("SHOW CREATE TABLE " + remoteTable_,
                                        "MirrorDatabase::LocalAddTable() - mysql_store_result: ");
  MYSQL_ROW row = mysql_fetch_row(created);
  // SHOW CREATE TABLE answers the name in column 0 and the CREATE statement in column 1.
  bool found = row && mysql_num_fields(created) >= 2 && row[1];
  std::string definition = found ? row[1] : "";
  mysql_free_result(created);
  if (!found) throw MirrorError("MirrorDatabase::LocalAddTable() - row is empty\n");
  std::string statements = definition;
  // A MySQL catalogue runs the remote definition as given; the other types get it rewritten under
  // the local name.
  if (dbGetType() != DB_MYSQL && !SqliteTableStatements(definition, localTable_, &statements))
    throw MirrorError("MirrorDatabase::LocalAddTable() - the definition of " + remoteTable_ +
                      " is not understood\n");
  if (dbQueryExec(statements.c_str()) == 0)
    throw MirrorError(std::string("MirrorDatabase::LocalAddTable() - dbQueryExec: ") +
                      dbErrorMsg() + "\n");
}

void MirrorDatabase::LocalAddTable(const char *table) {
  // Only an existing table is dropped; a failed drop throws before the remote is queried.
  if (LocalTableExists(table) &&
      dbQueryExec(("DROP TABLE " + std::string(table ? table : "")).c_str()) == 0)
    throw MirrorError(std::string("MirrorDatabase::LocalAddTable() - dbQueryExec: ") +
                      dbErrorMsg() + "\n");
  LocalAddTable(table, "");
}

bool MirrorDatabase::SameSchemas(const char *table) {
  // Compared against the kept remote result; without one it is 0 and only an empty local result
  // matches.
  int columns = RemoteNumFields();
  DbResult result = dbQuery(("SELECT * FROM " + std::string(table ? table : "")).c_str());
  if (!result)
    throw MirrorError(std::string("MirrorDatabase::SameSchemas() - dbQuery: ") + dbErrorMsg() +
                      "\n");
  // Count first, then each name in order, stopping at the first difference.
  bool same = dbNumFields(result) == columns;
  for (int i = 0; same && i < columns; ++i) {
    const char *name = dbFieldName(result, i);
    same = name && std::strcmp(name, RemoteFieldName(i)) == 0;
  }
  dbFreeResult(result);
  return same;
}

namespace {

// Whether a table of the MySQL catalogue that a view reads has an engine without transactions
// (a snapshot does not hold its rows still): true also when the server cannot say.
bool MySqlTablesWithoutTransactions() {
  // Counts which of the three catalogue tables use an engine whose TRANSACTIONS column is not
  // 'YES'.
  DbResult result = dbQueryStore(
      "SELECT COUNT(*) FROM information_schema.TABLES t JOIN information_schema.ENGINES e ON "
      "e.ENGINE = t.ENGINE WHERE t.TABLE_SCHEMA = DATABASE() AND t.TABLE_NAME IN "
      "('hd_entries', 'm_entries', 'mirrored_spans') AND e.TRANSACTIONS <> 'YES'");
  // A failed query counts as non-transactional, so Begin takes the writers' lock rather than trust
  // a snapshot.
  if (!result) return true;
  char **row = dbFetchRow(result);
  const bool without = !row || !row[0] || std::strcmp(row[0], "0") != 0;
  dbFreeResult(result);
  return without;
}

}  // namespace

ConsistentCatalogueView::~ConsistentCatalogueView() {
  try {
    End();
  } catch (...) {
    // Ending a view allocates only for its statements; a destructor lets nothing out.
  }
}

// A repeatable read is asked for: under a server's READ COMMITTED, MySQL takes no snapshot.
bool ConsistentCatalogueView::Begin() {
  // An open view is reused; Begin does not nest.
  if (transactionOpen_) return true;
  if (dbGetType() == DB_SQLITE) {
    transactionOpen_ = dbQueryExec("BEGIN DEFERRED TRANSACTION") == 1;
    return transactionOpen_;
  }
  if (dbGetType() != DB_MYSQL) return true;
  // The lock is needed only when a snapshot cannot hold the rows still.
  if (MySqlTablesWithoutTransactions() && writerLock_.Take() != MirrorWriterLock::State::kHeld)
    return false;
  transactionOpen_ = dbQueryExec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ") == 1 &&
                     dbQueryExec("START TRANSACTION WITH CONSISTENT SNAPSHOT") == 1;
  if (!transactionOpen_) {
    // Copied before Release, whose own statement could replace the error, then recorded again so
    // dbErrorMsg tells why the view failed.
    const std::string failure = dbErrorMsg();
    writerLock_.Release();
    SQL_dbSetError(failure.c_str());
  }
  return transactionOpen_;
}

void ConsistentCatalogueView::End() {
  // The view only reads, so committing just ends the snapshot or SQLite read transaction.
  if (transactionOpen_) dbQueryExec(dbGetType() == DB_SQLITE ? "COMMIT TRANSACTION" : "COMMIT");
  transactionOpen_ = false;
  writerLock_.Release();
}
