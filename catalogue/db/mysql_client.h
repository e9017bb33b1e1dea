// The MySQL client library as the program calls it: the mysql_* functions of <mysql.h>,
// defined by mysql_client.cpp, which loads the client library when a run first calls one of
// them. A run over the dBase or SQLite catalogue never calls one, so it never maps the client
// library nor the TLS and compression libraries below it; the MySQL back end and the catalogue
// mirror do.
//
// The library is the file fixed when the program was built (ZOLK_MYSQL_CLIENT_LIBRARY,
// cmake/mysql_client.cmake), never one named by the environment. It is loaded once per process;
// a library that cannot be loaded, or that lacks one of the functions, is not tried again, and
// every function then fails as on a connection that never opened:
// - mysql_init answers a handle that connects to nothing (the caller's own one when given), on
//   which mysql_real_connect fails and mysql_error answers "cannot load the MySQL client
//   library <file>: <the dynamic loader's reason>" (mysql_errno CR_UNKNOWN_ERROR), and
//   mysql_close does nothing; so the MySQL back end's start-up and the mirror's connection
//   report that text as they report a server that does not answer;
// - the statement functions fail (non-zero status, null result, (unsigned long)-1 from
//   mysql_real_escape_string, ~0 from mysql_affected_rows), the result functions answer null
//   or 0, mysql_free_result and mysql_stmt_close do nothing, mysql_stmt_error answers the text
//   above (mysql_stmt_errno CR_UNKNOWN_ERROR);
// - mysql_escape_string writes an empty text (such a text is only ever put into a statement
//   that no server runs).
//
// Only the functions the program calls are defined; a program that calls another one fails to
// link, and it is added to mysql_client.cpp.
#pragma once

#include <mysql.h>
