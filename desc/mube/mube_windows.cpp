// The window readers of text-format descriptions.
#include "desc/mube/mube_windows.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "desc/mube/mube_cache.h"
#include "desc/mube/mube_codes.h"
#include "desc/mube/mube_convert.h"
#include "desc/mube/mube_fields.h"
#include "desc/mube/mube_text.h"

namespace {

// The elements [start, end) of an array of total elements that a window selects.
struct Window {
  int64_t start = 0;
  int64_t end = 0;
};

Window Clamp(int total, int start, short count) {
  Window window;
  window.start = start;
  window.end = count < 0 ? total : static_cast<int64_t>(start) + count;
  if (window.end > total) window.end = total;
  if (window.end < window.start) window.end = window.start;
  return window;
}

enum Absent { kAbsentEnds, kAbsentSkipped, kAbsentZero };

// One key per element (the element number as <i>), over the elements the count field holds.
int PerElement(DescStore *store, void *out, int field, int count_field, Absent absent, int start,
               short count) {
  int total = 0;
  int status = GetMubeCount(store, count_field, 0, &total);
  if (status != 1) return status;
  if (start < 0) return MUBE_TOO_LONG;
  Window window = Clamp(total, start, count);
  const int width = MubeAnswerWidth(MubeFieldAnswer(field));
  char *to = static_cast<char *>(out);
  for (int64_t element = window.start; element < window.end; ++element) {
    char *slot = to + (element - window.start) * width;
    status = GetFromNewMUBE(store, slot, field, static_cast<short>(element));
    if (status == 1) continue;
    if (absent == kAbsentEnds) return status;
    if (absent == kAbsentZero) std::memset(slot, 0, static_cast<size_t>(width));
  }
  return 1;
}

// The elements [from, to) of an array field: the unfilled leading elements among them (all 0)
// are counted in *leading, the ones after them read into values in the field's width (*stored
// of them, from element from + *leading on). Only the elements asked for are listed.
int ReadArray(DescStore *store, int field, short index, int64_t from, int64_t to,
              std::vector<char> *values, int64_t *leading, int *stored) {
  std::string key;
  MubeFieldKey(field, index, &key);
  *leading = std::clamp<int64_t>(store->LeadingEmptyCells(key.c_str()) - from, 0, to - from);
  DescValueNode *list = nullptr;
  if (!store->AppendCells(key.c_str(), &list, to - from - *leading, from + *leading)) {
    return MUBE_NOT_FOUND;
  }
  const int width = MubeAnswerWidth(MubeFieldAnswer(field));
  *stored = MubeListLength(list);
  values->assign(static_cast<size_t>(*stored) * width + 1, 0);
  int status = list != nullptr ? MUBECheckReturnType(field, list, values->data(), *stored) : 1;
  FreeMUBEVals(&list);
  return status;
}

// Copies the window of an array of total elements whose elements first to first + stored - 1
// are in values; all others are 0.
void CopyWindow(const char *values, int64_t first, int stored, int width, int total, int start,
                short count, void *out) {
  Window window = Clamp(total, start, count);
  char *to = static_cast<char *>(out);
  for (int64_t element = window.start; element < window.end; ++element, to += width) {
    const int64_t held = element - first;
    if (held >= 0 && held < stored) {
      std::memcpy(to, values + held * width, static_cast<size_t>(width));
    } else {
      std::memset(to, 0, static_cast<size_t>(width));
    }
  }
}

// A whole-array reader whose element count is already known.
int WholeArray(DescStore *store, void *out, int field, short index, int total, int start,
               short count) {
  if (start < 0) return MUBE_TOO_LONG;
  if (total < 0) total = 0;
  std::vector<char> values;
  int64_t leading = 0;
  int stored = 0;
  // Only the window's elements are read: a declared size costs nothing.
  const Window window = Clamp(total, start, count);
  int status = ReadArray(store, field, index, window.start, window.end, &values, &leading, &stored);
  if (status != 1) return status;
  CopyWindow(values.data(), window.start + leading, stored, MubeAnswerWidth(MubeFieldAnswer(field)),
             total, start, count, out);
  return 1;
}

// A whole-array reader whose element count is a field of the description.
int CountedArray(DescStore *store, void *out, int field, int count_field, short count_index,
                 short index, int start, short count) {
  int total = 0;
  int status = GetMubeCount(store, count_field, count_index, &total);
  if (status != 1) return status;
  return WholeArray(store, out, field, index, total, start, count);
}

// Table<index>.format and .offset: one element per sensor, or per status entry for the
// tables of variable 4 and above.
int PerSensorOrStatus(DescStore *store, void *out, int field, short index, int start, short count) {
  char variable = 0;
  int status = GetFromNewMUBE(store, &variable, MUBE_TBL_VAR, index);
  if (status != 1) return status;
  int count_field = variable < 4 ? MUBE_N_SENSORS : MUBE_N_STATUS;
  return CountedArray(store, out, field, count_field, 0, index, start, count);
}

}  // namespace

int HandleSTATES(DescStore *store, void *out, short, int start, short count) {
  return PerElement(store, out, MUBE_STATES, MUBE_N_STATUS, kAbsentEnds, start, count);
}
int HandleD_TYPE(DescStore *store, void *out, short, int start, short count) {
  return PerElement(store, out, MUBE_D_TYPE, MUBE_N_SENSORS, kAbsentSkipped, start, count);
}
int HandleTDW_LEN(DescStore *store, void *out, short, int start, short count) {
  return PerElement(store, out, MUBE_TDW_LEN, MUBE_N_SENSORS, kAbsentSkipped, start, count);
}
int HandleSEN_STATUS(DescStore *store, void *out, short, int start, short count) {
  return PerElement(store, out, MUBE_SEN_STATUS, MUBE_N_SENSORS, kAbsentSkipped, start, count);
}
int HandleTIME_OFF(DescStore *store, void *out, short, int start, short count) {
  return PerElement(store, out, MUBE_TIME_OFF, MUBE_N_SENSORS, kAbsentSkipped, start, count);
}
int HandleSPIN_TIME_OFF(DescStore *store, void *out, short, int start, short count) {
  return PerElement(store, out, MUBE_SPIN_TIME_OFF, MUBE_N_SENSORS, kAbsentZero, start, count);
}
int HandleCAL_USE(DescStore *store, void *out, short, int start, short count) {
  return PerElement(store, out, MUBE_CAL_USE, MUBE_N_CAL_SETS, kAbsentEnds, start, count);
}
int HandleCAL_WLEN(DescStore *store, void *out, short, int start, short count) {
  return PerElement(store, out, MUBE_CAL_WLEN, MUBE_N_CAL_SETS, kAbsentEnds, start, count);
}
int HandleCAL_TARGET(DescStore *store, void *out, short, int start, short count) {
  return PerElement(store, out, MUBE_CAL_TARGET, MUBE_N_CAL_SETS, kAbsentEnds, start, count);
}
int HandleCAL_SCOPE(DescStore *store, void *out, short, int start, short count) {
  return PerElement(store, out, MUBE_CAL_SCOPE, MUBE_N_CAL_SETS, kAbsentZero, start, count);
}
int HandleCAL_D_TYPE(DescStore *store, void *out, short, int start, short count) {
  return PerElement(store, out, MUBE_CAL_D_TYPE, MUBE_N_CAL_SETS, kAbsentZero, start, count);
}

int HandleCRIT_STATUS(DescStore *store, void *out, short index, int start, short count) {
  return CountedArray(store, out, MUBE_CRIT_STATUS, MUBE_N_SENSORS, 0, index, start, count);
}
int HandleCRIT_OFF(DescStore *store, void *out, short index, int start, short count) {
  return CountedArray(store, out, MUBE_CRIT_OFF, MUBE_N_SENSORS, 0, index, start, count);
}
int HandleCRIT_ACTION(DescStore *store, void *out, short index, int start, short count) {
  return CountedArray(store, out, MUBE_CRIT_ACTION, MUBE_CRIT_ACT_SZ, index, index, start, count);
}
int HandleTBL_FMT(DescStore *store, void *out, short index, int start, short count) {
  return PerSensorOrStatus(store, out, MUBE_TBL_FMT, index, start, count);
}
int HandleTBL_OFF(DescStore *store, void *out, short index, int start, short count) {
  return PerSensorOrStatus(store, out, MUBE_TBL_OFF, index, start, count);
}
int HandleCONST_SCA(DescStore *store, void *out, short index, int start, short count) {
  return CountedArray(store, out, MUBE_CONST_SCA, MUBE_N_SENSORS, 0, index, start, count);
}
int HandleCONST(DescStore *store, void *out, short index, int start, short count) {
  return CountedArray(store, out, MUBE_CONST, MUBE_N_SENSORS, 0, index, start, count);
}

int HandleTBL_SCA(DescStore *store, void *out, short index, int start, short count) {
  int size = 0;
  int status = GetMubeCount(store, MUBE_TBL_SCA_SZ, index, &size);
  if (status != 1) return status;
  if (size == 0) return 1;
  return WholeArray(store, out, MUBE_TBL_SCA, index, size < 0 ? -size : size, start, count);
}

int HandleTBL(DescStore *store, void *out, short index, int start, short count) {
  if (start < 0) return MUBE_TOO_LONG;
  const CacheValue *cached = mube_table_cache.Find(store, MUBE_TBL, index);
  const CacheValue *cached_count = mube_table_cache.Find(store, MUBE_TBL_ELE_SZ, index);
  if (cached == nullptr || cached_count == nullptr) {
    int total = 0;
    int status = GetMubeCount(store, MUBE_TBL_ELE_SZ, index, &total);
    if (status != 1) return status;
    // A table of no cells (a size of 0 or below) has no window to copy.
    if (total <= 0) return 1;
    // A table declared more than once may hold empty cells between its values: its windows
    // are read as they are asked, never the whole table.
    std::string key;
    MubeFieldKey(MUBE_TBL, index, &key);
    if (store->EmptyCells(key.c_str()) > store->LeadingEmptyCells(key.c_str())) {
      return WholeArray(store, out, MUBE_TBL, index, total, start, count);
    }
    std::vector<char> bytes;
    int64_t leading = 0;
    int stored = 0;
    status = ReadArray(store, MUBE_TBL, index, 0, total, &bytes, &leading, &stored);
    if (status != 1) return status;
    CacheValue values;
    values.table = new CachedTable{leading, std::vector<int32_t>(static_cast<size_t>(stored))};
    if (stored > 0) {
      std::memcpy(values.table->values.data(), bytes.data(), static_cast<size_t>(stored) * 4);
    }
    CacheValue element_count;
    element_count.count = total;
    mube_table_cache.Add(store, MUBE_TBL, index, values, true);
    mube_table_cache.Add(store, MUBE_TBL_ELE_SZ, index, element_count, false);
    cached = mube_table_cache.Find(store, MUBE_TBL, index);
    cached_count = mube_table_cache.Find(store, MUBE_TBL_ELE_SZ, index);
  }
  const CachedTable &table = *cached->table;
  CopyWindow(reinterpret_cast<const char *>(table.values.data()), table.leading,
             static_cast<int>(table.values.size()), 4, static_cast<int>(cached_count->count), start,
             count, out);
  return 1;
}

int HandlePA_BXBYBZ(DescStore *store, void *out, short, int, short) {
  int16_t *components = static_cast<int16_t *>(out);
  for (int field : {MUBE_PA_BX, MUBE_PA_BY, MUBE_PA_BZ}) {
    int status = GetFromNewMUBE(store, components++, field, 0);
    if (status != 1) return status;
  }
  return 1;
}
