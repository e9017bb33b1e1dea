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
// again that overlaps one fetched before.
//
// A dBase catalogue is read, grown and written back under an exclusive lock (flock) of its
// directory, which Ostrels wait for, so that two at once keep each other's rows; nothing is
// made in the directory for it, and the program's dBase reader, which takes no lock, is never
// held up. The new pair is written in a directory private to the process, made beside the
// catalogue (".<instrument>.XXXXXX", mkdtemp), and renamed into place file by file: the
// header/data table, its index, the description table, its index. The old rows keep their
// record numbers and the new ones follow them, so a reader that opens a table and its index
// between the renames finds the index of the table before the fetch (the new rows not yet
// indexed), never an index naming rows of another fetch. Only a reader that opens the table,
// then waits while a whole other fetch ends before it opens the index, finds an index naming
// rows its table lacks; the dBase reader then finds no entry for those rows. The private copies
// are removed however it ends (a termination signal, or a write that fails, past the file-size
// limit too: exit 1), so the catalogue never holds a file written in part. OSTREL_DELAY
// (seconds, a fraction allowed) is waited before each rename, as on a slow disk.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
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

// Appends the rows of a catalogue table: true when they were read or the table is not there
// (yet); false, said on standard error, when it is there and does not open, so that a
// catalogue that cannot be read is never written anew without its rows.
bool ReadRows(const std::string &path, zolk::fixtures::CatalogueFileKind kind,
              std::vector<zolk::fixtures::CatalogueEntry> &rows) {
  int table = 0;
  if (OpenDbf(&table, path.c_str(), O_RDONLY) != 1) {
    const char *reason = dbf_msg();
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return true;
    std::fprintf(stderr, "Ostrel: cannot read the catalogue table %s: %s\n", path.c_str(),
                 reason ? reason : "");
    return false;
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
  return true;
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

// Takes the exclusive lock of the catalogue directory dir, waiting while another Ostrel holds
// it: the descriptor that holds it until the process ends, or -1. Fetches at once used to read
// the same catalogue and each write it back with only its own rows added, and their renames
// could interleave: under the lock they take turns. The directory, which stays while its files
// are replaced, is locked rather than a file of its own, so nothing is left in it.
int LockCatalogueDirectory(const std::filesystem::path &dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  while (flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) {
      close(fd);
      return -1;
    }
  return fd;
}

// Writes the dBase catalogue pair of stem with rows in a directory private to this process
// beside it, then renames each file into place, each table before its index; what is left of
// the private copies is removed when it fails.
int WriteCatalogue(const std::string &stem,
                   const std::vector<zolk::fixtures::CatalogueEntry> &rows) {
  const std::filesystem::path path(stem);
  const std::string privateDir = CreatePrivateDirectory(
      (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string());
  if (privateDir.empty()) {
    std::fprintf(stderr, "Ostrel: cannot write the catalogue %s: %s\n", stem.c_str(),
                 std::strerror(errno));
    return kExitFailed;
  }
  const std::string privateStem = privateDir + "/" + path.filename().string();
  const char *const files[] = {".HD.DBF", ".HD.NDX", ".I.DBF", ".I.NDX"};
  for (const char *file : files) AddPrivateCopy(privateStem + file);
  std::error_code error;
  try {
    zolk::fixtures::WriteCataloguePair(privateStem, rows);
    for (const char *file : files) {
      WaitAsASlowArchive("OSTREL_DELAY");
      std::filesystem::rename(privateStem + file, stem + file, error);
      if (error) break;
    }
  } catch (const std::exception &e) {
    error = std::make_error_code(std::errc::io_error);
    std::fprintf(stderr, "Ostrel: %s\n", e.what());
  }
  std::error_code ignored;
  if (error)
    for (const char *file : files) std::filesystem::remove(privateStem + file, ignored);
  std::filesystem::remove(privateDir, ignored);
  if (!error) return 0;
  std::fprintf(stderr, "Ostrel: cannot write the catalogue %s\n", stem.c_str());
  return kExitFailed;
}

int AddDbfRows(DataKey key, const std::vector<zolk::fixtures::CatalogueEntry> &added) {
  const char *stem = dbFilename(key);
  if (!stem) {
    std::fprintf(stderr, "Ostrel: no catalogue files configured\n");
    return kExitFailed;
  }
  const std::filesystem::path directory = std::filesystem::path(stem).parent_path();
  std::error_code ignored;
  std::filesystem::create_directories(directory, ignored);
  if (LockCatalogueDirectory(directory) < 0) {
    std::fprintf(stderr, "Ostrel: cannot lock the catalogue directory %s: %s\n", directory.c_str(),
                 std::strerror(errno));
    return kExitFailed;
  }
  std::vector<zolk::fixtures::CatalogueEntry> rows;
  if (!ReadRows(std::string(stem) + ".HD.DBF", zolk::fixtures::CatalogueFileKind::HeaderAndData,
                rows) ||
      !ReadRows(std::string(stem) + ".I.DBF", zolk::fixtures::CatalogueFileKind::Description, rows))
    return kExitFailed;
  rows.insert(rows.end(), added.begin(), added.end());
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
