// The file look-up of the SQL back ends: the catalogue entry that between_times finds for the
// requested span names the file, which lives under the source's PostTimePath or, for the
// user's own copies, in USER_DATA or the home directory.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalogue/db/sql.h"
#include "catalogue/db/sql_internal.h"
#include "catalogue/util/userinfo.h"

namespace {

// A begin time as year, day of year and milliseconds of day.
struct BeginTime {
  int year, day, msec;
};

// Reads the begin time of the first row of the look-up: 1, DB_NO_DATA or DB_FIELD_FAILED.
int read_begin(DbResult result, BeginTime *begin) {
  char **row = dbFetchRow(result);
  if (!row) {
    sql_record_error("ERROR - dbZOLKGetFile - No data for requested time!  Must promote...");
    return DB_NO_DATA;
  }
  const int fields = dbNumFields(result);
  long long values[3];
  for (int i = 0; i < 3; i++) {
    if (!sql_parse_integer(sql_column(row, fields, i), 0, 0x7fffffff, &values[i])) {
      sql_record_error(
          "ERROR - dbZOLKGetFile - Begin time of the catalogue entry is "
          "unreadable!");
      return DB_FIELD_FAILED;
    }
  }
  *begin = {static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2])};
  return 1;
}

// The directory of the file: the archive's PostTimePath, or for the user's own copies (a
// non-empty extension) USER_DATA, else the home directory. 1 or DB_NO_PATH.
int file_directory(DataKey key, const char *extension, std::string *directory) {
  const char *value = nullptr;
  if (extension[0] == '\0') {
    value = dbCfgPath(key, "PostTimePath");
    if (!value) sql_record_error("ERROR - dbZOLKGetFile - No PostTimePath for the source!");
  } else {
    value = std::getenv("USER_DATA");
    if (!value) value = GetHomeDirectory();
    if (!value)
      sql_record_error(
          "ERROR - dbZOLKGetFile - Neither USER_DATA nor a home directory "
          "is known!");
  }
  if (!value) return DB_NO_PATH;
  *directory = value;
  return 1;
}

}  // namespace

int SQL_dbZOLKGetFile(DataKey key, short beginYear, short beginDay, int beginMsec, short endYear,
                      short endDay, int endMsec, DbFileType type, const char *extension, char *path,
                      char *dataPath) {
  if (!extension) extension = "";
  const char *table = type == _I_ ? "m_entries" : "hd_entries";
  std::string bounds;
  if (!SQL_dbSearchBounds(table, key, beginYear, beginDay, beginMsec, endYear, endDay, endMsec,
                          &bounds)) {
    sql_record_error("ERROR - dbZOLKGetFile - Query failed!");
    return DB_OPEN_FAILED;
  }
  char sql[1024];
  // The earliest entry that serves the span, as the dBase catalogue answers from its index: an
  // SQL table gives its rows in no set order (SQLite: as they were stored, which the mirror's
  // copies of later parts of a span leave out of time order), so the first row is chosen by time.
  std::snprintf(sql, sizeof sql,
                "SELECT b_yr, b_day, b_msec FROM %s WHERE data_key=%lu AND %s AND "
                "BETWEEN_TIMES(b_yr, b_day, b_msec, e_yr, e_day, e_msec, %d, %d, %d, %d, %d, "
                "%d) > 0 ORDER BY b_yr, b_day, b_msec LIMIT 1;",
                table, static_cast<unsigned long>(key), bounds.c_str(), beginYear, beginDay,
                beginMsec, endYear, endDay, endMsec);
  DbResult result = dbQueryStore(sql);
  if (!result) {
    sql_record_error("ERROR - dbZOLKGetFile - Query failed!");
    return DB_OPEN_FAILED;
  }
  BeginTime begin;
  int status = read_begin(result, &begin);
  dbFreeResult(result);
  if (status != 1) return status;

  const std::string name =
      MakeFileName(dbVirtualName(key), begin.year, begin.day, begin.msec, dbKindLetter(type));
  std::string directory;
  status = file_directory(key, extension, &directory);
  if (status != 1) return status;
  const int length =
      std::snprintf(path, DB_PATH_SIZE, "%s/%s%s", directory.c_str(), name.c_str(), extension);
  if (length < 0 || length >= DB_PATH_SIZE) {
    sql_record_error("ERROR - Path of the catalogue file is too long!");
    return DB_PATH_TOO_LONG;
  }
  if (type == _H_AND_D_) dbDataPathOfHeader(path, extension, dataPath);
  return 1;
}
