// The names of a key's source and the configuration items found through them.
#include "catalogue/db/source_names.h"

#include <cstring>

#include "catalogue/config/config_hierarchy.h"

bool names_of_key(KeyToStringsFn keyToStrings, DataKey key, SourceNames *names) {
  std::memset(names, 0, sizeof *names);
  return keyToStrings(key, names->level[0], names->level[1], names->level[2], names->level[3],
                      names->level[4]) == 1;
}

const char *cfg_item_of_key(KeyToStringsFn keyToStrings, DataKey key, const char *item, int index) {
  SourceNames names;
  if (!names_of_key(keyToStrings, key, &names)) return nullptr;
  return CfgGetItem(item, index, names.level[0], names.level[1], names.level[2], names.level[3],
                    names.level[4], nullptr);
}

const char *cfg_path_of_key(KeyToStringsFn keyToStrings, DataKey key, const char *item) {
  SourceNames names;
  if (!names_of_key(keyToStrings, key, &names)) return nullptr;
  return CfgGetPath(item, names.level[0], names.level[1], names.level[2], names.level[3],
                    names.level[4], nullptr);
}
