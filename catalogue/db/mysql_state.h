// State shared by the files of the MySQL back end: the connection and the bound of its lock
// waits.
#pragma once

#include "catalogue/db/mysql_client.h"
#include "catalogue/db/mysql_lock_wait.h"

// The open connection; null when closed.
MYSQL *mysql_connection();

// The connection, or null with "Not connected to a MySQL server!" recorded.
MYSQL *mysql_connection_for_statement();

// The bound of the open connection's lock waits; null when closed.
MySqlLockBound *mysql_lock_bound();
