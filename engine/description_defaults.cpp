// Defaults of a job's records from the source's descriptions: the label values from the
// catalogue, the MUBE and the KEBO description, and a new item's attributes from the KEBO
// description; the KEBO unit lists and sensor numbers the item attributes rest on.
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue/db/db.h"
#include "desc/kebo/kebo_lists.h"
#include "desc/kebo/kebo_read.h"
#include "desc/mube/mube.h"
#include "engine/data_item.h"
#include "engine/pds_data.h"
#include "zolk_reader/zolk.h"

namespace {

const char kNoExtension[] = "";
// Record number and sub-number of KEBO fields that are not per record.
const int kAnyRecord = -1;

// Extra rows a source offers, by the bits of its KEBO data type mask.
struct MaskBit {
  int maskBit;
  uint8_t ancillary;
};
const MaskBit kMaskBits[] = {
    {0x40, ANCILLARY_START_AZ},
    {0x80, ANCILLARY_STOP_AZ},
    {0x20, ANCILLARY_PITCH_ANGLE},
    {0x04, ANCILLARY_CALIBRATION},
};

int ReadKeboNumber(DataKey key, int dataType, int number, int what, int *value) {
  return ReadKebo(key, kNoExtension, dataType, number, kAnyRecord, what, value, sizeof *value);
}

// A unit list of the KEBO reader (malloc'ed) as a vector; frees it.
std::vector<int> TakeUnits(int *units, int count) {
  std::vector<int> list(units, units + (units ? count : 0));
  std::free(units);
  return list;
}

}  // namespace

int Att_Data::DetermineKeboSensor(DataKey key, int group, int component, int *sensor) {
  *sensor = -1;
  int count = 0;
  int status = ReadKeboNumber(key, KDT_GROUP, group, KW_GROUP_NUM_SENSORS, &count);
  if (status != 1) return status;
  if (component < 0 || component >= count) return ATT_BAD_SENSOR_ROW;
  std::vector<int> sensors(static_cast<size_t>(count));
  status = ReadKebo(key, kNoExtension, KDT_SENSOR, group, kAnyRecord, KW_DT_KEBO_NUMS,
                    sensors.data(), sensors.size() * sizeof(int));
  if (status != 1) return status;
  *sensor = sensors[static_cast<size_t>(component)];
  return 1;
}

int Att_Data::SetupDunits(std::vector<int> *units, DataKey key, int *dataType, int *record) const {
  *dataType = KDT_SENSOR;
  *record = keboSensor_;
  int status = 0, count = 0;
  int *list = max_data_units(key, kNoExtension, KDT_SENSOR, keboSensor_, &status, &count);
  if (status != 1) return status;
  *units = TakeUnits(list, count);
  return 1;
}

int Att_Data::SetupSunits(std::vector<int> *units, DataKey key) const {
  int last = -1, count = 0;
  int *list = nullptr;
  const int status = max_swp_units(key, kNoExtension, keboSensor_, &last, &list, &count);
  if (status != 1) return status;
  *units = TakeUnits(list, count);
  return 1;
}

int Att_Data::SetupUnitValues(DataKey key) {
  std::vector<int> units;
  int dataType = 0, record = 0, unit = 0;
  int status = SetupDunits(&units, key, &dataType, &record);
  if (status == 1) status = UnitAtRow(units, dataUnit_, &unit);
  if (status != 1) return status;
  dataVal2_ = unit;
  if (scanUnit_ == -1) return 1;
  status = SetupSunits(&units, key);
  if (status == 1) status = UnitAtRow(units, scanUnit_, &unit);
  if (status != 1) return status;
  scanVal2_ = unit;
  return 1;
}

int Att_Data::InferFromKebo(DataKey key) {
  group_ = 1;
  component_ = 1;
  int sensor = -1;
  int status = DetermineKeboSensor(key, 0, 0, &sensor);
  keboSensor_ = static_cast<int16_t>(sensor);
  if (status != 1) return status;

  std::vector<int> units;
  int dataType = 0, record = 0;
  status = SetupDunits(&units, key, &dataType, &record);
  if (status != 1) return status;
  dataUnit_ = static_cast<int16_t>(units.size());
  if (!units.empty()) dataVal2_ = units.back();

  int averaging = 0;
  status = ReadKeboNumber(key, KDT_AVG, kAnyRecord, KW_INSTRUMENT_DEP, &averaging);
  if (status != 1) return status;
  if (averaging & 1) {
    status = SetupSunits(&units, key);
    if (status != 1) return status;
    scanUnit_ = static_cast<int16_t>(units.size());
    scanVal2_ = units.empty() ? -1 : units.back();
  } else {
    scanUnit_ = -1;
    scanVal2_ = -1;
  }

  int mask = 0;
  status = ReadKeboNumber(key, kAnyRecord, kAnyRecord, KW_DATA_TYPE_MASK, &mask);
  if (status != 1) return status;
  uint8_t offered = 0;
  for (const MaskBit &bit : kMaskBits)
    if (mask & bit.maskBit) offered |= bit.ancillary;
  ancillary_ = mask_ = offered;

  lowCut_ = -3.0e38f;
  upCut_ = 3.0e38f;
  return 1;
}

int PDS_Data::InferValues(DataKey key) {
  DataSourceDependent();
  short year = 0, day = 0;
  int msec = 0;
  int status = get_first_mube_times(key, &year, &day, &msec);
  if (status != 1) return status;

  // One second from the begin of the first description.
  const int32_t beginSeconds = msec / 1000;
  const int32_t beginNanoseconds = msec % 1000 * 1000000;
  int16_t endYear = year, endDay = day;
  int32_t endSeconds = beginSeconds + 1;
  adjust_time(&endYear, &endDay, &endSeconds, 1);
  // Only the first contact is wanted; asking for one keeps the answer within the buffer.
  const char *contact[1] = {nullptr};
  status = ReadMUBE(key, year, day, beginSeconds, beginNanoseconds, endYear, endDay, endSeconds,
                    beginNanoseconds, contact, MUBE_CONTACT, 0, 0, 1);
  if (status < 0) return status;
  std::string name = contact[0] ? contact[0] : "";
  name.erase(name.find_last_not_of(' ') + 1);
  setProdFullName(name.empty() ? "N/A" : name.c_str());

  char experiment[DB_NAME_SIZE] = "";
  status = ReadKebo(key, kNoExtension, kAnyRecord, kAnyRecord, kAnyRecord, KW_EXPERIMENT,
                    experiment, sizeof experiment);
  if (status == 1) setProdId((std::string(experiment) + " TEAM").c_str());
  return status;
}
