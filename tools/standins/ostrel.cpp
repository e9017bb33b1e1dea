// Ostrel stand-in: the meta fetch program. Called as
//   Ostrel server begin end project mission experiment instrument virtual
// with begin and end as year:day:hour:minute:second, it logs its arguments (STANDIN_LOG),
// fails (exit 1) for a server listed in OSTREL_FAIL_SERVERS, and otherwise adds to the
// catalogue (the back end ORMAK_DB_TYPE names) one header/data row and one description row of
// the virtual instrument spanning begin to end. With OSTREL_ROWS=none it adds nothing and
// still succeeds. With OSTREL_STORE_CATALOGUE naming the stem of a dBase catalogue pair of what
// the fetch server's store holds, it adds only that catalogue's rows of the virtual instrument
// that overlap begin to end (none, and still success, when there are none). Rows an SQL
// catalogue holds already (same key and begin) stay as they are, as when a span is fetched
// again that overlaps one fetched before. A dBase catalogue pair is written under names private
// to the process and renamed into place file by file, and the private copies are removed however
// it ends (a termination signal, or a write that fails, past the file-size limit too: exit 1), so
// the catalogue never holds a file written in part.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "catalogue/db/vexor.h"
#include "catalogue/dbf/dbf.h"
#include "catalogue/util/timecmp.h"
#include "tools/fixtures/dbf_writer.h"
#include "tools/fixtures/test_installation_writer.h"
#include "tools/standins/private_copies.h"
#include "tools/standins/standin_log.h"

namespace {

enum { kArgs = 9, kExitFailed = 1, kExitUsage = 2 };

using zolk::fixtures::CatalogueTime;

bool ParseTime(const char *text, CatalogueTime *t) {
  int h, m, s;
  char extra;
  if (std::sscanf(text, "%d:%d:%d:%d:%d%c", &t->year, &t->day, &h, &m, &s, &extra) != 5)
    return false;
  t->msec = h * 3600000L + m * 60000L + s * 1000L;
  return true;
}

std::string TextField(int table, const char *name) {
  char text[256] = {};
  if (FieldGetN(table, name, text, sizeof text) != 1) return "";
  return rtrim(text);
}

long NumberField(int table, const char *name) {
  long value = 0;
  return FieldGetN(table, name, &value) == 1 ? value : 0;
}

// The time the year, day and milliseconds fields of the current row hold.
CatalogueTime TimeFields(int table, const char *year, const char *day, const char *msec) {
  return {static_cast<int>(NumberField(table, year)), static_cast<int>(NumberField(table, day)),
          NumberField(table, msec)};
}

// Appends the rows of an existing catalogue table (nothing when it does not open).
void ReadRows(const std::string &path, zolk::fixtures::CatalogueFileKind kind,
              std::vector<zolk::fixtures::CatalogueEntry> &rows) {
  int table = 0;
  if (OpenDbf(&table, path.c_str(), O_RDONLY) != 1) {
    dbf_msg();
    return;
  }
  uint32_t count = dbfHandle(table)->recordCount;
  for (uint32_t n = 1; n <= count && GoTo(table, n) == 1; ++n) {
    zolk::fixtures::CatalogueEntry e;
    e.kind = kind;
    e.virtualName = TextField(table, "V_INST");
    e.begin = TimeFields(table, "B_YR", "B_DAY", "B_MSEC");
    e.end = TimeFields(table, "E_YR", "E_DAY", "E_MSEC");
    e.size = NumberField(table, "SIZE");
    e.archiveLabel = TextField(table, "ARCHIVE");
    e.archiveDate = TextField(table, "ARC_DATE");
    rows.push_back(e);
  }
  CloseDbf(table);
}

zolk::fixtures::CatalogueEntry NewRow(DataKey key, const char *name, const CatalogueTime &b,
                                      const CatalogueTime &e,
                                      zolk::fixtures::CatalogueFileKind kind) {
  zolk::fixtures::CatalogueEntry row = zolk::fixtures::SpanEntry(name, b, e, kind);
  row.dataKey = key;
  return row;
}

// A row overlaps the span when it begins no later than the span ends and ends no earlier than
// the span begins.
bool Overlaps(const zolk::fixtures::CatalogueEntry &row, const CatalogueTime &begin,
              const CatalogueTime &end) {
  return compare_times(row.begin.year, row.begin.day, static_cast<int>(row.begin.msec), end.year,
                       end.day, static_cast<int>(end.msec)) <= 0 &&
         compare_times(row.end.year, row.end.day, static_cast<int>(row.end.msec), begin.year,
                       begin.day, static_cast<int>(begin.msec)) >= 0;
}

// The rows of the store's catalogue (stem) of the virtual instrument name under key that
// overlap begin to end.
std::vector<zolk::fixtures::CatalogueEntry> StoreRows(const std::string &stem, DataKey key,
                                                      const char *name, const CatalogueTime &begin,
                                                      const CatalogueTime &end) {
  std::vector<zolk::fixtures::CatalogueEntry> rows, found;
  ReadRows(stem + ".HD.DBF", zolk::fixtures::CatalogueFileKind::HeaderAndData, rows);
  ReadRows(stem + ".I.DBF", zolk::fixtures::CatalogueFileKind::Description, rows);
  for (zolk::fixtures::CatalogueEntry &row : rows) {
    if (row.virtualName != name || !Overlaps(row, begin, end)) continue;
    row.dataKey = key;
    found.push_back(row);
  }
  return found;
}

// Writes the dBase catalogue pair of stem with rows under names private to this process, then
// renames each file into place; what is left of the private copies is removed when it fails.
int WriteCatalogue(const std::string &stem,
                   const std::vector<zolk::fixtures::CatalogueEntry> &rows) {
  const std::filesystem::path path(stem);
  const std::string privateStem = (path.parent_path() / ("." + path.filename().string() + "." +
                                                         std::to_string(getpid()) + ".part"))
                                      .string();
  const char *const files[] = {".HD.DBF", ".HD.NDX", ".I.DBF", ".I.NDX"};
  for (const char *file : files) AddPrivateCopy(privateStem + file);
  std::error_code error;
  try {
    zolk::fixtures::WriteCataloguePair(privateStem, rows);
    for (const char *file : files)
      if (!error) std::filesystem::rename(privateStem + file, stem + file, error);
  } catch (const std::exception &e) {
    error = std::make_error_code(std::errc::io_error);
    std::fprintf(stderr, "Ostrel: %s\n", e.what());
  }
  if (!error) return 0;
  for (const char *file : files) std::filesystem::remove(privateStem + file, error);
  std::fprintf(stderr, "Ostrel: cannot write the catalogue %s\n", stem.c_str());
  return kExitFailed;
}

int AddDbfRows(DataKey key, const std::vector<zolk::fixtures::CatalogueEntry> &added) {
  const char *stem = dbFilename(key);
  if (!stem) {
    std::fprintf(stderr, "Ostrel: no catalogue files configured\n");
    return kExitFailed;
  }
  std::vector<zolk::fixtures::CatalogueEntry> rows;
  ReadRows(std::string(stem) + ".HD.DBF", zolk::fixtures::CatalogueFileKind::HeaderAndData, rows);
  ReadRows(std::string(stem) + ".I.DBF", zolk::fixtures::CatalogueFileKind::Description, rows);
  rows.insert(rows.end(), added.begin(), added.end());
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(stem).parent_path(), ignored);
  return WriteCatalogue(stem, rows);
}

int AddSqlRows(const std::vector<zolk::fixtures::CatalogueEntry> &added) {
  const char *insert = dbIsMySQL() ? "INSERT IGNORE INTO" : "INSERT OR IGNORE INTO";
  for (const zolk::fixtures::CatalogueEntry &row : added) {
    char sql[512];
    std::snprintf(
        sql, sizeof sql,
        "%s %s (data_key, b_yr, b_day, b_msec, e_yr, e_day, e_msec) "
        "VALUES (%lu, %d, %d, %ld, %d, %d, %ld);",
        insert,
        row.kind == zolk::fixtures::CatalogueFileKind::Description ? "m_entries" : "hd_entries",
        static_cast<unsigned long>(row.dataKey), row.begin.year, row.begin.day, row.begin.msec,
        row.end.year, row.end.day, row.end.msec);
    if (dbQueryExec(sql) != 1) {
      std::fprintf(stderr, "Ostrel: %s\n", dbErrorMsg());
      return kExitFailed;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  GuardPrivateCopies();
  LogInvocation(argc, argv);
  CatalogueTime begin, end;
  if (argc != kArgs || !ParseTime(argv[2], &begin) || !ParseTime(argv[3], &end)) {
    std::fprintf(stderr, "Ostrel: expected server begin end and five names\n");
    return kExitUsage;
  }
  if (ServerIsListed("OSTREL_FAIL_SERVERS", argv[1])) return kExitFailed;
  const char *rows = std::getenv("OSTREL_ROWS");
  if (rows && std::strcmp(rows, "none") == 0) return 0;
  CfgInit();
  dbInitialize();
  DataKey key = dbGetDataKey(argv[4], argv[5], argv[6], argv[7], argv[8]);
  if (key == 0) {
    std::fprintf(stderr, "Ostrel: unknown source\n");
    return kExitFailed;
  }
  std::vector<zolk::fixtures::CatalogueEntry> added = {
      NewRow(key, argv[8], begin, end, zolk::fixtures::CatalogueFileKind::HeaderAndData),
      NewRow(key, argv[8], begin, end, zolk::fixtures::CatalogueFileKind::Description)};
  if (const char *store = std::getenv("OSTREL_STORE_CATALOGUE")) {
    added = StoreRows(store, key, argv[8], begin, end);
    if (added.empty()) return 0;
  }
  return dbIsVexor() ? AddDbfRows(key, added) : AddSqlRows(added);
}
