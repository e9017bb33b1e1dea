// The dBase back end's look-ups: finds the catalogue entry of a virtual instrument that covers a
// time span in the instrument's catalogue table and builds the path of its file, and finds the
// begin of a virtual instrument's first description entry.
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/source_names.h"
#include "catalogue/db/vexor.h"
#include "catalogue/db/vexor_state.h"
#include "catalogue/dbf/dbf.h"
#include "catalogue/util/timecmp.h"
#include "catalogue/util/userinfo.h"

namespace {

// The fields of one catalogue entry that the search reads.
struct CatalogueEntry {
  char name[256];
  int beginYear, beginDay, beginMsec;
  int endYear, endDay, endMsec;
};

bool read_entry(int table, CatalogueEntry *entry) {
  if (!FieldGetN(table, "V_INST", entry->name, sizeof entry->name)) return false;
  rtrim(entry->name);
  return FieldGetN(table, "B_YR", &entry->beginYear) &&
         FieldGetN(table, "B_DAY", &entry->beginDay) &&
         FieldGetN(table, "B_MSEC", &entry->beginMsec) &&
         FieldGetN(table, "E_YR", &entry->endYear) && FieldGetN(table, "E_DAY", &entry->endDay) &&
         FieldGetN(table, "E_MSEC", &entry->endMsec);
}

// The requested span, from its begin to its end.
struct Span {
  int beginYear, beginDay, beginMsec;
  int endYear, endDay, endMsec;
};

// An entry covers the span when the span begins no later than the entry ends and ends no
// earlier than the entry begins.
bool covers(const CatalogueEntry &entry, const Span &span) {
  return compare_times(span.beginYear, span.beginDay, span.beginMsec, entry.endYear, entry.endDay,
                       entry.endMsec) <= 0 &&
         compare_times(span.endYear, span.endDay, span.endMsec, entry.beginYear, entry.beginDay,
                       entry.beginMsec) >= 0;
}

// Reads the current entry and tells whether it is virtualName's and covers the span.
bool current_entry_answers(int table, const char *virtualName, const Span &span) {
  CatalogueEntry entry;
  return read_entry(table, &entry) && std::strcmp(entry.name, virtualName) == 0 &&
         covers(entry, span);
}

// The current entry covers the span: the earlier neighbour wins when it covers too.
int prefer_earlier_neighbour(int table, int index, const char *virtualName, const Span &span) {
  NdxHandle *ndx = ndxHandle(table, index);
  DbfHandle *dbf = dbfHandle(table);
  const long position = ndx->position;
  const long record = dbf->current;
  if (Skip(table, index, -1) && dbf->current != record &&
      current_entry_answers(table, virtualName, span))
    return 1;
  if (dbf->current != record && !GoTo(table, record)) return 0;
  ndx->position = position;
  return 1;
}

// The table stands on the entry at or just below the key's place.
int search_from_entry(int table, int index, const char *virtualName, const Span &span) {
  CatalogueEntry entry;
  if (!read_entry(table, &entry)) return 0;
  if (std::strcmp(entry.name, virtualName) != 0) {
    if (!Skip(table, index, 1) || !read_entry(table, &entry) ||
        std::strcmp(entry.name, virtualName) != 0)
      return 0;
  }
  if (covers(entry, span)) return prefer_earlier_neighbour(table, index, virtualName, span);
  return Skip(table, index, 1) && current_entry_answers(table, virtualName, span) ? 1 : 0;
}

// Answers path's status after closing the catalogue table and index.
int close_catalogue(int table, int index, int status) {
  if (index > 0) CloseNdx(table, index);
  CloseDbf(table);
  return status;
}

// Opens the catalogue table "<stem>.<kind>.DBF" and its index "<stem>.<kind>.NDX" for reading;
// false (nothing left open, the reason in dbf_msg) when either does not open.
bool open_catalogue(const std::string &stem, const char *kind, int *table, int *index) {
  const std::string tablePath = stem + "." + kind + ".DBF";
  const std::string indexPath = stem + "." + kind + ".NDX";
  if (!OpenDbf(table, tablePath.c_str(), O_RDONLY)) return false;
  if (OpenNdx(*table, indexPath.c_str(), index)) return true;
  CloseDbf(*table);  // closing a table opened for reading keeps the index's reason
  return false;
}

int path_too_long() {
  vexor_record_error("ERROR - Path of the catalogue file is too long!");
  return DB_PATH_TOO_LONG;
}

// Records why node has no path of item, which names the source's files, where a configuration
// look-up answered none: the item has no value (whole is null), or the path it makes is longer
// than the configuration's paths may be, which is said with the path, since a stem too long
// for the catalogue's path buffers would otherwise pass for a missing item. DB_NO_PATH.
int no_path(StrHierNode *node, const char *item, const char *files, const std::string *whole) {
  vexor_record_error("%s", no_path_text(item, files, node->name, whole).c_str());
  return DB_NO_PATH;
}

// no_path for a path item of node (its levels appended as CfgPath appends them).
int no_path_of_item(StrHierNode *node, const char *item, int levels, const char *files) {
  std::string whole;
  return no_path(node, item, files, CfgPathWhole(node, item, levels, &whole) ? &whole : nullptr);
}

int real_time_file_name(StrHierNode *node, DbFileType type, char *path) {
  const char *directory = CfgPath(node, "RealTimePath", 4);
  if (!directory) return no_path_of_item(node, "RealTimePath", 4, "real-time files");
  int length =
      std::snprintf(path, DB_PATH_SIZE, "%s/%s%c", directory, node->name, dbKindLetter(type));
  return length >= 0 && length < DB_PATH_SIZE ? 1 : path_too_long();
}

// The directory of the file: the archive's PostTimePath, or for the user's own copies
// (a non-empty extension) USER_DATA, else the home directory.
int file_directory(StrHierNode *node, const char *extension, std::string *directory) {
  const char *value = nullptr;
  if (extension[0] == '\0') {
    value = CfgPath(node, "PostTimePath", 4);
    if (!value) return no_path_of_item(node, "PostTimePath", 4, "archive's files");
  } else {
    value = std::getenv("USER_DATA");
    if (!value) value = GetHomeDirectory();
    if (!value)
      vexor_record_error(
          "ERROR - dbZOLKGetFile - Neither USER_DATA nor a home "
          "directory is known!");
  }
  if (!value) return DB_NO_PATH;
  *directory = value;
  return 1;
}

// Looks the entry up in the open catalogue and builds the path of its file.
int archive_file_name(int table, int index, StrHierNode *node, const Span &span, DbFileType type,
                      const char *extension, char *path) {
  if (!find_entry(table, index, node->name, span.beginYear, span.beginDay, span.beginMsec,
                  span.endYear, span.endDay, span.endMsec, 1)) {
    vexor_record_error(
        "ERROR - dbZOLKGetFile - No data for requested time!  Must "
        "promote...");
    return DB_NO_DATA;
  }
  int year = 0, day = 0, msec = 0;
  if (!FieldGetN(table, "B_YR", &year) || !FieldGetN(table, "B_DAY", &day) ||
      !FieldGetN(table, "B_MSEC", &msec)) {
    vexor_record_error(
        "ERROR - dbZOLKGetFile - Begin time of the catalogue entry is "
        "unreadable!");
    return DB_FIELD_FAILED;
  }
  char name[128];
  std::snprintf(name, sizeof name, "%s",
                MakeFileName(node->name, year, day, msec, dbKindLetter(type)));
  rtrim(name);
  std::string directory;
  int status = file_directory(node, extension, &directory);
  if (status != 1) return status;
  int length = std::snprintf(path, DB_PATH_SIZE, "%s/%s%s", directory.c_str(), name, extension);
  return length >= 0 && length < DB_PATH_SIZE ? 1 : path_too_long();
}

}  // namespace

int find_entry(int table, int index, const char *virtualName, int beginYear, int beginDay,
               int beginMsec, int endYear, int endDay, int endMsec, int nearest) {
  DbfHandle *dbf = dbfHandle(table);
  if (!dbf || !ndxHandle(table, index) || dbf->recordCount == 0) return 0;
  char key[64];
  std::snprintf(key, sizeof key, "%-8s%04d%3d%8d", virtualName, beginYear, beginDay, beginMsec);
  const Span span = {beginYear, beginDay, beginMsec, endYear, endDay, endMsec};
  switch (dbFind(table, index, key, nearest)) {
    case DBF_FOUND:
      return 1;
    case DBF_NEAREST_ABOVE:
      if (!Skip(table, index, -1)) return 0;
      return search_from_entry(table, index, virtualName, span);
    case DBF_NEAREST_BELOW:
      return search_from_entry(table, index, virtualName, span);
    default:
      return 0;
  }
}

int get_file_name(DataKey key, DbTimeRecord begin, int endYear, int endDay, int endMsec,
                  DbFileType type, const char *extension, char *path) {
  if (!extension) extension = "";
  StrHierNode *node = vexor_node_of_key(key);
  if (!node) {
    vexor_record_error("ERROR - dbZOLKGetFile - The data key names no source!");
    return DB_NO_PATH;
  }
  if (begin.year == -1 || begin.year == -2) return real_time_file_name(node, type, path);

  const char *stem = DbfFile(node);
  if (!stem) {
    std::string whole;
    return no_path(node, "DatabasePath", "catalogue files",
                   DbfStem(node, &whole) ? &whole : nullptr);
  }
  int table = 0, index = 0;
  if (!open_catalogue(stem, type == _I_ ? "I" : "HD", &table, &index)) {
    vexor_record_error("ERROR - dbZOLKGetFile - Catalogue did not open: %s", dbf_msg());
    return DB_OPEN_FAILED;
  }
  const Span span = {begin.year, begin.day, begin.msec, endYear, endDay, endMsec};
  int status = archive_file_name(table, index, node, span, type, extension, path);
  return close_catalogue(table, index, status);
}

int Vexor_get_first_mube_times(DataKey key, short *year, short *day, int *msec) {
  StrHierNode *node = vexor_node_of_key(key);
  const char *stem = node ? DbfFile(node) : nullptr;
  int table = 0, index = 0;
  if (!stem || !open_catalogue(stem, "I", &table, &index)) return -1;
  // A key of the name followed by a byte below every character of a time sorts before all of
  // the name's entries: the search stops next to the first of them.
  char indexKey[64];
  std::snprintf(indexKey, sizeof indexKey, "%-8s\x01", node->name);
  CatalogueEntry entry;
  bool found = false;
  switch (dbFind(table, index, indexKey, 1)) {
    case DBF_NEAREST_ABOVE:
      found = read_entry(table, &entry);
      break;
    case DBF_NEAREST_BELOW:
      found = Skip(table, index, 1) && read_entry(table, &entry);
      break;
    default:
      break;
  }
  found = found && std::strcmp(entry.name, node->name) == 0;
  if (found) {
    *year = static_cast<short>(entry.beginYear);
    *day = static_cast<short>(entry.beginDay);
    *msec = entry.beginMsec;
  }
  return close_catalogue(table, index, found ? 1 : -1);
}

int Vexor_dbZOLKGetFile(DataKey key, short beginYear, short beginDay, int beginMsec, short endYear,
                        short endDay, int endMsec, DbFileType type, const char *extension,
                        char *path, char *dataPath) {
  if (!vexor_initialised()) std::printf("You need to call dbInitialize!\n");
  const DbTimeRecord begin = {beginYear, beginDay, beginMsec};
  if (type != _H_AND_D_)
    return get_file_name(key, begin, endYear, endDay, endMsec, type, extension, path);
  int status = get_file_name(key, begin, endYear, endDay, endMsec, _H_, extension, path);
  if (status == 1) {
    // Real-time names carry no extension.
    const bool realTime = beginYear == -1 || beginYear == -2;
    dbDataPathOfHeader(path, realTime || !extension ? "" : extension, dataPath);
  }
  return status;
}

int Vexor_dbZOLKGetRealTimeFile(DataKey key, DbFileType type, const char *extension, char *path,
                                char *dataPath) {
  return Vexor_dbZOLKGetFile(key, -1, 0, 0, -1, 0, 0, type, extension, path, dataPath);
}
