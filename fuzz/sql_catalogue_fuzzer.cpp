// libFuzzer target: the SQLite catalogue over rows of any type. Each input replaces the rows of
// the catalogue's hierarchy, hd_entries and m_entries tables; the catalogue is opened afresh
// and asked for keys, names, hierarchy texts, paths, first description times and files of the
// keys and times the rows hold.
#include <sqlite3.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "fuzz/sql_catalogue_fuzz.h"
#include "tools/fixtures/scratch_dir.h"
#include "tools/fixtures/sql_catalogue_writer.h"
#include "tools/fixtures/test_installation_writer.h"

namespace {

using sqlfuzz::Cell;
using sqlfuzz::Row;

// A scratch installation whose catalogue lists SPACE/M1/E1/INS with instruments ABC and ABD, plus
// the path of its empty SQLite catalogue file.
struct Installation {
  zolk::fixtures::ScratchDir scratch;
  std::string file;

  Installation() {
    const std::string root = scratch.path().string();
    zolk::fixtures::WriteInstallation(
        root, zolk::fixtures::CatalogueTestInstallation(
                  {{"SPACE", {{"M1", {{"E1", {{"INS", {{"ABC", {}}, {"ABD", {}}}}}}}}}}},
                  zolk::fixtures::RootCatalogueItems(root), {"SPACE:M1:E1:INS"}));
    // The catalogue file is created here, before any input; Store opens it without a create flag
    // and aborts if it is missing.
    file = zolk::fixtures::SqliteCatalogueFile(root + "/data").string();
    zolk::fixtures::WriteSqliteCatalogue(file, {});
    // The environment is set before CfgInit and dbInitialize run, and ORMAK_CONFIG is removed so a
    // value inherited from the fuzzer's own environment does not carry over.
    setenv("ORMAK_HOME", root.c_str(), 1);
    setenv("ORMAK_DATA", (root + "/data").c_str(), 1);
    setenv("ORMAK_DB_TYPE", "SQLite", 1);
    unsetenv("ORMAK_CONFIG");
    CfgInit();
    dbInitialize();
  }
};

Installation &TheInstallation() {
  // Built on the first call and kept for the life of the process, so the scratch directory and the
  // environment are set up only once.
  static Installation installation;
  return installation;
}

// SQLite parameters are numbered from 1. SQLITE_TRANSIENT makes SQLite copy the text or blob, so
// the cell may change after the bind.
void Bind(sqlite3_stmt *statement, int column, const Cell &cell) {
  switch (cell.type) {
    case sqlfuzz::CELL_INTEGER:
      sqlite3_bind_int64(statement, column, cell.integer);
      break;
    case sqlfuzz::CELL_REAL:
      sqlite3_bind_double(statement, column, cell.real);
      break;
    case sqlfuzz::CELL_TEXT:
      sqlite3_bind_text(statement, column, cell.bytes.data(), int(cell.bytes.size()),
                        SQLITE_TRANSIENT);
      break;
    case sqlfuzz::CELL_BLOB:
      sqlite3_bind_blob(statement, column, cell.bytes.data(), int(cell.bytes.size()),
                        SQLITE_TRANSIENT);
      break;
    default:
      sqlite3_bind_null(statement, column);
      break;
  }
}

// Replaces the rows of the three tables; rows the schema refuses are left out.
void Store(const std::string &file, const std::vector<Row> &rows) {
  sqlite3 *db = nullptr;
  // The handle is opened read-write only; failing to open means the installation was not built.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) std::abort();
  // The deletes share the transaction with the inserts, so each input replaces the earlier one's
  // rows.
  sqlite3_exec(db, "BEGIN; DELETE FROM hierarchy; DELETE FROM hd_entries; DELETE FROM m_entries;",
               nullptr, nullptr, nullptr);
  for (const Row &row : rows) {
    // One placeholder per cell: a hierarchy row gives "VALUES (?,?,?,?,?,?);". A prepare failure
    // means the table or its column count does not match, so the target aborts instead of testing
    // nothing.
    std::string sql = std::string("INSERT INTO ") + sqlfuzz::NameOf(row.table) + " VALUES (?";
    for (size_t i = 1; i < row.cells.size(); ++i) sql += ",?";
    sql += ");";
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) std::abort();
    for (size_t i = 0; i < row.cells.size(); ++i) Bind(statement, int(i) + 1, row.cells[i]);
    // The step result is ignored, so a row the schema refuses is simply skipped.
    sqlite3_step(statement);
    sqlite3_finalize(statement);
  }
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

int64_t IntegerOr(const Cell &cell, int64_t fallback) {
  // Reals, texts, blobs and NULLs all give the fallback, even a text such as "2004".
  return cell.type == sqlfuzz::CELL_INTEGER ? cell.integer : fallback;
}

// The key a row names (its first cell), as the catalogue would read it.
DataKey KeyOf(const Row &row) { return DataKey(IntegerOr(row.cells[0], 0)); }

void AskNames(DataKey key) {
  // Room for the five level names of a key; every answer here is discarded, since only the calls
  // themselves are exercised.
  char names[5][DB_NAME_SIZE];
  dbKeyToStrings(key, names[0], names[1], names[2], names[3], names[4]);
  dbVirtualName(key);
  dbHierarchyString(key);
  dbCfgPath(key, "PostTimePath");
  short year = 0, day = 0;
  int msec = 0;
  get_first_mube_times(key, &year, &day, &msec);
}

void AskFiles(DataKey key, const Row &entry) {
  const auto at = [&entry](size_t column, int64_t fallback) {
    // In the rows the seeds write, columns 1 to 6 hold begin year, day and millisecond, then end
    // year, day and millisecond; a non-integer cell uses the fallback.
    return IntegerOr(entry.cells[column], fallback);
  };
  char path[DB_PATH_SIZE], data[DB_PATH_SIZE];
  for (DbFileType type : {_H_AND_D_, _I_}) {
    for (const char *extension : {"", "X"}) {
      // The 64-bit cells are narrowed to short and int, so large values such as 70000 reach the
      // call wrapped. Two file types and two extensions make four calls per entry row.
      dbZOLKGetFile(key, short(at(1, 2004)), short(at(2, 1)), int(at(3, 0)), short(at(4, 2004)),
                    short(at(5, 1)), int(at(6, 0)), type, extension, path, data);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // Builds the installation before the first input runs.
  TheInstallation();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
  std::vector<Row> rows = sqlfuzz::Decode(input, size);
  // At most 16 rows are kept, which bounds the inserts and the queries of one input.
  if (rows.size() > 16) rows.resize(16);
  Store(TheInstallation().file, rows);
  // Called after Store, so the catalogue is read again over the rows just written.
  dbSwitchType(DB_SQLITE, "zolk");
  // Key 0 and the installed ABC key are asked on every input, whatever the rows hold.
  std::vector<DataKey> keys = {0, dbGetDataKey("SPACE", "M1", "E1", "INS", "ABC")};
  for (const Row &row : rows) {
    if (row.table == sqlfuzz::HIERARCHY) {
      keys.push_back(KeyOf(row));
      std::string names[5];
      // Cells 1 to 5 are the level names; integer, real and NULL cells have empty bytes, and a
      // text stops at its first zero byte once passed as a C string.
      for (int i = 0; i < 5; ++i) names[i] = row.cells[size_t(i) + 1].bytes;
      dbGetDataKey(names[0].c_str(), names[1].c_str(), names[2].c_str(), names[3].c_str(),
                   names[4].c_str());
    }
  }
  for (DataKey key : keys) AskNames(key);
  for (const Row &row : rows) {
    // Entry rows are asked only after every key has been asked for its names.
    if (row.table != sqlfuzz::HIERARCHY) AskFiles(KeyOf(row), row);
  }
  return 0;
}
