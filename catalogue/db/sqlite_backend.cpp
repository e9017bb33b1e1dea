// The SQLite column of the catalogue's dispatch table. This program has no SQLite catalogue yet:
// the column is empty, so choosing it fails with a message and the operations answer 0 or null.
#include "catalogue/db/backend.h"

const DbBackend dbSQLiteColumn = {"SQLite"};
