// Index files: loading a sorted index whole into memory, searching it by halving, moving along
// it, and rewriting a changed index on close.
#include "catalogue/dbf/dbf_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>

namespace {

const size_t kIndexHeaderSize = 96;
const size_t kKeyFieldEntrySize = 16;
const size_t kKeyFieldNameSize = 10;
const uint32_t kMaxKeyFields = 5;

int NotAnIndex(const NdxHandle *ndx) {
  dbfSetError(DBF_NOT_XBASE, "'%s'", ndx->fileName.c_str());
  return 0;
}

// Takes the key fields named in the header from the table; sets key length and entry size.
int LoadKeyFields(int table, NdxHandle *ndx, const unsigned char *header) {
  uint32_t count = MakeLong(header + 12);
  if (count < 1 || count > kMaxKeyFields) return NotAnIndex(ndx);
  for (uint32_t i = 0; i < count; ++i) {
    DbfField key;
    std::memcpy(key.name, header + 16 + i * kKeyFieldEntrySize, kKeyFieldNameSize);
    const DbfField *field = dbField(table, &key);
    if (!field) return 0;
    ndx->keyFields.push_back(*field);
    ndx->keyLength += field->length;
  }
  ndx->entrySize = (ndx->keyLength + 3) / 4 * 4 + 4;
  return 1;
}

// Keeps of the entries read those the header announces.
void KeepAnnouncedEntries(NdxHandle *ndx, size_t entryBytes) {
  ndx->loaded = std::min<size_t>(ndx->inFile, entryBytes / ndx->entrySize);
  ndx->entries.resize(ndx->loaded * ndx->entrySize);
}

// Reads the index file whole in one read, its header into header and all that follows into the
// entry array, which the file's size bounds; the header's counts are checked against what came.
int LoadIndex(int table, NdxHandle *ndx) {
  int fd = open(ndx->fileName.c_str(), O_RDONLY);
  if (fd < 0) {
    dbfSetSystemError(ndx->fileName);
    return 0;
  }
  struct stat info;
  if (fstat(fd, &info) < 0) {
    dbfSetSystemError(ndx->fileName);
    close(fd);
    return 0;
  }
  const size_t fileBytes = info.st_size > 0 ? size_t(info.st_size) : 0;
  unsigned char header[kIndexHeaderSize];
  ndx->entries.resize(fileBytes > kIndexHeaderSize ? fileBytes - kIndexHeaderSize : 0);
  const struct iovec parts[] = {{header, sizeof header},
                                {ndx->entries.data(), ndx->entries.size()}};
  const ssize_t got = dbfReadAt(fd, parts, 2, 0, sizeof header + ndx->entries.size());
  close(fd);
  ndx->state = NDX_LOADED;
  if (got < ssize_t(sizeof header)) {
    dbfSetError(DBF_READ_ERROR, "'%s'", ndx->fileName.c_str());
    return 0;
  }
  if (header[0] != 0) return NotAnIndex(ndx);
  ndx->inUse = MakeLong(header + 4);
  ndx->inFile = MakeLong(header + 8);
  if (!LoadKeyFields(table, ndx, header)) return 0;
  KeepAnnouncedEntries(ndx, size_t(got) - sizeof header);
  return 1;
}

void PutLong(unsigned char *bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = (unsigned char)(value >> (8 * i));
}

// Writes the header and the loaded entries back to the index file.
int WriteIndex(const NdxHandle *ndx) {
  int fd = open(ndx->fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) {
    dbfSetSystemError(ndx->fileName);
    return 0;
  }
  unsigned char header[kIndexHeaderSize] = {};
  struct stat info;
  struct tm date;
  if (fstat(fd, &info) == 0 && localtime_r(&info.st_mtime, &date)) {
    header[1] = (unsigned char)date.tm_year;
    header[2] = (unsigned char)date.tm_mon;
    header[3] = (unsigned char)date.tm_mday;
  }
  PutLong(header + 4, uint32_t(std::min<size_t>(ndx->inUse, ndx->loaded)));
  PutLong(header + 8, uint32_t(ndx->loaded));
  PutLong(header + 12, uint32_t(ndx->keyFields.size()));
  for (size_t i = 0; i < ndx->keyFields.size(); ++i) {
    unsigned char *entry = header + 16 + i * kKeyFieldEntrySize;
    const DbfField &key = ndx->keyFields[i];
    std::memcpy(entry, key.name, strnlen(key.name, kKeyFieldNameSize));
    entry[10] = (unsigned char)key.type;
    entry[11] = (unsigned char)key.length;
    entry[12] = (unsigned char)key.decimals;
  }
  bool ok = write(fd, header, sizeof header) == ssize_t(sizeof header) &&
            write(fd, ndx->entries.data(), ndx->entries.size()) == ssize_t(ndx->entries.size());
  if (!ok) dbfSetSystemError(ndx->fileName);
  close(fd);
  return ok;
}

// Entries that may be stepped over: those in use that were actually loaded.
size_t EntriesInUse(const NdxHandle *ndx) { return std::min<size_t>(ndx->inUse, ndx->loaded); }

const unsigned char *EntryAt(const NdxHandle *ndx, size_t position) {
  return ndx->entries.data() + (position - 1) * ndx->entrySize;
}

// Reads the record of an entry and, on success, makes the entry the index's position.
int PositionOn(DbfHandle *dbf, NdxHandle *ndx, long position) {
  if (!GetDbfRecord(dbf, ItoR(ndx, position))) return 0;
  ndx->position = position;
  return 1;
}

}  // namespace

int OpenNdx(int table, const char *path, int *handle) {
  if (!GetOldDbfHandle(table)) return 0;
  int number = 0;
  NdxHandle *ndx = GetNewNdxHandle(table, &number);
  ndx->fileName = path;
  if (!LoadIndex(table, ndx)) {
    dbfHandle(table)->indexes.remove_if(
        [number](const NdxHandle &index) { return index.number == number; });
    return 0;
  }
  *handle = number;
  return 1;
}

int CloseNdx(int table, int index) {
  NdxHandle *ndx = ndxHandle(table, index);
  if (!ndx) return 0;
  int ok = ndx->state == NDX_CHANGED ? WriteIndex(ndx) : 1;
  dbfHandle(table)->indexes.remove_if(
      [index](const NdxHandle &entry) { return entry.number == index; });
  return ok;
}

long ItoR(const NdxHandle *ndx, long position) {
  if (position < 1 || size_t(position) > ndx->loaded) return 0;
  return long(MakeLong(EntryAt(ndx, size_t(position)) + ndx->entrySize - 4));
}

int dbFind(int table, int index, const char *key, int nearest) {
  DbfHandle *dbf = GetOldDbfHandle(table);
  NdxHandle *ndx = dbf ? GetOldNdxHandle(table, index) : nullptr;
  if (!ndx) return 0;
  // The index holds one entry per record: never search past the records or the entries read.
  size_t count = std::min<size_t>(EntriesInUse(ndx), dbf->recordCount);
  if (count == 0 || !key) return DBF_NOT_FOUND;
  size_t compared = std::min(ndx->keyLength, std::strlen(key));

  size_t low = 1, high = count, last = 1;
  int order = 0;
  while (low <= high) {
    last = low + (high - low) / 2;
    order = std::memcmp(key, EntryAt(ndx, last), compared);
    if (order == 0) return PositionOn(dbf, ndx, long(last)) ? DBF_FOUND : DBF_FIND_READ_FAILED;
    if (order < 0)
      high = last - 1;
    else
      low = last + 1;
  }
  if (!nearest) return DBF_NOT_FOUND;
  if (!PositionOn(dbf, ndx, long(last))) return DBF_FIND_READ_FAILED;
  return order < 0 ? DBF_NEAREST_ABOVE : DBF_NEAREST_BELOW;
}

int Skip(int table, int index, long step) {
  DbfHandle *dbf = GetOldDbfHandle(table);
  if (!dbf) return 0;
  if (index == -1) {
    if ((step > 0 && dbf->current > LONG_MAX - step) ||
        (step < 0 && dbf->current < LONG_MIN - step)) {
      dbfSetError(step > 0 ? DBF_RECORD_TOO_HIGH : DBF_RECORD_TOO_LOW, "'%s'",
                  dbf->fileName.c_str());
      return 0;
    }
    return GetDbfRecord(dbf, dbf->current + step);
  }
  NdxHandle *ndx = GetOldNdxHandle(table, index);
  if (!ndx) return 0;
  long limit = long(EntriesInUse(ndx));
  if (limit == 0 || step > limit - ndx->position) {
    dbfSetError(DBF_RECORD_TOO_HIGH, "'%s'", ndx->fileName.c_str());
    return 0;
  }
  long position = step < 1 - ndx->position ? 1 : ndx->position + step;
  return PositionOn(dbf, ndx, position);
}
