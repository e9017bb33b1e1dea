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
  X(mysql_stmt_errno) \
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

// T, in a place that takes no part in deducing a template's parameters.
template <typename T>
struct NotDeduced {
  using Type = T;
};

// Calls the library's function with arguments; answers fallback without the library.
template <typename Result, typename... Parameters, typename... Arguments>
Result Forward(Result (*ClientFunctions::*function)(Parameters...),
               typename NotDeduced<Result>::Type fallback, Arguments... arguments) {
  const ClientFunctions *client = Loaded();
  return client ? (client->*function)(arguments...) : fallback;
}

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
  return Forward(&ClientFunctions::mysql_options, 1, mysql, option, arg);
}

MYSQL *STDCALL mysql_real_connect(MYSQL *mysql, const char *host, const char *user,
                                  const char *passwd, const char *db, unsigned int port,
                                  const char *unix_socket, unsigned long clientflag) {
  return Forward(&ClientFunctions::mysql_real_connect, nullptr, mysql, host, user, passwd, db, port,
                 unix_socket, clientflag);
}

void STDCALL mysql_close(MYSQL *sock) {
  if (const ClientFunctions *client = Loaded()) client->mysql_close(sock);
}

int STDCALL mysql_select_db(MYSQL *mysql, const char *db) {
  return Forward(&ClientFunctions::mysql_select_db, 1, mysql, db);
}

unsigned int STDCALL mysql_errno(MYSQL *mysql) {
  return Forward(&ClientFunctions::mysql_errno, CR_UNKNOWN_ERROR, mysql);
}

const char *STDCALL mysql_error(MYSQL *mysql) {
  return Forward(&ClientFunctions::mysql_error, Failure(), mysql);
}

unsigned long STDCALL mysql_real_escape_string(MYSQL *mysql, char *to, const char *from,
                                               unsigned long length) {
  return Forward(&ClientFunctions::mysql_real_escape_string, static_cast<unsigned long>(-1), mysql,
                 to, from, length);
}

unsigned long STDCALL mysql_escape_string(char *to, const char *from, unsigned long from_length) {
  const ClientFunctions *client = Loaded();
  if (client) return client->mysql_escape_string(to, from, from_length);
  *to = '\0';
  return 0;
}

// --- Statements and results ----------------------------------------------------------------

int STDCALL mysql_query(MYSQL *mysql, const char *q) {
  return Forward(&ClientFunctions::mysql_query, 1, mysql, q);
}

int STDCALL mysql_real_query(MYSQL *mysql, const char *q, unsigned long length) {
  return Forward(&ClientFunctions::mysql_real_query, 1, mysql, q, length);
}

MYSQL_RES *STDCALL mysql_store_result(MYSQL *mysql) {
  return Forward(&ClientFunctions::mysql_store_result, nullptr, mysql);
}

MYSQL_RES *STDCALL mysql_use_result(MYSQL *mysql) {
  return Forward(&ClientFunctions::mysql_use_result, nullptr, mysql);
}

my_ulonglong STDCALL mysql_affected_rows(MYSQL *mysql) {
  return Forward(&ClientFunctions::mysql_affected_rows, ~my_ulonglong{0}, mysql);
}

MYSQL_ROW STDCALL mysql_fetch_row(MYSQL_RES *result) {
  return Forward(&ClientFunctions::mysql_fetch_row, nullptr, result);
}

unsigned long *STDCALL mysql_fetch_lengths(MYSQL_RES *result) {
  return Forward(&ClientFunctions::mysql_fetch_lengths, nullptr, result);
}

MYSQL_FIELD *STDCALL mysql_fetch_fields(MYSQL_RES *res) {
  return Forward(&ClientFunctions::mysql_fetch_fields, nullptr, res);
}

my_ulonglong STDCALL mysql_num_rows(MYSQL_RES *res) {
  return Forward(&ClientFunctions::mysql_num_rows, 0, res);
}

unsigned int STDCALL mysql_num_fields(MYSQL_RES *res) {
  return Forward(&ClientFunctions::mysql_num_fields, 0, res);
}

void STDCALL mysql_free_result(MYSQL_RES *result) {
  if (const ClientFunctions *client = Loaded()) client->mysql_free_result(result);
}

// --- Prepared statements -------------------------------------------------------------------

MYSQL_STMT *STDCALL mysql_stmt_init(MYSQL *mysql) {
  return Forward(&ClientFunctions::mysql_stmt_init, nullptr, mysql);
}

int STDCALL mysql_stmt_prepare(MYSQL_STMT *stmt, const char *query, unsigned long length) {
  return Forward(&ClientFunctions::mysql_stmt_prepare, 1, stmt, query, length);
}

unsigned long STDCALL mysql_stmt_param_count(MYSQL_STMT *stmt) {
  return Forward(&ClientFunctions::mysql_stmt_param_count, 0, stmt);
}

my_bool STDCALL mysql_stmt_bind_param(MYSQL_STMT *stmt, MYSQL_BIND *bnd) {
  return Forward(&ClientFunctions::mysql_stmt_bind_param, 1, stmt, bnd);
}

int STDCALL mysql_stmt_execute(MYSQL_STMT *stmt) {
  return Forward(&ClientFunctions::mysql_stmt_execute, 1, stmt);
}

unsigned int STDCALL mysql_stmt_errno(MYSQL_STMT *stmt) {
  return Forward(&ClientFunctions::mysql_stmt_errno, CR_UNKNOWN_ERROR, stmt);
}

const char *STDCALL mysql_stmt_error(MYSQL_STMT *stmt) {
  return Forward(&ClientFunctions::mysql_stmt_error, Failure(), stmt);
}

my_bool STDCALL mysql_stmt_close(MYSQL_STMT *stmt) {
  return Forward(&ClientFunctions::mysql_stmt_close, 0, stmt);
}
