// Tables: opening and reading the header and field descriptors, reading and writing records,
// closing.
#include "catalogue/dbf/dbf_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// One read covers at most 128 field descriptors: 32 header bytes, 128 * 32, the end mark.
const size_t kMaxHeaderBytes = 4129;
const size_t kDescriptorSize = 32;
const unsigned char kHeaderEndMark = 0x0D;

const char *const kFieldTypes = "CNMDL";

int NotADbaseFile(DbfHandle *dbf) {
  std::fputs("Not A Dbase File\n", stderr);
  dbfSetError(DBF_NOT_XBASE, "'%s'", dbf->fileName.c_str());
  return 0;
}

// Reads the header bytes of the freshly opened file, up to the most a table may have: one read
// usually brings the whole header and the first records; a second one is made only when the
// first stopped short of the header length it brought. Answers the count or -1.
ssize_t GetHeader(DbfHandle *dbf, unsigned char *bytes) {
  ssize_t got = dbfReadAt(dbf->fd, bytes, kMaxHeaderBytes, 0, kDescriptorSize);
  if (got >= ssize_t(kDescriptorSize)) {
    const size_t length = std::min<size_t>(MakeInt(bytes + 8), kMaxHeaderBytes);
    if (size_t(got) < length) {
      const ssize_t more = dbfReadAt(dbf->fd, bytes + got, length - size_t(got), off_t(got));
      got = more < 0 ? -1 : got + more;
    }
  }
  if (got < 0) dbfSetError(DBF_READ_ERROR, "'%s'", dbf->fileName.c_str());
  return got;
}

// Checks the version byte; prints the kind of a refused file.
int CheckVersion(DbfHandle *dbf, signed char version) {
  switch (version) {
    case 3:
      return 1;
    case 2:
      std::fputs("File Type: Dbase II\n", stderr);
      break;
    case 4:
      std::fputs("File Type: Dbase III w/memo\n", stderr);
      break;
    default:
      std::fputs("File Type: UNKNOWN\n", stderr);
      break;
  }
  dbfSetError(DBF_NOT_XBASE, "'%s'", dbf->fileName.c_str());
  return 0;
}

// Adds the field of one 32-byte descriptor; place is the running offset in the record.
int GetOneFieldDesc(DbfHandle *dbf, const unsigned char *descriptor, size_t *place) {
  DbfField field;
  std::memcpy(field.name, descriptor, 11);
  field.name[11] = '\0';
  field.type = char(descriptor[11]);
  field.length = descriptor[16];
  field.decimals = descriptor[17];
  if (field.type == '\0' || !std::strchr(kFieldTypes, field.type)) {
    dbfSetError(DBF_UNKNOWN_FIELD_TYPE, "'%s' in '%s'", field.name, dbf->fileName.c_str());
    return 0;
  }
  field.offset = *place;
  *place += field.length;
  if (*place > dbf->recordLength) {
    dbfSetError(DBF_FIELD_ERROR, "'%s' in '%s'", field.name, dbf->fileName.c_str());
    return 0;
  }
  dbf->fields.push_back(field);
  return 1;
}

// Takes the counts, date and fields from the header bytes read.
int ProcessHeader(DbfHandle *dbf, const unsigned char *bytes, size_t got) {
  if (got == 0) return NotADbaseFile(dbf);
  if (!CheckVersion(dbf, static_cast<signed char>(bytes[0]))) return 0;
  if (got < kDescriptorSize) return NotADbaseFile(dbf);
  dbf->recordCount = MakeLong(bytes + 4);
  dbf->headerLength = MakeInt(bytes + 8);
  dbf->recordLength = MakeInt(bytes + 10);
  if (got < dbf->headerLength || dbf->headerLength < kDescriptorSize || dbf->recordLength < 1)
    return NotADbaseFile(dbf);

  char date[16];
  std::snprintf(date, sizeof date, "%2d/%02d/%02d", bytes[2], bytes[3], bytes[1] % 100);
  dbf->lastUpdate = date;
  std::memcpy(dbf->header, bytes, sizeof dbf->header);
  dbf->record.assign(dbf->recordLength + 1, ' ');
  dbf->record[dbf->recordLength] = '\0';

  // Descriptors lie wholly inside the header length; the end mark may also stop them.
  size_t place = 1;
  for (size_t at = kDescriptorSize;
       at + kDescriptorSize <= dbf->headerLength && bytes[at] != kHeaderEndMark;
       at += kDescriptorSize)
    if (!GetOneFieldDesc(dbf, bytes + at, &place)) return 0;
  return 1;
}

off_t RecordOffset(const DbfHandle *dbf, long record) {
  return off_t(dbf->headerLength) + off_t(record - 1) * off_t(dbf->recordLength);
}

// The place of the older kept record, emptied for a record about to be read into it.
DbfKeptRecord &OlderKept(DbfHandle *dbf) {
  DbfKeptRecord &slot = dbf->kept[1 - dbf->newestKept];
  slot.number = -1;
  slot.bytes.resize(dbf->recordLength);
  return slot;
}

// The record now in the older place is record n, the newest kept.
void KeptAs(DbfHandle *dbf, long record) {
  dbf->newestKept = 1 - dbf->newestKept;
  dbf->kept[dbf->newestKept].number = record;
}

// The bytes of record n as read from the file: kept, or read now into the place of the older
// kept record (read aside: a record cut short by the end of the file must not overwrite the
// current one); null with the error set when it cannot be read whole.
const unsigned char *RecordBytes(DbfHandle *dbf, long record) {
  for (const DbfKeptRecord &kept : dbf->kept)
    if (kept.number == record) return kept.bytes.data();
  DbfKeptRecord &slot = OlderKept(dbf);
  if (dbfReadAt(dbf->fd, slot.bytes.data(), slot.bytes.size(), RecordOffset(dbf, record)) !=
      ssize_t(slot.bytes.size())) {
    dbfSetError(DBF_READ_ERROR, "'%s'", dbf->fileName.c_str());
    return nullptr;
  }
  KeptAs(dbf, record);
  return slot.bytes.data();
}

// Opens the table and reads its header and its first record, which the header read usually
// brought along.
int LoadTable(DbfHandle *dbf, int flags) {
  dbf->fd = open(dbf->fileName.c_str(), flags, 0666);
  if (dbf->fd < 0) {
    dbfSetError(DBF_OPEN_ERROR, "'%s'", dbf->fileName.c_str());
    return 0;
  }
  std::vector<unsigned char> bytes(kMaxHeaderBytes);
  ssize_t got = GetHeader(dbf, bytes.data());
  if (got < 0 || !ProcessHeader(dbf, bytes.data(), size_t(got))) return 0;
  if (dbf->recordCount == 0) return 1;
  if (size_t(got) >= size_t(dbf->headerLength) + dbf->recordLength) {
    const unsigned char *first = bytes.data() + dbf->headerLength;
    std::copy(first, first + dbf->recordLength, OlderKept(dbf).bytes.begin());
    KeptAs(dbf, 1);
  }
  return GetDbfRecord(dbf, 1);
}

int WriteRecordAt(DbfHandle *dbf, long record) {
  if (lseek(dbf->fd, RecordOffset(dbf, record), SEEK_SET) < 0) {
    dbfSetError(DBF_LSEEK_ERROR, "'%s'", dbf->fileName.c_str());
    return 0;
  }
  ssize_t put = write(dbf->fd, dbf->record.data(), dbf->recordLength);
  if (put != ssize_t(dbf->recordLength)) {
    dbfSetError(DBF_WRITE_ERROR, "'%s'", dbf->fileName.c_str());
    return 0;
  }
  return 1;
}

// Writes the current record when it was changed.
int FlushRecord(DbfHandle *dbf) {
  if (dbf->recordState != DBF_RECORD_CHANGED || dbf->current < 1) return 1;
  return PutDbfRecord(dbf->number, dbf->current);
}

}  // namespace

ssize_t dbfReadAt(int fd, const struct iovec *parts, int count, off_t offset, size_t least) {
  struct iovec rest[kMaxReadParts];
  count = std::min(count, kMaxReadParts);
  size_t room = 0;
  for (int i = 0; i < count; ++i) room += (rest[i] = parts[i]).iov_len;
  least = std::min(least, room);
  size_t done = 0;
  int first = 0;  // the part the next byte goes into
  while (done < least) {
    ssize_t got = preadv(fd, rest + first, count - first, offset + off_t(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += size_t(got);
    // Steps past what was filled.
    for (size_t filled = size_t(got); filled > 0;) {
      const size_t step = std::min(filled, rest[first].iov_len);
      rest[first].iov_base = static_cast<char *>(rest[first].iov_base) + step;
      rest[first].iov_len -= step;
      filled -= step;
      if (rest[first].iov_len == 0) ++first;
    }
  }
  return ssize_t(done);
}

ssize_t dbfReadAt(int fd, void *buffer, size_t size, off_t offset, size_t least) {
  const struct iovec part = {buffer, size};
  return dbfReadAt(fd, &part, 1, offset, least);
}

int GetDbfRecord(DbfHandle *dbf, long record) {
  if (!FlushRecord(dbf)) return 0;
  if (record > long(dbf->recordCount)) {
    dbfSetError(DBF_RECORD_TOO_HIGH, "'%s'", dbf->fileName.c_str());
    return 0;
  }
  if (record < 1) {
    dbfSetError(DBF_RECORD_TOO_LOW, "'%s'", dbf->fileName.c_str());
    return 0;
  }
  const unsigned char *bytes = RecordBytes(dbf, record);
  if (!bytes) return 0;
  std::copy(bytes, bytes + dbf->recordLength, dbf->record.begin());
  dbf->current = record;
  dbf->recordState = DBF_RECORD_CLEAN;
  return 1;
}

int OpenDbf(int *handle, const char *path, int flags) {
  int number = 0;
  DbfHandle *dbf = GetNewDbfHandle(&number);
  dbf->fileName = path;
  if (!LoadTable(dbf, flags)) {
    if (dbf->fd >= 0) close(dbf->fd);
    dbfRemoveHandle(number);
    return 0;
  }
  *handle = number;
  return 1;
}

int CloseDbf(int table) {
  DbfHandle *dbf = GetOldDbfHandle(table);
  if (!dbf) return 0;
  int ok = 1;
  while (!dbf->indexes.empty()) ok &= CloseNdx(table, dbf->indexes.front().number);
  ok &= FlushRecord(dbf);
  if (dbf->appended) ok &= UpdateHeader(dbf);
  close(dbf->fd);
  dbfRemoveHandle(table);
  return ok;
}

int GoTo(int table, long record) {
  DbfHandle *dbf = GetOldDbfHandle(table);
  return dbf ? GetDbfRecord(dbf, record) : 0;
}

int PutDbfRecord(int table, long record) {
  DbfHandle *dbf = GetOldDbfHandle(table);
  if (!dbf) return 0;
  if (record < 1) {
    dbfSetError(DBF_RECORD_TOO_LOW, "'%s'", dbf->fileName.c_str());
    return 0;
  }
  bool append = record > long(dbf->recordCount);
  if (append) {
    if (dbf->recordCount == UINT32_MAX) {
      dbfSetError(DBF_RECORD_TOO_HIGH, "'%s'", dbf->fileName.c_str());
      return 0;
    }
    record = long(dbf->recordCount) + 1;
    dbf->record[0] = ' ';
  }
  // A record kept as it was read no longer is what the file holds.
  for (DbfKeptRecord &kept : dbf->kept)
    if (kept.number == record) kept.number = -1;
  if (!WriteRecordAt(dbf, record)) return 0;
  if (append) {
    dbf->recordCount++;
    dbf->appended = true;
  }
  dbf->current = record;
  dbf->recordState = DBF_RECORD_CLEAN;
  return 1;
}

int AppendDbf(int table) {
  DbfHandle *dbf = GetOldDbfHandle(table);
  return dbf ? PutDbfRecord(table, long(dbf->recordCount) + 1) : 0;
}

int UpdateHeader(DbfHandle *dbf) {
  struct stat info;
  struct tm date;
  if (fstat(dbf->fd, &info) < 0 || !localtime_r(&info.st_mtime, &date)) {
    dbfSetSystemError(dbf->fileName);
    return 0;
  }
  unsigned char bytes[8] = {dbf->header[0], (unsigned char)(date.tm_year),
                            (unsigned char)(date.tm_mon + 1), (unsigned char)(date.tm_mday)};
  for (int i = 0; i < 4; ++i) bytes[4 + i] = (unsigned char)(dbf->recordCount >> (8 * i));
  if (lseek(dbf->fd, 0, SEEK_SET) < 0) {
    dbfSetError(DBF_LSEEK_ERROR, "'%s'", dbf->fileName.c_str());
    return 0;
  }
  if (write(dbf->fd, bytes, sizeof bytes) != ssize_t(sizeof bytes)) {
    dbfSetError(DBF_WRITE_ERROR, "'%s'", dbf->fileName.c_str());
    return 0;
  }
  std::memcpy(dbf->header, bytes, sizeof bytes);
  return 1;
}
