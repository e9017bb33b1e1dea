// List queries over a data type's items and a calibration set's sensors, the flags that have
// defaults, and a sensor's bin index.
#include <cstddef>

#include "desc/kebo/kebo_field_reads.h"
#include "desc/kebo/kebo_lists.h"

namespace {

// The number of sensors of the file.
int SensorCount(DataKey key, const char *ext, int *count) {
  // The sensor count is read as the count field with record number 0.
  return ReadKeboInt(key, ext, KDT_SENSOR, 0, 0, KW_COUNT, count);
}

// A set whose first cal_based_on_sensor value is -1 stands for every sensor of the file.
constexpr int kAllSensors = -1;

// The search stops at the terminator, so c == '\0' is never reported as one of the allowed chars.
bool IsOneOf(char c, const char *allowed) {
  for (; *allowed != '\0'; ++allowed) {
    if (c == *allowed) return true;
  }
  return false;
}

}  // namespace

int DataTypeNames(DataKey key, const char *ext, int dataType, KeboText *names, size_t slots) {
  int count = 0;
  // The count of the data type's items is read with record number -1.
  int status = ReadKeboInt(key, ext, dataType, -1, 0, KW_COUNT, &count);
  if (status != KEBO_OK) return status;
  // The loop stops at whichever is smaller, the item count or the slot count. Slots past the count
  // are left untouched.
  for (int item = 0; item < count && static_cast<size_t>(item) < slots; ++item) {
    if (names[item].size == 0) continue;  // a slot without room receives nothing
    status = ReadNewKebo(key, ext, dataType, item, 0, KW_NAME, names[item].text, names[item].size);
    if (status != KEBO_OK) return status;
  }
  return KEBO_OK;
}

int CalNSets(DataKey key, const char *ext, int cal, int *count) {
  int sets = 0;
  const int status = ReadKeboInt(key, ext, KDT_CAL, cal, 0, KW_NUM_SETS, &sets);
  if (status != KEBO_OK) return status;
  int first = 0;
  // Only a single set can stand for all sensors. If reading its first value fails, the stated
  // count is kept. For example, sets 1, first -1 and 40 sensors answer 40.
  if (sets == 1 &&
      ReadNewKebo(key, ext, KDT_CAL, cal, 0, KW_CAL_BASED_ON_SENSOR, &first, sizeof first) ==
          KEBO_OK &&
      first == kAllSensors) {
    return SensorCount(key, ext, count);
  }
  *count = sets;
  return KEBO_OK;
}

int CalSenSets(DataKey key, const char *ext, int cal, int *sensors, size_t capacity) {
  int first = 0;
  // Only one int is read here, which is enough to test the first value for -1.
  int status = ReadNewKebo(key, ext, KDT_CAL, cal, 0, KW_CAL_BASED_ON_SENSOR, &first, sizeof first);
  if (status != KEBO_OK) return status;
  if (first != kAllSensors) {
    // For an explicit list, the whole list is read again into the caller's array, cut to capacity
    // ints.
    return ReadNewKebo(key, ext, KDT_CAL, cal, 0, KW_CAL_BASED_ON_SENSOR, sensors,
                       capacity * sizeof(int));
  }
  int count = 0;
  status = SensorCount(key, ext, &count);
  if (status != KEBO_OK) return status;
  // The all-sensors set is filled with 0 to count - 1. For example, 3 sensors with capacity 2 give
  // {0, 1}.
  for (int sensor = 0; sensor < count && static_cast<size_t>(sensor) < capacity; ++sensor) {
    sensors[sensor] = sensor;
  }
  return KEBO_OK;
}

int CalSrcFlag(DataKey key, const char *ext, int cal, char *flag) {
  char source = 0;
  // A failed read, a zero char or a letter outside VvSsAa all give 'V'. The function answers
  // KEBO_OK in every case.
  const bool valid = ReadKeboChar(key, ext, KDT_CAL, cal, 0, KW_SOURCE, &source) == KEBO_OK &&
                     source != '\0' && IsOneOf(source, "VvSsAa");
  *flag = valid ? source : 'V';
  return KEBO_OK;
}

int MomentsDefined(DataKey key, const char *ext, int *defined) {
  float mass = 0.0f;
  *defined = ReadKeboFloat(key, ext, KDT_MOMENTS, 0, 0, KW_MOMENT_MASS, &mass) == KEBO_OK ? 1 : 0;
  return KEBO_OK;
}

int FlowIntoDefined(DataKey key, const char *ext, char *flag) {
  char flow = 0;
  // Flow_into is read with data type, number and sub-number all 0. Any failure or a letter such as
  // 'x' gives 'Y'.
  const bool valid = ReadKeboChar(key, ext, 0, 0, 0, KW_FLOW_INTO, &flow) == KEBO_OK &&
                     flow != '\0' && IsOneOf(flow, "YNyn");
  *flag = valid ? flow : 'Y';
  return KEBO_OK;
}

int BinIndex(DataKey key, const char *ext, int sensor, int *index) {
  int sets = 0;
  // The number of bin sets is read from bin record 0.
  int status = ReadKeboInt(key, ext, KDT_BIN, 0, 0, KW_NUM_SETS, &sets);
  if (status != KEBO_OK) return status;
  // With no bin sets, the index is 0 and the sensor is not read at all.
  if (sets == 0) {
    *index = 0;
    return KEBO_OK;
  }
  int scan = 0;
  status = ReadKeboInt(key, ext, KDT_SENSOR, sensor, 0, KW_SCAN_BLOCK_INFO, &scan);
  if (status != KEBO_OK) return status;
  // The index is the unit count of the sensor's scan. For example, scan_block_info 2 with
  // Scan2.num_units 16 gives 16.
  return ScanNUnits(key, ext, scan, index);
}
