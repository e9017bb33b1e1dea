// Keys and names of the SQL back ends from the catalogue's hierarchy table, with the
// configuration's keys and names for sources the table lacks.
#include <cstdio>
#include <cstdint>
#include <cstring>

#include "catalogue/db/source_names.h"
#include "catalogue/db/sql.h"
#include "catalogue/db/sql_internal.h"
#include "catalogue/db/vexor.h"

namespace {

// The last key a look-up found in the hierarchy table; names of other keys are not kept.
struct KeyMemory {
  bool valid = false;
  DataKey key = 0;

  bool holds(DataKey asked) const { return valid && key == asked; }
};

const char kNameColumns[] = "project, mission, experiment, instrument, virtual";

KeyMemory namesMemory;
char rememberedNames[5][DB_NAME_SIZE];

KeyMemory virtualMemory;
char virtualName[DB_NAME_SIZE];

// Copies a name into a buffer of DB_NAME_SIZE bytes, cutting what does not fit.
void copy_name(char *to, const char *from) {
  const size_t length = strnlen(from, DB_NAME_SIZE - 1);
  std::memcpy(to, from, length);
  to[length] = '\0';
}

// Reads the named columns of key's hierarchy row into names (the last row when there are
// several): 1 found, 0 no row (names unchanged), -1 the query failed.
int query_hierarchy(DataKey key, const char *columns, int count, char (*names)[DB_NAME_SIZE]) {
  char sql[160];
  std::snprintf(sql, sizeof sql, "SELECT %s FROM hierarchy WHERE data_key=%lu;", columns,
                static_cast<unsigned long>(key));
  DbResult result = dbQueryStore(sql);
  if (!result) return -1;
  const int fields = dbNumFields(result);
  int found = 0;
  while (char **row = dbFetchRow(result)) {
    for (int i = 0; i < count; i++) copy_name(names[i], sql_column(row, fields, i));
    found = 1;
  }
  dbFreeResult(result);
  return found;
}

}  // namespace

void sql_forget_names() {
  namesMemory = KeyMemory();
  virtualMemory = KeyMemory();
}

DataKey SQL_dbGetDataKey(const char *project, const char *mission, const char *experiment,
                         const char *instrument, const char *virtualInstrument) {
  const std::string sql = "SELECT data_key FROM hierarchy WHERE project=" + dbQuoteText(project) +
                          " AND mission=" + dbQuoteText(mission) +
                          " AND experiment=" + dbQuoteText(experiment) +
                          " AND instrument=" + dbQuoteText(instrument) +
                          " AND virtual=" + dbQuoteText(virtualInstrument) + ";";
  long long key = 0;
  if (DbResult result = dbQueryStore(sql.c_str())) {
    const int fields = dbNumFields(result);
    // The last row names the key; a key that is not a number counts as none.
    while (char **row = dbFetchRow(result))
      if (!sql_parse_integer(sql_column(row, fields, 0), 1, UINT32_MAX, &key)) key = 0;
    dbFreeResult(result);
  }
  if (key == 0)
    return Vexor_dbGetDataKey(project, mission, experiment, instrument, virtualInstrument);
  return static_cast<DataKey>(key);
}

int SQL_dbKeyToStrings(DataKey key, char *project, char *mission, char *experiment,
                       char *instrument, char *virtualInstrument) {
  if (!namesMemory.holds(key)) {
    const int found = key == 0 ? 0 : query_hierarchy(key, kNameColumns, 5, rememberedNames);
    if (found < 0) return 0;
    if (found == 0)
      return Vexor_dbKeyToStrings(key, project, mission, experiment, instrument, virtualInstrument);
    namesMemory.valid = true;
    namesMemory.key = key;
  }
  char *out[5] = {project, mission, experiment, instrument, virtualInstrument};
  for (int i = 0; i < 5; i++) copy_name(out[i], rememberedNames[i]);
  return 1;
}

const char *SQL_dbVirtualName(DataKey key) {
  if (virtualMemory.holds(key)) return virtualName;
  char found[1][DB_NAME_SIZE];
  if (key != 0 && query_hierarchy(key, "virtual", 1, found) == 1) {
    copy_name(virtualName, found[0]);
    virtualMemory.valid = true;
    virtualMemory.key = key;
    return virtualName;
  }
  virtualMemory.valid = false;
  // Key 0 answers the configuration back end's last name; another key the table lacks
  // answers the configuration's name, and one the configuration lacks too leaves the buffer.
  SourceNames names;
  if (key == 0)
    copy_name(virtualName, Vexor_dbVirtualName(0));
  else if (names_of_key(Vexor_dbKeyToStrings, key, &names))
    copy_name(virtualName, names.level[4]);
  return virtualName;
}
