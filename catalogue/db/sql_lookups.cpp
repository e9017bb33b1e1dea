// The two look-ups of the core that read the SQL catalogue tables whatever the back end:
// the hierarchy names of a key and the first description time of a source. The dBase back
// end runs no SQL, so with it both find nothing.
#include <cstdio>
#include <cstdlib>

#include "catalogue/db/db.h"

namespace {

// The text of a column of a fetched row; "" for a missing one.
const char *column_text(char **row, int columns, int index) {
  return index < columns && row[index] ? row[index] : "";
}

}  // namespace

const char *dbHierarchyString(DataKey key) {
  static char text[1024];
  std::snprintf(text, sizeof text, "not found");
  if (key == 0) return text;
  char sql[128];
  std::snprintf(sql, sizeof sql,
                "SELECT project, mission, experiment, instrument, virtual FROM hierarchy "
                "WHERE data_key=%lu;",
                static_cast<unsigned long>(key));
  DbResult result = dbQueryStore(sql);
  if (!result) return text;
  int columns = dbNumFields(result);
  // The last row names the key.
  while (char **row = dbFetchRow(result))
    std::snprintf(text, sizeof text, "%s/%s/%s/%s/%s", column_text(row, columns, 0),
                  column_text(row, columns, 1), column_text(row, columns, 2),
                  column_text(row, columns, 3), column_text(row, columns, 4));
  dbFreeResult(result);
  return text;
}

int get_first_mube_times(DataKey key, short *year, short *day, int *msec) {
  char sql[128];
  std::snprintf(sql, sizeof sql,
                "SELECT b_yr, b_day, b_msec FROM m_entries WHERE data_key=%lu LIMIT 1;",
                static_cast<unsigned long>(key));
  DbResult result = dbQueryStore(sql);
  if (!result) return -1;
  int columns = dbNumFields(result);
  char **row = dbFetchRow(result);
  int status = -1;
  if (row) {
    *year = static_cast<short>(std::atoi(column_text(row, columns, 0)));
    *day = static_cast<short>(std::atoi(column_text(row, columns, 1)));
    *msec = std::atoi(column_text(row, columns, 2));
    status = 1;
  }
  dbFreeResult(result);
  return status;
}
