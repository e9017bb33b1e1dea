// The five names of a key's source, and the configuration items found through them, for a
// given key-to-names look-up (the dispatcher's or one back end's).
#pragma once

#include "catalogue/db/data_key.h"

typedef int (*KeyToStringsFn)(DataKey key, char *project, char *mission, char *experiment,
                              char *instrument, char *virtualInstrument);

struct SourceNames {
  char level[5][DB_NAME_SIZE];
};

// The names of key through keyToStrings; false when the key names no source.
bool names_of_key(KeyToStringsFn keyToStrings, DataKey key, SourceNames *names);
// CfgGetItem and CfgGetPath for the names of key; null when the key names no source.
const char *cfg_item_of_key(KeyToStringsFn keyToStrings, DataKey key, const char *item, int index);
const char *cfg_path_of_key(KeyToStringsFn keyToStrings, DataKey key, const char *item);
