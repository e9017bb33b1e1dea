// The names of a key's source and the configuration items found through them.
#include "catalogue/db/source_names.h"

#include <cstdio>
#include <cstring>

#include "catalogue/config/config_hierarchy.h"

bool names_of_key(KeyToStringsFn keyToStrings, DataKey key, SourceNames *names) {
  // Zeroing first leaves an empty name in any level the look-up does not fill; only an answer of
  // exactly 1 counts as found.
  std::memset(names, 0, sizeof *names);
  return keyToStrings(key, names->level[0], names->level[1], names->level[2], names->level[3],
                      names->level[4]) == 1;
}

const char *cfg_item_of_key(KeyToStringsFn keyToStrings, DataKey key, const char *item, int index) {
  SourceNames names;
  // A key without names answers null before the configuration is asked, as cfg_path_of_key does
  // below.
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

bool cfg_whole_path_of_key(KeyToStringsFn keyToStrings, DataKey key, const char *item,
                           std::string *whole) {
  SourceNames names;
  if (!names_of_key(keyToStrings, key, &names)) return false;
  StrHierNode *node =
      CfgStrHier(5, names.level[0], names.level[1], names.level[2], names.level[3], names.level[4]);
  // A missing node and an item without a value both answer false, and record_no_post_time_path
  // then reports the item as missing.
  return node && CfgPathWhole(node, item, 4, whole);
}

std::string no_path_text(const char *item, const char *files, const char *source,
                         const std::string *whole) {
  // For item PostTimePath and no whole path this gives "ERROR - dbZOLKGetFile - No PostTimePath
  // for the source!"; with a whole path it names the files, the source, the limit CFG_PATH_MAX and
  // the path.
  if (!whole) return std::string("ERROR - dbZOLKGetFile - No ") + item + " for the source!";
  return std::string("ERROR - dbZOLKGetFile - The path of the ") + files + " of " + source +
         " is longer than " + std::to_string(CFG_PATH_MAX) + " characters: " + *whole + "!";
}
