// The promotion tests' installation (installation.h) over an SQL catalogue: the local
// catalogue is an SQLite file in ORMAK_DATA or the database "zolk" of the local MariaDB test
// server, and the remote catalogue the mirror copies from is "zolk" on the remote test server
// (scripts/mariadb.sh, started by scripts/test.sh).
#pragma once

#include <string>
#include <vector>

#include "catalogue/db/data_key.h"
#include "tests/catalogue/db_sql/sql_test_support.h"
#include "tools/fixtures/sql_catalogue_writer.h"

namespace promotetest {

// The engines and their names, and the rows of a query (Rows), are the SQL catalogue tests'.
using sqltest::Engine;
using sqltest::EngineName;
using sqltest::Rows;

// The hierarchy row of SPACE/M1/E1/<instrument>/<virtual> under key, by default the key the
// configuration gives it; project overrides "SPACE".
zolk::fixtures::HierarchyRow SourceRow(const char *instrument, const char *virtualInstrument,
                                       uint32_t key = 0, const char *project = "SPACE");
// A catalogue row of key (header/data unless description is set).
zolk::fixtures::CatalogueEntry SqlRow(DataKey key, int beginYear, int beginDay, long beginMsec,
                                      int endYear, int endDay, long endMsec,
                                      bool description = false);

// Writes catalogue as the local catalogue of engine and makes it the back end, for this
// process (opened afresh) and for the stand-ins it starts (ORMAK_DB_TYPE, ORMAK_DATA). Fails
// the test fatally when it does not open.
void UseLocal(Engine engine, const zolk::fixtures::SqlCatalogue &catalogue);
// Makes the dBase catalogue the back end again.
void UseDBase();
// Runs sql on engine's local catalogue behind the back end's back.
void ExecLocal(Engine engine, const std::string &sql);

// Gives the mirror the remote test server's login (ORMAK_MIRROR_USER and _PASSWORD from
// ZOLK_MYSQL_REMOTE_USER and _PASSWORD).
void UseRemoteLogin();
// Replaces the rows of the remote test server's catalogue with catalogue's.
void WriteRemote(const zolk::fixtures::SqlCatalogue &catalogue);
// Runs sql on the remote test server as its administrator.
void ExecRemote(const std::string &sql);

}  // namespace promotetest
