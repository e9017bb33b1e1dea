// List building over the dBase catalogue: for each source and file kind, the instrument's
// catalogue table and index are searched for the first row of the virtual instrument that
// overlaps the requested span, and the rows are walked from there in index order.
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>

#include "catalogue/db/vexor.h"
#include "catalogue/dbf/dbf.h"
#include "catalogue/promote/promote.h"

namespace {

// Handle value of a table or index that is not open.
const int kClosed = 0;

// Width of V_INST in the catalogue's index key.
const int kKeyNameWidth = 8;

bool Overlaps(const TimeObj &begin, const TimeObj &end, const TimeObj &rowBegin,
              const TimeObj &rowEnd) {
  return begin.CompareWith(&rowEnd) <= 0 && end.CompareWith(&rowBegin) >= 0;
}

// True when a row of the table has been read (a search of an empty table reads none).
bool StandsOnARow(int dbf) {
  const DbfHandle *table = dbfHandle(dbf);
  return table && table->current >= 1;
}

}  // namespace

int Promote::BuildDBList_VEXOR(int flags, FileStatusType which, int limit) {
  int count = 0;
  for (size_t i = 0; i < keys_.size() && count < limit; ++i) {
    currentSource_ = static_cast<int>(i);
    // A source whose catalogue failed skips its own remaining kinds, not other sources.
    continueListing_ = true;
    if (flags & LIST_KEBO) count += ListKEBO(which, false);
    if (flags & LIST_MUBE_TEXT) count += ListTable_VEXOR("I", ZOLK_MUBE_TEXT, which, limit);
    if (flags & LIST_MUBE_BINARY) count += ListTable_VEXOR("I", ZOLK_MUBE_BINARY, which, limit);
    if ((flags & LIST_HEADER) && (flags & LIST_DATA))
      count += ListTable_VEXOR("HD", ZOLK_HEADER_AND_DATA, which, limit);
    else if (flags & LIST_HEADER)
      count += ListTable_VEXOR("HD", ZOLK_HEADER, which, limit);
    else if (flags & LIST_DATA)
      count += ListTable_VEXOR("HD", ZOLK_DATA, which, limit);
  }
  return count;
}

int Promote::ListTable_VEXOR(const char *kindText, int kind, FileStatusType which, int limit) {
  if (!continueListing_) return 0;
  int dbf = kClosed;
  int ndx = kClosed;
  if (!OpenDatabase(kindText, dbf, ndx)) {
    continueListing_ = false;
    return 0;
  }
  int count = MakeList(dbf, ndx, kindText, kind, which, limit);
  CloseDatabase(dbf, ndx);
  return count;
}

int Promote::OpenDatabase(const char *kindText, int &dbf, int &ndx) {
  DataKey key = keys_[static_cast<size_t>(currentSource_)];
  const char *base = dbFilename(key);
  if (!base) {
    SetLastError(std::string("No catalogue files are configured for ") + dbVirtualName(key));
    std::fprintf(stderr, "%s\n", lastError_.c_str());
    return 0;
  }
  std::string stem = base;
  std::string table = stem + "." + kindText + ".DBF";
  std::string index = stem + "." + kindText + ".NDX";
  // A missing or empty catalogue gets the source's catalogue data fetched once; then the
  // files are opened afresh.
  for (bool tried = false;; tried = true) {
    if (OpenDbf(&dbf, table.c_str(), O_RDONLY) != 1) {
      dbf = kClosed;
      SetLastError(std::string("Error while opening database: ") + dbf_msg());
      std::fprintf(stderr, "%s\n", lastError_.c_str());
      if (tried || AutoGetMeta(key) != 1) return 0;
      continue;
    }
    if (OpenNdx(dbf, index.c_str(), &ndx) != 1) {
      ndx = kClosed;
      SetLastError(std::string("Error while opening database index: ") + dbf_msg());
      std::fprintf(stderr, "%s\n", lastError_.c_str());
      CloseDatabase(dbf, ndx);
      return 0;
    }
    DbfHandle *handle = dbfHandle(dbf);
    if (tried || (handle && handle->recordCount > 0)) return 1;
    CloseDatabase(dbf, ndx);
    if (AutoGetMeta(key) != 1) return 0;
  }
}

void Promote::CloseDatabase(int &dbf, int &ndx) {
  if (ndx != kClosed) CloseNdx(dbf, ndx);
  if (dbf != kClosed) CloseDbf(dbf);
  dbf = kClosed;
  ndx = kClosed;
}

int Promote::GetField(int dbf, const char *field, long *out) {
  if (FieldGetN(dbf, field, out) == 1) return 1;
  SetLastError("Error with database!");
  std::fprintf(stderr, "%s\n", lastError_.c_str());
  return 0;
}

int Promote::FillInfoFromDB(int dbf, std::string &name, TimeObj &begin, TimeObj &end) {
  char text[256];
  if (FieldGetN(dbf, "V_INST", text, sizeof text) != 1) {
    SetLastError("Error with database!");
    std::fprintf(stderr, "%s\n", lastError_.c_str());
    return 0;
  }
  name = rtrim(text);
  long t[6];
  static const char *const fields[6] = {"B_YR", "B_DAY", "B_MSEC", "E_YR", "E_DAY", "E_MSEC"};
  for (int i = 0; i < 6; ++i)
    if (!GetField(dbf, fields[i], &t[i])) return 0;
  begin.SetTime(static_cast<int>(t[0]), static_cast<int>(t[1]), t[2]);
  end.SetTime(static_cast<int>(t[3]), static_cast<int>(t[4]), t[5]);
  return 1;
}

int Promote::FindEntry(int dbf, int ndx) {
  std::string wanted = dbVirtualName(keys_[static_cast<size_t>(currentSource_)]);
  char key[64];
  std::snprintf(key, sizeof key, "%-*s%04d%3d%8ld", kKeyNameWidth, wanted.c_str(), begin_.GetYear(),
                begin_.GetDay(), begin_.GetMSec());
  std::string name;
  TimeObj rowBegin, rowEnd;
  switch (dbFind(dbf, ndx, key, 1)) {
    case DBF_FOUND:
      return 1;
    case DBF_NEAREST_ABOVE:
      if (Skip(dbf, ndx, -1) != 1) return 0;
      [[fallthrough]];  // now on the last entry below the key
    case DBF_NEAREST_BELOW:
      if (!FillInfoFromDB(dbf, name, rowBegin, rowEnd)) return 0;
      if (name != wanted) {
        if (Skip(dbf, ndx, 1) != 1 || !FillInfoFromDB(dbf, name, rowBegin, rowEnd) ||
            name != wanted)
          return 0;
      }
      break;
    default:
      return 0;
  }
  if (!Overlaps(begin_, end_, rowBegin, rowEnd)) {
    if (Skip(dbf, ndx, 1) != 1 || !FillInfoFromDB(dbf, name, rowBegin, rowEnd)) return 0;
    return name == wanted && Overlaps(begin_, end_, rowBegin, rowEnd) ? 1 : 0;
  }
  // An earlier row of the same instrument may overlap as well: it comes first.
  DbfHandle *table = dbfHandle(dbf);
  NdxHandle *index = ndxHandle(dbf, ndx);
  if (!table || !index) return 0;
  long position = index->position;
  long record = table->current;
  if (Skip(dbf, ndx, -1) != 1) return 0;
  if (FillInfoFromDB(dbf, name, rowBegin, rowEnd) && name == wanted &&
      Overlaps(begin_, end_, rowBegin, rowEnd))
    return 1;
  if (GoTo(dbf, record) != 1) return 0;
  index->position = position;
  return 1;
}

int Promote::MakeList(int &dbf, int &ndx, const char *kindText, int kind, FileStatusType which,
                      int limit) {
  DataKey key = keys_[static_cast<size_t>(currentSource_)];
  std::string wanted = dbVirtualName(key);
  if (!FindEntry(dbf, ndx)) {
    if (AutoGetMeta(key) != 1) {
      SetLastError("No data available for : " + wanted);
      std::fprintf(stderr, "%s\n", lastError_.c_str());
      continueListing_ = false;
      return 0;
    }
    // The fetch rewrote the catalogue: search the files as they are now. When that search
    // still finds nothing, the walk starts where it left the table and the rows themselves
    // decide; the source's other kinds are still listed.
    CloseDatabase(dbf, ndx);
    if (!OpenDatabase(kindText, dbf, ndx)) {
      continueListing_ = false;
      return 0;
    }
    if (!FindEntry(dbf, ndx) && !StandsOnARow(dbf)) return 0;
  }
  int count = 0;
  for (bool done = false; !done && count < limit;) {
    auto entry = std::make_unique<Entry>();
    std::string name;
    if (!FillInfoFromDB(dbf, name, *entry->GetBegTime(), *entry->GetEndTime())) break;
    entry->SetVirtualName(name.c_str());
    entry->SetSource(key);
    // V_INST may hold a cut form of a longer name: the row's name is compared in its length.
    // A row that begins exactly at the requested end is listed, as the SQL catalogues list it:
    // the reader opens the file that begins at the stop time.
    if (wanted.compare(0, name.size(), name) != 0 || end_.CompareWith(entry->GetBegTime()) < 0)
      break;
    entry->FillEntry(kind);
    count += ListEntry(std::move(entry), kind, which);
    done = Skip(dbf, ndx, 1) != 1;
  }
  return count;
}
