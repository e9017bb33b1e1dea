// dBase III tables (.DBF) and the catalogue's own sorted index files (.NDX).
// Tables are read record by record from the file; an index is loaded whole into memory and
// searched by halving. Open tables and indexes are named by small integer handles kept in a
// process-wide list. Every function answers 1 for success and 0 for failure (dbFind its own
// codes, FieldNo -1) and leaves the reason in a process-wide error code with a detail text,
// which dbf_msg turns into a message. Single-threaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// An allocator whose elements are left as they are when a vector grows: for buffers that a
// read fills at once.
template <typename T>
struct DbfUninitialized : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = DbfUninitialized<U>;
  };
  DbfUninitialized() = default;
  template <typename U>
  DbfUninitialized(const DbfUninitialized<U> &) {}
  template <typename U>
  void construct(U *place) {
    ::new (static_cast<void *>(place)) U;
  }
  template <typename U, typename... Args>
  void construct(U *place, Args &&...args) {
    ::new (static_cast<void *>(place)) U(std::forward<Args>(args)...);
  }
};
using DbfBytes = std::vector<unsigned char, DbfUninitialized<unsigned char>>;

// Error codes kept in the process-wide error state (system call failures keep errno instead).
enum DbfErrorCode {
  DBF_NO_ERROR = 1,
  DBF_DATABASES_FULL = 500,
  DBF_NOT_XBASE = 501,
  DBF_RECORD_TOO_HIGH = 502,
  DBF_RECORD_TOO_LOW = 503,
  DBF_PARTIAL_READ = 504,
  DBF_LSEEK_ERROR = 505,
  DBF_READ_ERROR = 506,
  DBF_WRITE_ERROR = 507,
  DBF_OPEN_ERROR = 508,
  DBF_UNKNOWN_FIELD_TYPE = 520,
  DBF_UNKNOWN_FIELD = 521,
  DBF_FIELD_VALUE_ERROR = 522,
  DBF_FIELD_ERROR = 523,
  DBF_NO_SUCH_HANDLE = 530,
  DBF_EMPTY_HANDLE = 531,
  DBF_NO_HANDLES = 532,
  DBF_UNKNOWN_HANDLE = 533,
  DBF_INVALID_SET = 540,
  DBF_INVALID_SET_VALUE = 541
};

// Answers of dbFind.
enum DbfFindResult {
  DBF_FOUND = 1,            // exact match; positioned on it
  DBF_NOT_FOUND = 2,        // empty table or index, or no match without the nearest option
  DBF_NEAREST_ABOVE = 3,    // positioned on the first entry above the key
  DBF_NEAREST_BELOW = 4,    // positioned on the last entry below the key
  DBF_FIND_READ_FAILED = 5  // the record of the entry could not be read
};

// Record states of a table.
enum { DBF_RECORD_CLEAN = 1, DBF_RECORD_CHANGED = 2 };
// Index states.
enum { NDX_LOADED = 1, NDX_CHANGED = 2 };

// One field of a table (or one key field of an index).
struct DbfField {
  char name[12] = {};     // NUL-terminated
  char type = 0;          // 'C', 'N', 'M', 'D' or 'L'
  unsigned length = 0;    // bytes in the record
  unsigned decimals = 0;  // decimal count of a numeric field
  size_t offset = 0;      // place of the field's bytes in the record buffer
};

// One open index of a table.
struct NdxHandle {
  int number = 0;
  std::string fileName;
  long position = -1;   // current entry, from 1; -1 before use
  uint32_t inUse = 0;   // entries in use, as the header says
  uint32_t inFile = 0;  // entries in the file, as the header says
  size_t loaded = 0;    // entries actually read into `entries`
  int state = 0;        // 0 before loading, then NDX_LOADED or NDX_CHANGED
  std::vector<DbfField> keyFields;
  size_t keyLength = 0;  // sum of the key fields' lengths
  size_t entrySize = 0;  // key length rounded up to 4, plus the 4-byte record number
  DbfBytes entries;      // loaded * entrySize bytes, sorted by key
};

// A record as it was read from its table, kept so that coming back to it needs no read.
struct DbfKeptRecord {
  long number = -1;  // the record's number; -1 when nothing is kept
  DbfBytes bytes;    // recordLength bytes
};

// One open table.
struct DbfHandle {
  int number = 0;
  std::string fileName;
  int fd = -1;
  unsigned char header[32] = {};  // first 32 header bytes as read
  bool appended = false;
  std::string lastUpdate;  // "mm/dd/yy" of the header's date
  uint32_t recordCount = 0;
  unsigned headerLength = 0;
  unsigned recordLength = 0;          // delete flag included
  std::vector<unsigned char> record;  // recordLength + 1 bytes; byte 0 is the delete flag
  DbfKeptRecord kept[2];              // the last two records read, kept[newestKept] the later
  int newestKept = 0;
  std::vector<DbfField> fields;
  long current = -1;  // current record number, -1 before any read
  int recordState = DBF_RECORD_CLEAN;
  std::list<NdxHandle> indexes;  // in opening order
};

// ---- Handles and errors ----

// Opens the table at path with the open(2) flags, reads its header and, when it has records,
// record 1. On success stores the new handle number and answers 1; on failure no handle is left.
int OpenDbf(int *handle, const char *path, int flags);
// Loads the index at path for the table whole into memory; on success stores the new index
// handle number and answers 1; on failure no index handle is left.
int OpenNdx(int table, const char *path, int *handle);
// Closes an index (rewriting it first when it was marked changed). 1 or 0.
int CloseNdx(int table, int index);
// Writes a changed current record, updates the header when records were appended, closes the
// file and removes the handle; its indexes must be closed first. 1 or 0.
int CloseDbf(int table);

// The handle of a number, or null with 533.
DbfHandle *dbfHandle(int table);
NdxHandle *ndxHandle(int table, int index);
// The same, requiring an open file or a loaded entry array; null with 531 otherwise.
DbfHandle *GetOldDbfHandle(int table);
NdxHandle *GetOldNdxHandle(int table, int index);
// Append a fresh handle (file closed, positions -1) and store its number.
DbfHandle *GetNewDbfHandle(int *number);
NdxHandle *GetNewNdxHandle(int table, int *number);

// "<text of the code>, <detail>", the detail whole (file paths of any length), in a buffer
// owned by the library (valid until the next call); clears the error code and detail.
char *dbf_msg();
// The text of the current error code.
const char *_dbf_msg();
// The current error code (0 when none) and detail text; the state is kept until dbf_msg.
int dbf_error_code();
const char *dbf_error_detail();

// ---- Records and fields ----

// Reads record n (from 1) into the record buffer and makes it current. 502 above the record
// count, 503 below 1, 506 short read; a changed current record is written first. One of the
// last two records read comes back as it was read, without reading it again.
int GoTo(int table, long record);
// index -1: GoTo(current + step). Otherwise moves the index position by step (a position below 1
// becomes 1, one past the entries in use fails with 502) and reads that entry's record; the
// position changes only on success.
int Skip(int table, int index, long step);
// Number (from 0) of the field whose name equals name in upper case; -1 with 523 when none.
int FieldNo(int table, const char *name);
// Value of a field of the current record, written in the type the caller asks for:
// - text: the field's raw text ('C', 'N', 'D'; empty for 'M' and 'L'), exactly the field's
//   length wide and NUL-terminated; fails with 522 when size cannot hold it.
// - int / long / double: a numeric field's text converted (a value with decimals goes into an
//   integer slot truncated); 522 for another field type or a value out of the slot's range.
// Answers 1, or 0 for a field number out of range (523) or a value error.
int FieldGet(int table, int field, char *text, size_t size);
int FieldGet(int table, int field, int *value);
int FieldGet(int table, int field, long *value);
int FieldGet(int table, int field, double *value);
// FieldGet of FieldNo(name).
int FieldGetN(int table, const char *name, char *text, size_t size);
int FieldGetN(int table, const char *name, int *value);
int FieldGetN(int table, const char *name, long *value);
int FieldGetN(int table, const char *name, double *value);
// The table's field of exactly key's name; null with 521 when there is none.
DbfField *dbField(int table, const DbfField *key);

// Searches the index for key, comparing min(key length, strlen(key)) bytes, over the entries
// that were loaded and are in use (never more than the table's records). Answers a
// DbfFindResult: 1 found, 2 not found (or empty), 3/4 the nearest entry above/below the key when
// nearest is not 0, 5 when the entry's record cannot be read.
int dbFind(int table, int index, const char *key, int nearest);

// ---- Writing (tables opened with write access) ----

// Writes the record buffer as record n; n above the count appends (count + 1). 1 or 0.
int PutDbfRecord(int table, long record);
// PutDbfRecord at count + 1.
int AppendDbf(int table);
// Rewrites header bytes 0 to 7: version, date of the file's modification time, record count.
int UpdateHeader(DbfHandle *dbf);

// ---- Helpers ----

// Record number stored in entry position (from 1) of a loaded index; 0 when out of range.
long ItoR(const NdxHandle *ndx, long position);
// Little-endian 32-bit and 16-bit values.
uint32_t MakeLong(const unsigned char *bytes);
uint16_t MakeInt(const unsigned char *bytes);
// In-place text helpers: trailing blanks removed (a first character stays), leading blanks
// removed, lower-case letters upper-cased. Each returns text.
char *rtrim(char *text);
char *ltrim(char *text);
char *to_upper(char *text);
