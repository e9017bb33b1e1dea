// The units of a scan, asked for by scan number (scan form) or by the sensor whose sweep it
// is (sweep form): counts, unit numbers, variable unit numbers, formats and QVT sensors.
#include <cstddef>

#include "desc/kebo/kebo_field_reads.h"
#include "desc/kebo/kebo_lists.h"

namespace {

// Whether an absent unit field ends the answer or is given its default.
enum AbsentUnit { ABSENT_ENDS, ABSENT_DEFAULTS };

// The scan of a sensor's sweep.
int ScanOfSensor(DataKey key, const char *ext, int sensor, int *scan) {
  // A sensor's scan_block_info field holds the number of its scan; the sub-number plays no part
  // here, hence 0.
  return ReadKeboInt(key, ext, KDT_SENSOR, sensor, 0, KW_SCAN_BLOCK_INFO, scan);
}

// Field `what` of every unit of the scan into values (at most capacity of them).
template <typename T>
int ReadUnitFields(DataKey key, const char *ext, int scan, int what, AbsentUnit absent, T *values,
                   size_t capacity) {
  // Any failure to read the count is reported as KEBO_ERR_NUMBER_OF_UNITS, whatever status the
  // count read gave.
  int units = 0;
  if (ScanNUnits(key, ext, scan, &units) != KEBO_OK) return KEBO_ERR_NUMBER_OF_UNITS;
  // Reads stop at the smaller of the unit count and capacity: 5 units into a capacity of 3 fill
  // entries 0 to 2, and a capacity of 0 writes nothing yet answers KEBO_OK.
  for (int unit = 0; unit < units && static_cast<size_t>(unit) < capacity; ++unit) {
    T value{};
    // Each unit is read as a sweep field, with the scan as record number and the unit as
    // sub-number, into a buffer of exactly one T.
    const int status = ReadNewKebo(key, ext, KDT_SWEEP, scan, unit, what, &value, sizeof value);
    if (status != KEBO_OK) {
      // Entries already written stay in values when a later unit ends the answer.
      if (absent == ABSENT_ENDS) return status;
      // ABSENT_DEFAULTS turns a failed read into a zero entry and goes on with the next unit.
      value = T{};
    }
    values[unit] = value;
  }
  return KEBO_OK;
}

// The scan form of a sweep question: the sensor's scan, then the scan question.
template <typename... Params, typename... Args>
int ForSweep(int (*scanForm)(DataKey, const char *, int, Params...), DataKey key, const char *ext,
             int sensor, Args... args) {
  // The sensor lookup runs first; its failure is returned unchanged, and the scan question is
  // never asked.
  int scan = 0;
  const int status = ScanOfSensor(key, ext, sensor, &scan);
  if (status != KEBO_OK) return status;
  return scanForm(key, ext, scan, args...);
}

int UnitQVTSensor(DataKey key, const char *ext, int scan, int unit, int what, int *sensor) {
  // Reads one unit's QVT sensor straight from that unit rather than as a list.
  return ReadKeboInt(key, ext, KDT_SWEEP, scan, unit, what, sensor);
}

}  // namespace

int ScanNUnits(DataKey key, const char *ext, int scan, int *count) {
  // The count sits in the scan record itself, so the sub-number is 0.
  return ReadKeboInt(key, ext, KDT_SWEEP, scan, 0, KW_NUM_UNITS, count);
}

int ScanUnitNums(DataKey key, const char *ext, int scan, int *units, size_t capacity) {
  // Unit numbers and formats end on the first absent unit; the variable lists default absent units
  // to zero.
  return ReadUnitFields(key, ext, scan, KW_UNITS_INDEX, ABSENT_ENDS, units, capacity);
}

int ScanVarUnitNums(DataKey key, const char *ext, int scan, int *units, size_t capacity) {
  return ReadUnitFields(key, ext, scan, KW_VAR_UNITS, ABSENT_DEFAULTS, units, capacity);
}

int ScanVarUnitUbNums(DataKey key, const char *ext, int scan, int *units, size_t capacity) {
  return ReadUnitFields(key, ext, scan, KW_VAR_UNITS_UB, ABSENT_DEFAULTS, units, capacity);
}

int ScanUnitFmts(DataKey key, const char *ext, int scan, char *formats, size_t capacity) {
  // The format list is read from each unit's spacing field, one char per unit.
  return ReadUnitFields(key, ext, scan, KW_SPACING, ABSENT_ENDS, formats, capacity);
}

int ScanVarUnitFmts(DataKey key, const char *ext, int scan, char *formats, size_t capacity) {
  // bin_location supplies the variable formats, one char per unit.
  return ReadUnitFields(key, ext, scan, KW_BIN_LOCATION, ABSENT_DEFAULTS, formats, capacity);
}

int ScanQVTSensor(DataKey key, const char *ext, int scan, int unit, int *sensor) {
  return UnitQVTSensor(key, ext, scan, unit, KW_SCAN_QVT_SENSOR, sensor);
}

int ScanVQVTSensor(DataKey key, const char *ext, int scan, int unit, int *sensor) {
  return UnitQVTSensor(key, ext, scan, unit, KW_V_SCAN_QVT_SENSOR, sensor);
}

int ScanVUBQVTSensor(DataKey key, const char *ext, int scan, int unit, int *sensor) {
  return UnitQVTSensor(key, ext, scan, unit, KW_V_SCAN_UB_QVT_SENSOR, sensor);
}

int SweepNUnits(DataKey key, const char *ext, int sensor, int *count) {
  // Each sweep form turns the sensor into its scan, then asks the scan form with the remaining
  // arguments unchanged.
  return ForSweep(ScanNUnits, key, ext, sensor, count);
}

int SweepUnitNums(DataKey key, const char *ext, int sensor, int *units, size_t capacity) {
  return ForSweep(ScanUnitNums, key, ext, sensor, units, capacity);
}

int SweepVarUnitNums(DataKey key, const char *ext, int sensor, int *units, size_t capacity) {
  return ForSweep(ScanVarUnitNums, key, ext, sensor, units, capacity);
}

int SweepVarUnitUbNums(DataKey key, const char *ext, int sensor, int *units, size_t capacity) {
  return ForSweep(ScanVarUnitUbNums, key, ext, sensor, units, capacity);
}

int SweepUnitFmts(DataKey key, const char *ext, int sensor, char *formats, size_t capacity) {
  return ForSweep(ScanUnitFmts, key, ext, sensor, formats, capacity);
}

int SweepVarUnitFmts(DataKey key, const char *ext, int sensor, char *formats, size_t capacity) {
  return ForSweep(ScanVarUnitFmts, key, ext, sensor, formats, capacity);
}

int SweepQVTSensor(DataKey key, const char *ext, int sensor, int unit, int *qvtSensor) {
  return ForSweep(ScanQVTSensor, key, ext, sensor, unit, qvtSensor);
}

int SweepVQVTSensor(DataKey key, const char *ext, int sensor, int unit, int *qvtSensor) {
  return ForSweep(ScanVQVTSensor, key, ext, sensor, unit, qvtSensor);
}

int SweepVUBQVTSensor(DataKey key, const char *ext, int sensor, int unit, int *qvtSensor) {
  return ForSweep(ScanVUBQVTSensor, key, ext, sensor, unit, qvtSensor);
}
