// Two look-ups of the core that read the SQL catalogue tables: the hierarchy names of a key
// and the first description time of a source. The dBase back end runs no SQL: with it the
// hierarchy names are empty, and the first description time comes from its description index.
#include <cstdio>
#include <string>

#include "catalogue/db/catalogue_row_time.h"
#include "catalogue/db/db.h"
#include "catalogue/db/sql_internal.h"
#include "catalogue/db/vexor.h"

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
          std::snprintf(names[level], DB_NAME_SIZE, "%s", sql_column(row, columns, level));
      dbFreeResult(result);
    }
  }
  std::snprintf(text, sizeof text, "%s/%s/%s/%s/%s", names[0], names[1], names[2], names[3],
                names[4]);
  return text;
}

int get_first_mube_times(DataKey key, short *year, short *day, int *msec) {
  if (dbIsVexor()) return Vexor_get_first_mube_times(key, year, day, msec);
  const std::string sql =
      "SELECT b_yr, b_day, b_msec FROM m_entries WHERE data_key=" + std::to_string(key) + ";";
  DbResult result = dbQueryStore(sql.c_str());
  if (!result) return -1;
  const int columns = dbNumFields(result);
  // The first description by time number, as the dBase catalogue's index gives it: the rows of
  // an SQL table come in no set order, and columns of text order as texts.
  bool found = false, readable = true;
  CatalogueRowTime first;
  while (char **row = dbFetchRow(result)) {
    CatalogueRowTime begin;
    if (!ReadCatalogueRowTime(row, columns, 0, &begin)) {
      sql_record_error(
          "ERROR - a row of m_entries for %s (data key %lu) begins at a time that is no whole "
          "number: '%s', '%s', '%s'",
          dbVirtualName(key), static_cast<unsigned long>(key), sql_column(row, columns, 0),
          sql_column(row, columns, 1), sql_column(row, columns, 2));
      readable = false;
      break;
    }
    if (!found || CatalogueRowTimeEarlier(begin, first)) first = begin;
    found = true;
  }
  dbFreeResult(result);
  if (!readable || !found) return -1;
  *year = static_cast<short>(first.year);
  *day = static_cast<short>(first.day);
  *msec = static_cast<int>(first.msec);
  return 1;
}
