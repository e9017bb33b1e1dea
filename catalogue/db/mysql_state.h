// State shared by the files of the MySQL back end: the connection.
#pragma once

#include <mysql.h>

// The open connection; null when closed.
MYSQL *mysql_connection();

// The connection, or null with "Not connected to a MySQL server!" recorded.
MYSQL *mysql_connection_for_statement();
