// The five names of a key's source, and the configuration items found through them, for a
// given key-to-names look-up (the dispatcher's or one back end's).
#pragma once

#include <string>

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
// The path CfgGetPath answers for item and the names of key, however long (CfgPathWhole, four
// levels appended): false when the key names no source or the item has no value.
bool cfg_whole_path_of_key(KeyToStringsFn keyToStrings, DataKey key, const char *item,
                           std::string *whole);
// The text a file look-up records when item gives source no path for its files: the path and the
// limit it passes when whole holds it (an item whose path is too long is there, and saying it is
// missing would send the user to look for the wrong fault), else the item missing.
std::string no_path_text(const char *item, const char *files, const char *source,
                         const std::string *whole);
