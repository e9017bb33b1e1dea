// Helpers the engine reads unit set-ups with: the table applications of a unit and the unit
// lists of a record or a sweep.
#include <climits>
#include <cstdlib>
#include <vector>

#include "desc/kebo/kebo_lists.h"
#include "desc/kebo/kebo_read.h"

namespace {

// The unit list of (dataType, number): *count and an allocated array of them.
int ReadUnitList(DataKey key, const char *ext, int dataType, int number, int *count, int **units) {
  // The count is read first, because it sizes the array the list is read into.
  int status = ReadKebo(key, ext, dataType, number, 0, KW_NUM_UNITS, count, sizeof *count);
  if (status != KEBO_OK) return status;
  if (*count < 0) return KEBO_ERR_NUMBER_OF_UNITS;
  // At least one element is allocated, so a count of 0 still yields a valid array to hand back.
  const size_t elements = *count > 0 ? static_cast<size_t>(*count) : 1;
  int *array = static_cast<int *>(std::calloc(elements, sizeof(int)));
  if (array == nullptr) return 0;
  // The byte size given is count times sizeof(int), so an empty list asks for 0 bytes.
  status = ReadKebo(key, ext, dataType, number, 0, KW_UNIT_NUMBERS, array,
                    static_cast<size_t>(*count) * sizeof(int));
  if (status != KEBO_OK) {
    std::free(array);
    return status;
  }
  *units = array;
  return KEBO_OK;
}

}  // namespace

int get_tbl_app_oper(DataKey key, const char *ext, int dataType, int number, int subNumber,
                     char *numTables, char *flags, int *opers, size_t capacity) {
  int tables = 0;
  int status =
      ReadKebo(key, ext, dataType, number, subNumber, KW_NUM_TABLES, &tables, sizeof tables);
  if (status != KEBO_OK) return status;
  // The count must fit both the char *numTables and the caller's capacity; with an 8-bit char, 200
  // tables is above SCHAR_MAX and is refused.
  if (tables < 0 || tables > SCHAR_MAX || static_cast<size_t>(tables) > capacity) {
    return KEBO_ERR_NUM_TBL_APPS;
  }
  *numTables = static_cast<char>(tables);
  if (tables == 0) return KEBO_OK;

  // One work buffer serves both reads; flags keep only the low byte, so a stored 0x1ff becomes
  // 0xff.
  std::vector<int> work(static_cast<size_t>(tables), 0);
  const size_t bytes = work.size() * sizeof(int);
  status = ReadKebo(key, ext, dataType, number, subNumber, KW_TBL_APP_FLAGS, work.data(), bytes);
  if (status != KEBO_OK) return status;
  for (int i = 0; i < tables; ++i) flags[i] = static_cast<char>(work[i] & 0xff);
  status = ReadKebo(key, ext, dataType, number, subNumber, KW_TBL_APP_OPERS, work.data(), bytes);
  if (status != KEBO_OK) return status;
  for (int i = 0; i < tables; ++i) opers[i] = work[i];
  return KEBO_OK;
}

int *max_data_units(DataKey key, const char *ext, int dataType, int number, int *status,
                    int *count) {
  int *units = nullptr;
  *status = ReadUnitList(key, ext, dataType, number, count, &units);
  return *status == KEBO_OK ? units : nullptr;
}

int max_swp_units(DataKey key, const char *ext, int sensor, int *max, int **units, int *count) {
  int *array = nullptr;
  const int status = ReadUnitList(key, ext, KDT_SWEEP, sensor, count, &array);
  if (status != KEBO_OK) return status;
  *max = *count > 0 ? array[*count - 1] : -1;
  *units = array;
  return KEBO_OK;
}
