// What the SQL catalogue tests share: the catalogue tests' installation with an ORMAK_DATA
// directory, the choice of an SQL engine with a catalogue written for it, statements run
// behind the back end's back, and stored results read as texts.
#pragma once

#include <string>
#include <vector>

#include "catalogue/db/data_key.h"
#include "tools/fixtures/sql_catalogue_writer.h"

namespace sqltest {

enum class Engine { SQLite, MySQL };

// "SQLite" or "MySQL", for test names.
std::string EngineName(Engine engine);

// The installation of tests/catalogue/db/test_installation.h (SPACE/M1/E1/INS with ABB, ABC,
// ABD; BARE/XYZ without items), with ORMAK_DATA set to its "data" directory and the dBase
// back end in use. Made once per process.
void Install();
std::string DataDir();

// The hierarchy rows of INS's three virtual instruments and BARE/XYZ, under the keys the
// configuration gives them.
std::vector<zolk::fixtures::HierarchyRow> InstallationHierarchy();

// Writes catalogue for engine (SQLite: "$ORMAK_DATA/zolk.db3"; MySQL: the database "zolk" on
// the local test server) and makes that engine the back end, opened afresh. Fails the test
// (fatally) when the back end does not open.
void Use(Engine engine, const zolk::fixtures::SqlCatalogue &catalogue);
// Makes the dBase catalogue the back end again.
void UseDBase();

// Runs sql on engine's catalogue through a connection of its own.
void ExecBehind(Engine engine, const std::string &sql);

// The rows of sql through dbQueryStore, each column as text ("NULL" for SQL NULL); a failed
// query adds a test failure with the recorded error.
std::vector<std::vector<std::string>> Rows(const std::string &sql);

}  // namespace sqltest
