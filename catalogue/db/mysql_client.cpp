// The mysql_* functions the program calls, each forwarding to the client library's own,
// looked up once when the first of them is called (see mysql_client.h).
#include <dlfcn.h>

#include <string>

// The functions defined here are hidden: the program exports its other symbols to its window
// module, and exported ones would take the place of the library's own functions wherever the
// library calls them itself.
#pragma GCC visibility push(hidden)
#include "catalogue/db/mysql_client.h"
#pragma GCC visibility pop

#include <errmsg.h>

// Every client function the program calls, once.
// clang-format off
#define ZOLK_MYSQL_CLIENT_FUNCTIONS(X) \
  X(mysql_affected_rows) \
  X(mysql_close) \
  X(mysql_errno) \
  X(mysql_error) \
  X(mysql_escape_string) \
  X(mysql_fetch_fields) \
  X(mysql_fetch_lengths) \
  X(mysql_fetch_row) \
  X(mysql_free_result) \
  X(mysql_init) \
  X(mysql_num_fields) \
  X(mysql_num_rows) \
  X(mysql_options) \
  X(mysql_query) \
  X(mysql_real_connect) \
  X(mysql_real_escape_string) \
  X(mysql_real_query) \
  X(mysql_select_db) \
  X(mysql_stmt_bind_param) \
  X(mysql_stmt_close) \
  X(mysql_stmt_error) \
  X(mysql_stmt_execute) \
  X(mysql_stmt_init) \
  X(mysql_stmt_param_count) \
  X(mysql_stmt_prepare) \
  X(mysql_store_result) \
  X(mysql_use_result)
// clang-format on

namespace {

// The client library's file, fixed when the program was built.
const char kLibrary[] = ZOLK_MYSQL_CLIENT_LIBRARY;

// The library's functions, each of the type <mysql.h> declares.
struct ClientFunctions {
#define ZOLK_MYSQL_CLIENT_POINTER(name) decltype(&::name) name = nullptr;
  ZOLK_MYSQL_CLIENT_FUNCTIONS(ZOLK_MYSQL_CLIENT_POINTER)
#undef ZOLK_MYSQL_CLIENT_POINTER
};

// The outcome of loading the library: its functions, or why it could not be loaded.
struct Client {
  bool loaded = false;
  ClientFunctions functions;
  std::string failure;
};

// Looks name up in library into *function: false when the library lacks it.
template <typename Function>
bool Resolve(void *library, const char *name, Function *function) {
  *function = reinterpret_cast<Function>(dlsym(library, name));
  return *function != nullptr;
}

// The text of a load that failed, with the dynamic loader's reason.
std::string LoadFailure() {
  const char *reason = dlerror();
  return std::string("cannot load the MySQL client library ") + kLibrary + ": " +
         (reason ? reason : "unknown reason");
}

// Loads the library and looks up every function. Its symbols are all bound now, and kept out
// of the process's global scope, so that nothing loaded later binds to them.
Client Load() {
  Client client;
  void *library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    client.failure = LoadFailure();
    return client;
  }
#define ZOLK_MYSQL_CLIENT_RESOLVE(name)                   \
  if (!Resolve(library, #name, &client.functions.name)) { \
    client.failure = LoadFailure();                       \
    dlclose(library);                                     \
    return client;                                        \
  }
  ZOLK_MYSQL_CLIENT_FUNCTIONS(ZOLK_MYSQL_CLIENT_RESOLVE)
#undef ZOLK_MYSQL_CLIENT_RESOLVE
  client.loaded = true;
  return client;
}

const Client &TheClient() {
  static const Client client = Load();
  return client;
}

// The library's functions; null when it could not be loaded.
const ClientFunctions *Loaded() {
  const Client &client = TheClient();
  return client.loaded ? &client.functions : nullptr;
}

// Why the library could not be loaded.
const char *Failure() { return TheClient().failure.c_str(); }

// The handle mysql_init answers without the library.
MYSQL unconnected;

}  // namespace

// --- Connections ---------------------------------------------------------------------------

MYSQL *STDCALL mysql_init(MYSQL *mysql) {
  const ClientFunctions *client = Loaded();
  if (!client) return mysql ? mysql : &unconnected;
  return client->mysql_init(mysql);
}

int STDCALL mysql_options(MYSQL *mysql, enum mysql_option option, const void *arg) {
  const ClientFunctions *client = Loaded();
  return client ? client->mysql_options(mysql, option, arg) : 1;
}

MYSQL *STDCALL mysql_real_connect(MYSQL *mysql, const char *host, const char *user,
                                  const char *passwd, const char *db, unsigned int port,
                                  const char *unix_socket, unsigned long clientflag) {
  const ClientFunctions *client = Loaded();
  if (!client) return nullptr;
  return client->mysql_real_connect(mysql, host, user, passwd, db, port, unix_socket, clientflag);
}

void STDCALL mysql_close(MYSQL *sock) {
  if (const ClientFunctions *client = Loaded()) client->mysql_close(sock);
}

int STDCALL mysql_select_db(MYSQL *mysql, const char *db) {
  const ClientFunctions *client = Loaded();
  return client ? client->mysql_select_db(mysql, db) : 1;
}

unsigned int STDCALL mysql_errno(MYSQL *mysql) {
  const ClientFunctions *client = Loaded();
  return client ? client->mysql_errno(mysql) : CR_UNKNOWN_ERROR;
}

const char *STDCALL mysql_error(MYSQL *mysql) {
  const ClientFunctions *client = Loaded();
  return client ? client->mysql_error(mysql) : Failure();
}

unsigned long STDCALL mysql_real_escape_string(MYSQL *mysql, char *to, const char *from,
                                               unsigned long length) {
  const ClientFunctions *client = Loaded();
  return client ? client->mysql_real_escape_string(mysql, to, from, length)
                : static_cast<unsigned long>(-1);
}

unsigned long STDCALL mysql_escape_string(char *to, const char *from, unsigned long from_length) {
  const ClientFunctions *client = Loaded();
  if (client) return client->mysql_escape_string(to, from, from_length);
  *to = '\0';
  return 0;
}

// --- Statements and results ----------------------------------------------------------------

int STDCALL mysql_query(MYSQL *mysql, const char *q) {
  const ClientFunctions *client = Loaded();
  return client ? client->mysql_query(mysql, q) : 1;
}

int STDCALL mysql_real_query(MYSQL *mysql, const char *q, unsigned long length) {
  const ClientFunctions *client = Loaded();
  return client ? client->mysql_real_query(mysql, q, length) : 1;
}

MYSQL_RES *STDCALL mysql_store_result(MYSQL *mysql) {
  const ClientFunctions *client = Loaded();
  return client ? client->mysql_store_result(mysql) : nullptr;
}

MYSQL_RES *STDCALL mysql_use_result(MYSQL *mysql) {
  const ClientFunctions *client = Loaded();
  return client ? client->mysql_use_result(mysql) : nullptr;
}

my_ulonglong STDCALL mysql_affected_rows(MYSQL *mysql) {
  const ClientFunctions *client = Loaded();
  return client ? client->mysql_affected_rows(mysql) : ~my_ulonglong{0};
}

MYSQL_ROW STDCALL mysql_fetch_row(MYSQL_RES *result) {
  const ClientFunctions *client = Loaded();
  return client ? client->mysql_fetch_row(result) : nullptr;
}

unsigned long *STDCALL mysql_fetch_lengths(MYSQL_RES *result) {
  const ClientFunctions *client = Loaded();
  return client ? client->mysql_fetch_lengths(result) : nullptr;
}

MYSQL_FIELD *STDCALL mysql_fetch_fields(MYSQL_RES *res) {
  const ClientFunctions *client = Loaded();
  return client ? client->mysql_fetch_fields(res) : nullptr;
}

my_ulonglong STDCALL mysql_num_rows(MYSQL_RES *res) {
  const ClientFunctions *client = Loaded();
  return client ? client->mysql_num_rows(res) : 0;
}

unsigned int STDCALL mysql_num_fields(MYSQL_RES *res) {
  const ClientFunctions *client = Loaded();
  return client ? client->mysql_num_fields(res) : 0;
}

void STDCALL mysql_free_result(MYSQL_RES *result) {
  if (const ClientFunctions *client = Loaded()) client->mysql_free_result(result);
}

// --- Prepared statements -------------------------------------------------------------------

MYSQL_STMT *STDCALL mysql_stmt_init(MYSQL *mysql) {
  const ClientFunctions *client = Loaded();
  return client ? client->mysql_stmt_init(mysql) : nullptr;
}

int STDCALL mysql_stmt_prepare(MYSQL_STMT *stmt, const char *query, unsigned long length) {
  const ClientFunctions *client = Loaded();
  return client ? client->mysql_stmt_prepare(stmt, query, length) : 1;
}

unsigned long STDCALL mysql_stmt_param_count(MYSQL_STMT *stmt) {
  const ClientFunctions *client = Loaded();
  return client ? client->mysql_stmt_param_count(stmt) : 0;
}

my_bool STDCALL mysql_stmt_bind_param(MYSQL_STMT *stmt, MYSQL_BIND *bnd) {
  const ClientFunctions *client = Loaded();
  return client ? client->mysql_stmt_bind_param(stmt, bnd) : 1;
}

int STDCALL mysql_stmt_execute(MYSQL_STMT *stmt) {
  const ClientFunctions *client = Loaded();
  return client ? client->mysql_stmt_execute(stmt) : 1;
}

const char *STDCALL mysql_stmt_error(MYSQL_STMT *stmt) {
  const ClientFunctions *client = Loaded();
  return client ? client->mysql_stmt_error(stmt) : Failure();
}

my_bool STDCALL mysql_stmt_close(MYSQL_STMT *stmt) {
  const ClientFunctions *client = Loaded();
  return client ? client->mysql_stmt_close(stmt) : 0;
}
