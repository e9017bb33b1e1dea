// The file look-up of the SQL back ends: of the catalogue entries that serve the requested span
// (ReadServingRows), the one that begins first names the file, which lives under the source's
// PostTimePath or, for the user's own copies, in USER_DATA or the home directory.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue/db/catalogue_row_time.h"
#include "catalogue/db/source_names.h"
#include "catalogue/db/sql.h"
#include "catalogue/db/sql_internal.h"
#include "catalogue/util/userinfo.h"

namespace {

// Records why the source has no PostTimePath path: the item is missing, or its path is too long.
void record_no_post_time_path(DataKey key) {
  std::string whole;
  const bool there = cfg_whole_path_of_key(dbKeyToStrings, key, "PostTimePath", &whole);
  sql_record_error("%s", no_path_text("PostTimePath", "archive's files", dbVirtualName(key),
                                      there ? &whole : nullptr)
                             .c_str());
}

// The directory of the file: the archive's PostTimePath, or for the user's own copies (a
// non-empty extension) USER_DATA, else the home directory. 1 or DB_NO_PATH.
int file_directory(DataKey key, const char *extension, std::string *directory) {
  const char *value = nullptr;
  if (extension[0] == '\0') {
    value = dbCfgPath(key, "PostTimePath");
    if (!value) record_no_post_time_path(key);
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
  // The earliest entry that serves the span, by the rows' time numbers, as the dBase catalogue
  // answers from its index: an SQL table gives its rows in no set order, and text or decimal
  // columns would order as texts ('100' before '99').
  std::vector<CatalogueRowSpan> serving;
  int status = ReadServingRows(table, key, {beginYear, beginDay, beginMsec},
                               {endYear, endDay, endMsec}, &serving);
  if (status == DB_OPEN_FAILED) sql_record_error("ERROR - dbZOLKGetFile - Query failed!");
  if (status != 1) return status;
  if (serving.empty()) {
    sql_record_error("ERROR - dbZOLKGetFile - No data for requested time!  Must promote...");
    return DB_NO_DATA;
  }
  const CatalogueRowTime &begin = serving.front().begin;
  const std::string name =
      MakeFileName(dbVirtualName(key), static_cast<int>(begin.year), static_cast<int>(begin.day),
                   static_cast<int>(begin.msec), dbKindLetter(type));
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
