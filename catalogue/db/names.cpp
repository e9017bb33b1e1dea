// Keys from names and configuration items of a key's source, through the current back end's
// key and name look-ups.
#include "catalogue/db/db.h"
#include "catalogue/db/source_names.h"

int get_data_key(const char *project, const char *mission, const char *experiment,
                 const char *instrument, const char *virtualInstrument, DataKey *out) {
  *out = dbGetDataKey(project, mission, experiment, instrument, virtualInstrument);
  return *out != 0 ? 1 : DB_BAD_VIRTUAL;
}

const char *dbCfgItem(DataKey key, const char *item, int index) {
  return cfg_item_of_key(dbKeyToStrings, key, item, index);
}

const char *dbCfgPath(DataKey key, const char *item) {
  return cfg_path_of_key(dbKeyToStrings, key, item);
}
