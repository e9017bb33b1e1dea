// The five hierarchy names of a promotion source, as the fetch programs and the remote
// catalogue are given them, and the source's fetch program items found through them.
#pragma once

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"

struct HierarchyNames {
  char project[DB_NAME_SIZE];
  char mission[DB_NAME_SIZE];
  char experiment[DB_NAME_SIZE];
  char instrument[DB_NAME_SIZE];
  char virtualInstrument[DB_NAME_SIZE];

  // The names of key from the catalogue: true, or false when the key names no source.
  bool Load(DataKey key) {
    return dbKeyToStrings(key, project, mission, experiment, instrument, virtualInstrument) == 1;
  }
  // The value of a fetch program item of the source; null when it has none.
  const char *Program(const char *item) const {
    return CfgGetItem(item, 0, project, mission, experiment, instrument, virtualInstrument,
                      static_cast<const char *>(nullptr));
  }
};
