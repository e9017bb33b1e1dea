// The dBase back end's cells of the dispatch table and its translation between keys, names
// and configuration items. The file look-up is in vexor_search.cpp.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/backend.h"
#include "catalogue/db/source_names.h"
#include "catalogue/db/vexor.h"
#include "catalogue/db/vexor_state.h"
#include "catalogue/util/textutil.h"

namespace {

bool initialised = false;
std::string errorText;  // whole, file paths included

const char kNotFound[] = "not found";

// Records the text of a level code -145 to -149 (server_error_string).
void vexor_record_level_error(int code) {
  char text[64];
  server_error_string(code, text);
  errorText = text;
}

}  // namespace

bool vexor_initialised() { return initialised; }

void vexor_record_error(const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  errorText = FormatText(format, arguments);
  va_end(arguments);
}

StrHierNode *vexor_node_of_key(DataKey key) {
  DataKeyFields fields;
  key_to_fields(key, &fields);
  // A 0 would end the number list early and name a node of a higher level.
  if (fields.project < 1 || fields.mission < 1 || fields.experiment < 1 || fields.instrument < 1 ||
      fields.virtualInstrument < 1)
    return nullptr;
  return SourceByNum(CfgProjects(), fields.project, fields.mission, fields.experiment,
                     fields.instrument, fields.virtualInstrument, 0);
}

void Vexor_dbInitialize() {
  initialised = true;
  errorText.clear();
}

int Vexor_dbInitializeMsg() {
  Vexor_dbInitialize();
  return 1;
}

void Vexor_dbClose() { initialised = false; }
int Vexor_dbIsReadOnly() { return 0; }
int Vexor_dbIsOpen() { return 1; }

DataKey Vexor_dbGetDataKey(const char *project, const char *mission, const char *experiment,
                           const char *instrument, const char *virtualInstrument) {
  DataKey key = 0;
  int status =
      Vexor_get_data_key(project, mission, experiment, instrument, virtualInstrument, &key);
  if (status == 1) return key;
  vexor_record_level_error(status);
  return 0;
}

int Vexor_dbKeyToStrings(DataKey key, char *project, char *mission, char *experiment,
                         char *instrument, char *virtualInstrument) {
  DataKeyFields fields;
  key_to_fields(key, &fields);
  int status = KeysToStr(&fields, project, mission, experiment, instrument, virtualInstrument);
  if (status == 1) return 1;
  vexor_record_level_error(status);
  return 0;
}

const char *Vexor_dbVirtualName(DataKey key) {
  static char name[DB_NAME_SIZE];
  SourceNames names;
  // An unknown key leaves the name of the last key found.
  if (names_of_key(Vexor_dbKeyToStrings, key, &names))
    std::memcpy(name, names.level[4], sizeof name);
  return name;
}

const char *Vexor_dbErrorMsg() { return errorText.c_str(); }
DbResult Vexor_dbQuery(const char *) { return nullptr; }
DbResult Vexor_dbQueryStore(const char *) { return nullptr; }
int Vexor_dbBadQuery() { return 0; }
void Vexor_dbFreeResult(DbResult) {}

const char *Vexor_dbCfgPath(DataKey key, const char *item) {
  return cfg_path_of_key(Vexor_dbKeyToStrings, key, item);
}

const char *Vexor_dbCfgItem(DataKey key, const char *item, int index) {
  return cfg_item_of_key(Vexor_dbKeyToStrings, key, item, index);
}

const char *Vexor_dbHierarchyString(DataKey key) {
  static char text[5 * DB_NAME_SIZE + 8];
  SourceNames names;
  if (names_of_key(Vexor_dbKeyToStrings, key, &names))
    std::snprintf(text, sizeof text, "%s/%s/%s/%s/%s", names.level[0], names.level[1],
                  names.level[2], names.level[3], names.level[4]);
  else
    std::snprintf(text, sizeof text, "%s", kNotFound);
  return text;
}

const char *dbFilename(DataKey key) {
  // The same stem the file look-up opens, so that list building and look-up agree also
  // for a DatabasePath that ends in '%'.
  static char stem[256];
  StrHierNode *node = vexor_node_of_key(key);
  const char *path = node ? DbfFile(node) : nullptr;
  if (!path) return nullptr;
  std::snprintf(stem, sizeof stem, "%s", path);
  return stem;
}

void Vexor_dbFreeList(char **list) {
  if (!list) return;
  for (char **text = list; *text; text++) std::free(*text);
  std::free(list);
}

const DbBackend dbVexorColumn = {
    "dBase",                // name
    nullptr,                // 0 isDefault: the dispatcher answers 1
    Vexor_dbIsReadOnly,     // 1 isReadOnly
    Vexor_dbInitializeMsg,  // 2 initializeMsg
    nullptr,                // 3 pack
    nullptr,                // 4 create
    Vexor_dbInitialize,     // 5 initialize
    nullptr,                // 6 setName
    nullptr,                // 7 getName: the dispatcher answers ""
    Vexor_dbClose,          // 8 close
    Vexor_dbQuery,          // 9 query
    Vexor_dbGetDataKey,     // 10 getDataKey
    Vexor_dbVirtualName,    // 11 virtualName
    Vexor_dbKeyToStrings,   // 12 keyToStrings
    Vexor_dbQueryStore,     // 13 queryStore
    nullptr,                // 14 queryExec
    Vexor_dbBadQuery,       // 15 badQuery
    Vexor_dbFreeResult,     // 16 freeResult
    nullptr,                // 17 fetchRow
    nullptr,                // 18 numRows
    nullptr,                // 19 numFields
    nullptr,                // 20 fieldName
    Vexor_dbErrorMsg,       // 21 errorMsg
    nullptr,                // 22 connect
    Vexor_dbIsOpen,         // 23 isOpen
    Vexor_dbZOLKGetFile,    // 24 zolkGetFile
};
