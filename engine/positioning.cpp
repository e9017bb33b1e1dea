// Positioning the source, the rows' unit conversions and their value buffers.
#include "engine/positioning.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "engine/kebo_answers.h"
#include "engine/engine_error.h"
#include "engine/job.h"
#include "engine/row_texts.h"
#include "engine/tab_data.h"
#include "zolk_reader/zolk.h"

namespace {

// Seconds a real-time request (begin seconds below 0) sleeps when its source is not positioned,
// instead of ending the conversion.
const unsigned kRealTimeRetrySeconds = 4;

// Sets up conv with the table applications of unit for the KEBO record (kind, record).
void SetUpConversion(ZOLKtoPDSdata *job, DataKey key, const char *extension, int kind, int record,
                     int32_t unit, conv_unit_info *conv) {
  Z2P_table_applications apps;
  int status = Z2P_read_table_applications(key, extension, kind, record, unit, &apps);
  // The units structure is set up only when the table applications were read; otherwise the read's
  // status stands.
  if (status == 1)
    status = Z2P_set_units_structure(conv, static_cast<uint8_t>(apps.count), apps.tables,
                                     apps.operators);
  // Whichever step failed first ends the conversion with its status.
  if (status != 1) job->processErrorCode(status, 1);
}

// True when the row's data conversion (under its own data type) or its quality conversion (as
// KDT_DATA_QUAL) takes azimuths, as conversion_reads_azimuths judges from the operators.
bool ReadsAzimuths(const tab_data &row) {
  return conversion_reads_azimuths(row.data_type, row.data_conv.count, row.data_conv.operators) ||
         conversion_reads_azimuths(KDT_DATA_QUAL, row.qual_conv.count, row.qual_conv.operators);
}

// Leaves the azimuths out of the reads of every record of the main source that no row converts
// them from. The MODE DATA rows convert with whichever main record was read last: when one of
// them reads azimuths, every record keeps them.
void MarkAzimuthReads(const EX_INFO *main, const EX_INFO *companion) {
  // One companion row that reads azimuths is enough to make every main record keep them.
  bool everyRecord = false;
  for (int32_t i = 0; companion && i < tab_data_rows(companion); ++i)
    everyRecord = everyRecord || ReadsAzimuths(companion->tab_data_list[i]);
  const int32_t rows = tab_data_rows(main);
  // The first pass sets the default on every record and the second turns azimuths back on for
  // reading rows; in one pass, a later non-reading row sharing a zox record could clear what an
  // earlier reading row set.
  for (int32_t i = 0; i < rows; ++i) main->tab_data_list[i].zox->no_angles = !everyRecord;
  for (int32_t i = 0; i < rows; ++i) {
    const tab_data &row = main->tab_data_list[i];
    if (ReadsAzimuths(row)) row.zox->no_angles = 0;
  }
}

}  // namespace

void Z2P_clear_pitch_count(const EX_INFO *ex) {
  // The count is zeroed only when the pitch source was located, since the write goes through
  // ginfo.cur_ex.
  if (ex->pitch_wanted && ex->pitch_info) {
    const COMPANION_SOURCE &pitch = ex->pitch_info->src;
    if (ir_locate_ex(pitch.data_key, pitch.exten, pitch.version, 0) == ZOLK_SUCCESS)
      ginfo.cur_ex->tab_data_count = 0;
  }
  // Locating ex again, whatever happened above, leaves ex current; its status is not checked.
  ir_locate_ex(ex->data_key, ex->exten, ex->version, 0);
}

bool Z2P_value_room(tab_data *row, int count) {
  // A request of 0 or less still gets one value.
  count = std::max(count, 1);
  // A buffer already large enough is kept with its values.
  if (row->last_values && row->value_capacity >= count) return true;
  // last_values is the buffer's base; on failure realloc leaves the old buffer as it was.
  void *grown = std::realloc(row->last_values, static_cast<size_t>(count) * sizeof(float));
  if (!grown) return false;
  row->last_values = row->values = static_cast<float *>(grown);
  // Only the added slots get the fill value: growing from 4 to 10 fills indices 4 to 9.
  std::fill(row->values + row->value_capacity, row->values + count, ZOLK_FILL_VALUE);
  row->value_capacity = count;
  return true;
}

void Z2P_last_sweep_values(ZOLKtoPDSdata *job, int count) {
  EX_INFO *ex = ginfo.cur_ex;
  const int32_t rows = tab_data_rows(ex);
  for (int32_t i = 0; i < rows; ++i) {
    tab_data *row = &ex->tab_data_list[i];
    // Rows that already have a buffer are skipped even when it holds fewer than count values.
    if (!row->last_values && !Z2P_value_room(row, count))
      job->processErrorCode(Z2P_NO_VALUE_MEMORY, 1);
  }
}

void Z2P_set_units_info(ZOLKtoPDSdata *job, DataKey key, const char *extension, int16_t version,
                        int16_t back) {
  const int status = ir_locate_ex(key, extension, version, 0);
  if (status != ZOLK_SUCCESS) job->processErrorCode(status, 1);
  EX_INFO *ex = ginfo.cur_ex;
  const int32_t rows = tab_data_rows(ex);
  for (int32_t i = 0; i < rows; ++i) {
    tab_data *row = &ex->tab_data_list[i];
    // A positive data_type marks a row already set up; negative ones are made positive below, so
    // later calls skip them.
    if (row->data_type > 0) continue;
    row->data_type = static_cast<int8_t>(-row->data_type);
    const int kind = row->data_type;
    const int sensor = row->dsrc->getAttData()->getKeboSensor();
    // A CALIBRATION row numbered 3 reads KEBO record 3; other kinds read the item's sensor record.
    const int record = kind == ROW_CALIBRATION || kind == ROW_MODE_DATA ? row->number : sensor;
    int32_t unit = 0;
    Z2P_get_data_type_unit(job, &unit, kind, row->number, row->dsrc);
    SetUpConversion(job, key, extension, kind, record, unit, &row->data_conv);
    // The quality conversion always uses the sensor record, whatever the row's kind.
    if (!row->quality_column) continue;
    Z2P_get_data_type_unit(job, &unit, KDT_DATA_QUAL, row->number, row->dsrc);
    SetUpConversion(job, key, extension, KDT_DATA_QUAL, sensor, unit, &row->qual_conv);
  }
  // Version back is located again only when it differs from the one just set up; its status is not
  // checked.
  if (version != back) ir_locate_ex(key, extension, back, 0);
}

void Z2P_position_zolk_data(ZOLKtoPDSdata *job) {
  const ZolkSource *source = job->getZolkData();
  const char *extension = source->extension.c_str();
  EX_INFO *main = Z2P_main_source(job);
  if (!main || tab_data_rows(main) == 0) job->processErrorCode(Z2P_NOT_POSITIONED, 1);
  // A negative begin second marks a real-time request.
  const bool realTime = main->btime.sec < 0;
  if (!main->positioned) {
    // file_pos's fine search overwrites tab_data_count; both counts are saved here and restored
    // right after it.
    const int32_t mainCount = main->tab_data_count;
    EX_INFO *companion = Z2P_mode_companion(job);
    const int32_t companionCount = companion ? companion->tab_data_count : 0;
    // Called again for its effect before file_pos; its result is not used.
    Z2P_main_source(job);
    const tab_data &first = main->tab_data_list[0];
    const int status = file_pos(source->key, extension, main->version, first.zox, main->btime.year,
                                main->btime.day, main->btime.sec, main->btime.nsec, first.end_year,
                                first.end_day, first.end_sec, first.end_nsec);
    main->tab_data_count = mainCount;
    if (companion) companion->tab_data_count = companionCount;
    // A negative status ends the conversion; a positive status other than success falls through to
    // the wait or Z2P_NOT_POSITIONED below.
    if (status < 0) job->processErrorCode(status, 1);
    if (status == ZOLK_SUCCESS) {
      if (companion) Z2P_clear_pitch_count(companion);
      Z2P_clear_pitch_count(main);
      Z2P_check_memory(job);
      // Main rows are set up at main->version; MODE DATA rows at mode_version, after which
      // main->version is current again.
      Z2P_set_units_info(job, source->key, extension, main->version, main->version);
      if (companion)
        Z2P_set_units_info(job, source->key, extension, main->mode_version, main->version);
      // Runs after both unit setups because it reads their conversion operators.
      MarkAzimuthReads(main, companion);
      Z2P_last_sweep_values(job, main->swp_len);
      // Rows that got swp_len values above keep them, so this call only gives one value to rows
      // still without a buffer.
      if (Z2P_mode_companion(job)) Z2P_last_sweep_values(job, 1);
      Z2P_main_source(job);
      return;
    }
  }
  // Reached when the source was already positioned or file_pos left it unpositioned.
  if (realTime) {
    sleep(kRealTimeRetrySeconds);
    return;
  }
  job->processErrorCode(Z2P_NOT_POSITIONED, 1);
}
