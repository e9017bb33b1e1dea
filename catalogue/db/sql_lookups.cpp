// Two look-ups of the core that read the SQL catalogue tables: the hierarchy names of a key
// and the first description time of a source. The dBase back end runs no SQL: with it the
// hierarchy names are empty, and the first description time comes from its description index.
#include <cstdio>
#include <cstdlib>

#include "catalogue/db/db.h"
#include "catalogue/db/vexor.h"

namespace {

// The text of a column of a fetched row; "" for a missing one.
const char *column_text(char **row, int columns, int index) {
  return index < columns && row[index] ? row[index] : "";
}

}  // namespace

const char *dbHierarchyString(DataKey key) {
  // The names of the last row read stay for the keys that find none.
  static char names[5][DB_NAME_SIZE];
  static char text[1024];
  if (key != 0) {
    char sql[128];
    std::snprintf(sql, sizeof sql,
                  "SELECT project, mission, experiment, instrument, virtual FROM hierarchy "
                  "WHERE data_key=%lu;",
                  static_cast<unsigned long>(key));
    if (DbResult result = dbQueryStore(sql)) {
      int columns = dbNumFields(result);
      // The last row names the key.
      while (char **row = dbFetchRow(result))
        for (int level = 0; level < 5; level++)
          std::snprintf(names[level], DB_NAME_SIZE, "%s", column_text(row, columns, level));
      dbFreeResult(result);
    }
  }
  std::snprintf(text, sizeof text, "%s/%s/%s/%s/%s", names[0], names[1], names[2], names[3],
                names[4]);
  return text;
}

int get_first_mube_times(DataKey key, short *year, short *day, int *msec) {
  if (dbIsVexor()) return Vexor_get_first_mube_times(key, year, day, msec);
  char sql[160];
  // The first description by time, as the dBase catalogue's index gives it: the rows of an SQL
  // table come in no set order.
  std::snprintf(sql, sizeof sql,
                "SELECT b_yr, b_day, b_msec FROM m_entries WHERE data_key=%lu ORDER BY b_yr, "
                "b_day, b_msec LIMIT 1;",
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
