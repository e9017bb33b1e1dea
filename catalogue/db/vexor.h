// The dBase catalogue back end: the catalogue of each instrument is a pair of dBase tables with
// their indexes under the source's DatabasePath ("<stem>.HD.DBF/.NDX" for header and data
// files, "<stem>.I.DBF/.NDX" for description files); keys and names come from the
// configuration hierarchy. It runs no SQL. Its cells fill the dBase column of backend.h.
#pragma once

#include <cstdint>

#include "catalogue/db/db.h"

// A begin time as year, day of year and milliseconds of day.
struct DbTimeRecord {
  int32_t year;
  int32_t day;
  int32_t msec;
};

// --- Cells of the dispatch table ---------------------------------------------------------

// Marks the back end initialised and clears its error text.
void Vexor_dbInitialize();
// Vexor_dbInitialize, then 1.
int Vexor_dbInitializeMsg();
// Clears the initialised mark.
void Vexor_dbClose();
int Vexor_dbIsReadOnly();  // 0
int Vexor_dbIsOpen();      // 1
// The key of five names from the configuration; 0 with the failing level's text recorded.
DataKey Vexor_dbGetDataKey(const char *project, const char *mission, const char *experiment,
                           const char *instrument, const char *virtualInstrument);
// The five names of key into buffers of DB_NAME_SIZE bytes: 1, or 0 with the failing level's
// text recorded (the names of the levels above it are already copied).
int Vexor_dbKeyToStrings(DataKey key, char *project, char *mission, char *experiment,
                         char *instrument, char *virtualInstrument);
// The virtual instrument's name of key, in a buffer of this function that a key naming no
// source leaves as it was (empty before the first key found).
const char *Vexor_dbVirtualName(DataKey key);
// The text recorded for the back end's last failure.
const char *Vexor_dbErrorMsg();
DbResult Vexor_dbQuery(const char *sql);       // null: no SQL
DbResult Vexor_dbQueryStore(const char *sql);  // null: no SQL
int Vexor_dbBadQuery();                        // 0
void Vexor_dbFreeResult(DbResult result);      // nothing
// The file look-up of dbZOLKGetFile over the instrument's catalogue tables. A begin year of
// -1 or -2 asks for the real-time file. Every status other than 1 records a text of its own.
int Vexor_dbZOLKGetFile(DataKey key, short beginYear, short beginDay, int beginMsec, short endYear,
                        short endDay, int endMsec, DbFileType type, const char *extension,
                        char *path, char *dataPath);

// --- Further functions -------------------------------------------------------------------

// The stem of the key's catalogue files: the DatabasePath path of the source without the
// instrument name the path look-up appended, then "/Database/" and the instrument's name.
// Null when the key names no source or the item is missing.
const char *dbFilename(DataKey key);
// dbCfgPath and dbCfgItem with the names of this back end.
const char *Vexor_dbCfgPath(DataKey key, const char *item);
const char *Vexor_dbCfgItem(DataKey key, const char *item, int index);
// "project/mission/experiment/instrument/virtual" of key; "not found" when the key names no
// source.
const char *Vexor_dbHierarchyString(DataKey key);
// The real-time file of key (the look-up with begin year -1).
int Vexor_dbZOLKGetRealTimeFile(DataKey key, DbFileType type, const char *extension, char *path,
                                char *dataPath);
// One file of kind _H_, _D_ or _I_ (never _H_AND_D_) into path (DB_PATH_SIZE bytes): 1,
// DB_NO_DATA, DB_NO_PATH, DB_OPEN_FAILED, DB_FIELD_FAILED or DB_PATH_TOO_LONG.
int get_file_name(DataKey key, DbTimeRecord begin, int endYear, int endDay, int endMsec,
                  DbFileType type, const char *extension, char *path);
// Positions the open table on the entry of virtualName that covers the span from begin to end,
// searching its open index: 1 found (the earlier of two covering neighbours), 0 not.
int find_entry(int table, int index, const char *virtualName, int beginYear, int beginDay,
               int beginMsec, int endYear, int endDay, int endMsec, int nearest);
// The begin of the first description entry of key's virtual instrument, in the order of the
// instrument's description index ("<stem>.I.DBF/.NDX"): 1 with the time, or -1 when the key
// names no source, the catalogue does not open or holds no description of the source.
int Vexor_get_first_mube_times(DataKey key, short *year, short *day, int *msec);
// Frees the texts of a null-terminated array and the array.
void Vexor_dbFreeList(char **list);
