// The row records of a conversion: made per item on the main source's record, MODE DATA rows on
// the mode companion's; the check whether one SCAN row serves every selected sensor.
#include <algorithm>
#include <vector>

#include "desc/mube/mube.h"
#include "engine/engine_error.h"
#include "engine/job.h"
#include "engine/kebo_answers.h"
#include "engine/row_texts.h"
#include "engine/rows.h"
#include "engine/tab_data.h"
#include "engine/time_range.h"
#include "zolk_reader/zolk.h"

namespace {

// Hands a status other than success to processErrorCode.
void Check(ZOLKtoPDSdata *job, int status) {
  // Success here is 1: CheckMubeNumber answers 1, and the KEBO readers' KEBO_OK is compared the
  // same way. Any other value, negative or positive, goes to processErrorCode with the status
  // unchanged.
  if (status != 1) job->processErrorCode(status, 1);
}

// The sum of the calibration sets' scopes of a source.
int ScopeSum(const EX_INFO *ex) {
  int sum = 0;
  // The guard on cal_scope is tested on every pass, so a source without a scope list sums to 0.
  // With three sets of scope 1 each, the sum is 3, which equals n_cal_sets.
  for (int i = 0; i < ex->n_cal_sets && ex->cal_scope; ++i) sum += ex->cal_scope[i];
  return sum;
}

// The CALIBRATION rows of an item: one per KEBO calibration set whose SOURCE flag is "V", or
// one per MUBE calibration set when KEBO lists none.
void AddCalibrationRows(ZOLKtoPDSdata *job, const Z2P_time &end, Dsrc_Data *item, int last,
                        ZOX_DATA *zox, int mubeSets) {
  const ZolkSource *source = job->getZolkData();
  const int keboSets = Z2P_kebo_record_number(job, KDT_CAL, KEBO_ANY_RECORD, KW_COUNT);
  // When KEBO counts no calibration sets (0 or less), the loop runs over the MUBE set count and
  // checks no flag. With 4 KEBO sets flagged V, x, V, x, only sets 0 and 2 get rows.
  for (int set = 0; set < (keboSets > 0 ? keboSets : mubeSets); ++set) {
    if (keboSets > 0) {
      char flag = '\0';
      Check(job, ReadKebo(source->key, source->extension.c_str(), KDT_CAL, set, KEBO_ANY_RECORD,
                          KW_SOURCE, &flag, sizeof flag));
      if (flag != 'V') continue;
    }
    // Calibration rows carry the set index as their number and a quality column of 0, and they
    // share the item's zox structure.
    Z2P_alloc_zolk_data_item(job, end.year, end.day, end.seconds, end.nanoseconds, item,
                             ROW_CALIBRATION, set, 0, last, zox);
  }
}

// The rows of one item on the main source (current).
void AddItemRows(ZOLKtoPDSdata *job, const Z2P_time &end, Dsrc_Data *item, int last,
                 int qualityColumn, const EX_INFO *main) {
  // One zox structure is made per item, and every row of that item keeps the pointer in its zox
  // field.
  ZOX_DATA *zox = nullptr;
  Check(job, create_zox_data_structure(&zox));
  const Att_Data *att = item->getAttData();
  const int sensor = att->getKeboSensor();
  auto add = [&](int kind, int number, int quality) {
    Z2P_alloc_zolk_data_item(job, end.year, end.day, end.seconds, end.nanoseconds, item, kind,
                             number, quality, last, zox);
  };
  // Rows of an item are appended in this order: SENSOR, then START_AZ, STOP_AZ and PITCH_ANGLE for
  // the ancillary bits set, then CALIBRATION and finally SCAN.
  add(ROW_SENSOR, sensor, qualityColumn);
  const struct {
    int bit, kind;
  } extras[] = {{ANCILLARY_START_AZ, ROW_START_AZ},
                {ANCILLARY_STOP_AZ, ROW_STOP_AZ},
                {ANCILLARY_PITCH_ANGLE, ROW_PITCH_ANGLE}};
  for (const auto &extra : extras)
    if (att->getAncillary() & extra.bit) add(extra.kind, 0, 0);
  if (att->getAncillary() & ANCILLARY_CALIBRATION) {
    // When the scopes add up to the set count and the item is not the last, the method returns
    // here. Such an item therefore gets neither calibration rows nor the SCAN check below.
    if (ScopeSum(main) == main->n_cal_sets && !last) return;
    AddCalibrationRows(job, end, item, last, zox, main->n_cal_sets);
  }
  if (att->getScanUnit() == -1) return;
  // A non-last item skips its SCAN row when one scan serves every selected sensor. The last item
  // gets a SCAN row whenever its scan unit is not -1.
  if (!last && Z2P_same_scan(job, item, sensor) == 1) return;
  add(ROW_SCAN, sensor, 0);
}

// Where a MUBE number of a row kind must lie: below the count of its list, or the KEBO status
// that names the mismatch.
int CheckMubeNumber(const EX_INFO *ex, int kind, int number) {
  // With n_cal_sets 3, set numbers 0 to 2 pass, while 3 or -1 answer KEBO_BAD_MUBE_CAL_SET. Kinds
  // other than CALIBRATION and MODE DATA are checked against n_sensors.
  if (kind == ROW_CALIBRATION)
    return number >= 0 && number < ex->n_cal_sets ? 1 : KEBO_BAD_MUBE_CAL_SET;
  if (kind == ROW_MODE_DATA) return number >= 0 && number < ex->n_status ? 1 : KEBO_BAD_MUBE_MODE;
  return number >= 0 && number < ex->n_sensors ? 1 : KEBO_BAD_MUBE_SENSOR;
}

}  // namespace

// Answers whatever Z2P_kebo_number stored, or the initial 0 when it stored nothing. The status
// goes through Check first.
int Z2P_kebo_record_number(ZOLKtoPDSdata *job, int dataType, int number, int what) {
  const ZolkSource *source = job->getZolkData();
  int value = 0;
  Check(job, Z2P_kebo_number(source->key, source->extension.c_str(), dataType, number,
                             KEBO_ANY_RECORD, what, &value));
  return value;
}

int Z2P_kebo_data_type_mask(ZOLKtoPDSdata *job) {
  return Z2P_kebo_record_number(job, KEBO_ANY_RECORD, KEBO_ANY_RECORD, KW_DATA_TYPE_MASK);
}

bool Z2P_quality_column(const EX_INFO *main) {
  return main && tab_data_rows(main) > 0 && main->tab_data_list[0].quality_column;
}

void Z2P_allocate_data_zolk(ZOLKtoPDSdata *job, int16_t endYear, int16_t endDay, int32_t endSeconds,
                            int32_t endNanoseconds) {
  const Z2P_time end = Z2P_make_time(endYear, endDay, endSeconds, endNanoseconds, true);
  const ZolkSource *source = job->getZolkData();
  const EX_INFO *main = Z2P_main_source(job);
  if (!main) job->processErrorCode(LOCATE_EX_NOT_FOUND, 1);
  // Bit 0 of the KEBO data type mask decides the quality column of every SENSOR row.
  const int qualityColumn = Z2P_kebo_data_type_mask(job) & 1;
  DataItemList &items = job->getDataList();
  for (size_t r = 0; r < items.size(); ++r) {
    // Makes the main source current again before each item, since Z2P_alloc_zolk_data_item appends
    // to ginfo.cur_ex.
    Z2P_main_source(job);
    AddItemRows(job, end, items[r].get(), r + 1 == items.size(), qualityColumn, main);
  }
  // Equal version and mode version mean there are no MODE DATA rows.
  if (main->version == main->mode_version) return;

  char modes = 0;
  Check(job, read_zox(source->key, source->extension.c_str(), main->version, &modes, MUBE_N_STATUS,
                      0, 0, -1));
  ZOX_DATA *lastRecord =
      tab_data_rows(main) > 0 ? main->tab_data_list[tab_data_rows(main) - 1].zox : nullptr;
  if (!Z2P_mode_companion(job)) job->processErrorCode(Z2P_NO_MODE_COMPANION, 1);
  // The mode count, read into a char, is taken as uint8_t, so counts from 128 to 255 still loop
  // instead of reading as negative.
  for (int mode = 0; mode < static_cast<uint8_t>(modes); ++mode)
    Z2P_alloc_zolk_data_item(job, end.year, end.day, end.seconds, end.nanoseconds,
                             items.front().get(), ROW_MODE_DATA, mode, 0, 1, lastRecord);
  // Leaves the main source current for the callers.
  Z2P_main_source(job);
}

void Z2P_alloc_zolk_data_item(ZOLKtoPDSdata *job, int16_t endYear, int16_t endDay,
                              int32_t endSeconds, int32_t endNanoseconds, Dsrc_Data *item, int kind,
                              int number, int qualityColumn, int lastItem, ZOX_DATA *zox) {
  EX_INFO *ex = ginfo.cur_ex;
  // The item's MUBE sensor is looked up and checked against n_sensors for every row kind,
  // including CALIBRATION and MODE DATA.
  const int mubeSensor =
      Z2P_kebo_record_number(job, KDT_SENSOR, item->getAttData()->getKeboSensor(), KW_MUBE_NUM);
  Check(job, CheckMubeNumber(ex, ROW_SENSOR, mubeSensor));
  int mubeNumber = mubeSensor;
  if (kind == ROW_CALIBRATION || kind == ROW_MODE_DATA) {
    mubeNumber = Z2P_kebo_record_number(job, kind, number, KW_MUBE_NUM);
    Check(job, CheckMubeNumber(ex, kind, mubeNumber));
  }
  const bool first = tab_data_rows(ex) == 0;
  tab_data *row = tab_data_append(ex);
  // An append failure on the first row reports Z2P_NO_ROW_MEMORY, and on later rows
  // Z2P_NO_ROW_EXPANSION.
  if (!row) job->processErrorCode(first ? Z2P_NO_ROW_MEMORY : Z2P_NO_ROW_EXPANSION, 1);
  row->dsrc = item;
  row->end_year = endYear;
  row->end_day = endDay;
  row->end_sec = endSeconds;
  row->end_nsec = endNanoseconds;
  // The kind is stored negated. Readers such as Z2P_ZOLK_data_parameters_for_PDS_format take its
  // absolute value to get the kind back.
  row->data_type = static_cast<int8_t>(-kind);
  row->number = static_cast<int16_t>(number);
  row->mube_sensor = static_cast<int16_t>(mubeSensor);
  row->mube_number = static_cast<int16_t>(mubeNumber);
  row->zox = zox;
  row->quality_column = static_cast<uint8_t>(qualityColumn);
  row->last_item = static_cast<uint8_t>(lastItem);
}

int Z2P_same_scan(ZOLKtoPDSdata *job, Dsrc_Data *item, int sensor) {
  const ZolkSource *source = job->getZolkData();
  const char *extension = source->extension.c_str();
  const EX_INFO *ex = ginfo.cur_ex;
  if (ex->n_sensors <= 0) job->processErrorCode(Z2P_NO_SCAN_MEMORY, 1);
  // Only sensors below both n_sensors and sensor_sel_len are considered, and a null selection list
  // counts as no sensor selected.
  const int selectable = ex->sensor_sel ? std::min<int>(ex->n_sensors, ex->sensor_sel_len) : 0;
  int first = -1;
  for (int s = 0; s < selectable && first < 0; ++s)
    if (ex->sensor_sel[s]) first = s;
  // Answers 0 when no sensor is selected.
  if (first < 0) return 0;

  int32_t unit = 0;
  Z2P_get_data_type_unit(job, &unit, ROW_SCAN, sensor, item);
  Z2P_table_applications apps;
  Check(job, Z2P_read_table_applications(source->key, extension, KDT_SWEEP, sensor, unit, &apps));
  std::vector<int32_t> offsets(static_cast<size_t>(ex->n_sensors));
  // For each sweep table applied to the scan's unit, each selected sensor's table offset must
  // equal that of the first selected sensor. Offsets 10 and 10 on every table answer 1, while 10
  // and 12 on any table answer 0.
  for (int t = 0; t < apps.count; ++t) {
    const int status = read_zox(source->key, extension, ex->version, offsets.data(), MUBE_TBL_OFF,
                                apps.tables[t], 0, ex->n_sensors);
    // A negative read status ends the check through processErrorCode. Non-negative statuses are
    // accepted.
    if (status < 0) job->processErrorCode(status, 1);
    for (int s = first + 1; s < selectable; ++s)
      if (ex->sensor_sel[s] && offsets[s] != offsets[first]) return 0;
  }
  return 1;
}
