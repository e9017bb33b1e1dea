// State shared by the files of the MySQL back end: the connection.
#pragma once

#include "catalogue/db/mysql_client.h"

// The open connection; null when closed.
MYSQL *mysql_connection();

// The connection, or null with "Not connected to a MySQL server!" recorded.
MYSQL *mysql_connection_for_statement();
