// The process-wide handle lists of open tables and their indexes.
#include "catalogue/dbf/dbf_internal.h"

// A std::list, so a pointer to one handle stays valid while other handles are added or removed;
// only removing that handle invalidates it.
std::list<DbfHandle> &dbfHandleList() {
  static std::list<DbfHandle> handles;
  return handles;
}

// Removes every handle with that number; an unknown number changes nothing and sets no error.
void dbfRemoveHandle(int table) {
  dbfHandleList().remove_if([table](const DbfHandle &dbf) { return dbf.number == table; });
}

DbfHandle *dbfHandle(int table) {
  for (DbfHandle &dbf : dbfHandleList())
    if (dbf.number == table) return &dbf;
  dbfSetError(DBF_UNKNOWN_HANDLE, "table %d", table);
  return nullptr;
}

NdxHandle *ndxHandle(int table, int index) {
  DbfHandle *dbf = dbfHandle(table);
  if (!dbf) return nullptr;
  for (NdxHandle &ndx : dbf->indexes)
    if (ndx.number == index) return &ndx;
  dbfSetError(DBF_UNKNOWN_HANDLE, "index %d of '%s'", index, dbf->fileName.c_str());
  return nullptr;
}

DbfHandle *GetOldDbfHandle(int table) {
  DbfHandle *dbf = dbfHandle(table);
  // A handle with fd below 0 exists but has no open file, as right after GetNewDbfHandle.
  if (dbf && dbf->fd < 0) {
    dbfSetError(DBF_EMPTY_HANDLE, "'%s'", dbf->fileName.c_str());
    return nullptr;
  }
  return dbf;
}

NdxHandle *GetOldNdxHandle(int table, int index) {
  NdxHandle *ndx = ndxHandle(table, index);
  // State 0 means the index was never loaded.
  if (ndx && ndx->state != NDX_LOADED && ndx->state != NDX_CHANGED) {
    dbfSetError(DBF_EMPTY_HANDLE, "'%s'", ndx->fileName.c_str());
    return nullptr;
  }
  return ndx;
}

DbfHandle *GetNewDbfHandle(int *number) {
  std::list<DbfHandle> &handles = dbfHandleList();
  // Numbers rise from the last handle's: with handles 1 and 3 open the next is 4, and once all are
  // closed numbering starts again at 1.
  int next = handles.empty() ? 1 : handles.back().number + 1;
  handles.emplace_back();
  handles.back().number = next;
  *number = next;
  return &handles.back();
}

NdxHandle *GetNewNdxHandle(int table, int *number) {
  DbfHandle *dbf = dbfHandle(table);
  if (!dbf) return nullptr;
  // Index numbers are counted per table, so index 1 of one table and index 1 of another are
  // different handles.
  int next = dbf->indexes.empty() ? 1 : dbf->indexes.back().number + 1;
  dbf->indexes.emplace_back();
  dbf->indexes.back().number = next;
  *number = next;
  return &dbf->indexes.back();
}
