// Feeds a table and an index file (see dbf_fuzz_input.h) to the dBase library: opens both,
// reads every field of every readable record in each type, searches the index with a few keys
// with and without the nearest option, walks it both ways, asks for records out of range and
// closes. No handle may be left open afterwards.
#include <fcntl.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue/dbf/dbf.h"
#include "fuzz/dbf_fuzz_input.h"

namespace {

// Records read per input: every record of a table the size of a fuzz input, but no more.
const long kMaxRecords = 512;
// Steps along the index per direction.
const int kMaxSteps = 64;

void ReadEveryType(int table, int field) {
  char text[256];
  FieldGet(table, field, text, sizeof text);
  FieldGet(table, field, text, 1);  // too small for any text but an empty one
  int whole = 0;
  long longWhole = 0;
  double number = 0;
  FieldGet(table, field, &whole);
  FieldGet(table, field, &longWhole);
  FieldGet(table, field, &number);
}

void ReadEveryField(int table) {
  DbfHandle *dbf = dbfHandle(table);
  const int fields = int(dbf->fields.size());
  for (int field = -1; field <= fields; ++field) ReadEveryType(table, field);
  for (int field = 0; field < fields; ++field) {
    char text[256];
    std::string name = dbf->fields[size_t(field)].name;
    // A field finds itself by name unless the file stored it with lower-case letters.
    bool upper =
        std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (upper && FieldNo(table, name.c_str()) < 0) std::abort();
    FieldGetN(table, name.c_str(), text, sizeof text);
    double number = 0;
    FieldGetN(table, name.c_str(), &number);
  }
  int whole = 0;
  FieldGetN(table, "NO_SUCH", &whole);
  FieldGetN(table, "v_inst", &whole);
}

// A move that fails leaves the current record as it was, its bytes included.
template <typename Move>
void MoveKeepingRecordOnFailure(int table, Move move) {
  const DbfHandle *dbf = dbfHandle(table);
  const long current = dbf->current;
  const std::vector<unsigned char> record = dbf->record;
  if (!move() && (dbf->current != current || dbf->record != record)) std::abort();
}

void ReadEveryRecord(int table) {
  for (long record = 1; record <= kMaxRecords; ++record) {
    bool read = false;
    MoveKeepingRecordOnFailure(table, [&] { return read = GoTo(table, record); });
    if (!read) break;
    ReadEveryField(table);
  }
  const long outOfRange[] = {0, -1, LONG_MIN, LONG_MAX, long(dbfHandle(table)->recordCount) + 1};
  for (long record : outOfRange) GoTo(table, record);
  const long steps[] = {1, -1, LONG_MAX, LONG_MIN};
  for (long step : steps) Skip(table, -1, step);
}

// Keys for the search: a few fixed texts and the first index entry's key, whole and cut.
std::vector<std::string> SearchKeys(const NdxHandle *ndx) {
  std::vector<std::string> keys = {"", "A", "ABC     2004  7       0", std::string(40, '\x7f'),
                                   std::string(40, ' ')};
  if (ndx->loaded > 0 && ndx->keyLength > 0) {
    std::string first(reinterpret_cast<const char *>(ndx->entries.data()), ndx->keyLength);
    first = first.c_str();  // a key is a C string
    keys.push_back(first);
    keys.push_back(first.substr(0, first.size() / 2));
  }
  return keys;
}

void WalkIndex(int table, int index) {
  for (const std::string &key : SearchKeys(ndxHandle(table, index))) {
    for (int nearest = 0; nearest <= 1; ++nearest) {
      dbFind(table, index, key.c_str(), nearest);
      Skip(table, index, 1);
      Skip(table, index, -1);
    }
  }
  dbFind(table, index, nullptr, 1);
  for (int step = 0; step < kMaxSteps; ++step) {
    bool moved = false;
    MoveKeepingRecordOnFailure(table, [&] { return moved = Skip(table, index, 1); });
    if (!moved) break;
    ReadEveryField(table);
  }
  for (int step = 0; step < kMaxSteps; ++step) {
    bool moved = false;
    MoveKeepingRecordOnFailure(table, [&] { return moved = Skip(table, index, -1); });
    if (!moved || ndxHandle(table, index)->position == 1) break;
  }
  const long steps[] = {LONG_MAX, LONG_MIN, LONG_MIN + 1, 0};
  for (long step : steps) Skip(table, index, step);
  Skip(table, index + 1, 1);  // no such index
}

void Exercise(const std::string &tablePath, const std::string &indexPath) {
  int table = 0;
  if (!OpenDbf(&table, tablePath.c_str(), O_RDONLY)) {
    dbf_msg();
    if (dbfHandle(1)) std::abort();  // a failed open leaves no handle
    dbf_msg();
    return;
  }
  ReadEveryRecord(table);
  int index = 0;
  if (OpenNdx(table, indexPath.c_str(), &index)) {
    WalkIndex(table, index);
    ReadEveryField(table);
    if (!CloseNdx(table, index)) std::abort();  // nothing was changed, nothing to write
  } else if (!dbfHandle(table)->indexes.empty()) {
    std::abort();  // a failed load leaves no index handle
  }
  dbf_msg();
  if (!CloseDbf(table)) std::abort();
  if (dbfHandle(table)) std::abort();
  dbf_msg();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string tablePath = dbffuzz::PrivateDirectory() + "/T.DBF";
  static const std::string indexPath = dbffuzz::PrivateDirectory() + "/T.NDX";
  dbffuzz::TablePair pair = dbffuzz::SplitInput(data, size);
  if (!dbffuzz::WriteBytes(tablePath, pair.table) || !dbffuzz::WriteBytes(indexPath, pair.index))
    return 0;
  Exercise(tablePath, indexPath);
  return 0;
}
