// The pass loop: reading, converting and writing one record of every row per pass, and moving
// on to the next data file.
#include "engine/passes.h"

#include <algorithm>

#include "engine/continued_conversion.h"
#include "engine/engine_error.h"
#include "engine/job.h"
#include "engine/positioning.h"
#include "engine/tab_data.h"
#include "engine/table_writer.h"
#include "engine/time_block.h"
#include "engine/time_range.h"
#include "zolk_reader/zolk.h"

namespace {

// The stop time the rows carry.
Z2P_time StopOf(const tab_data &row) {
  // Callers read a negative seconds part as no stop time and skip every comparison with it.
  return Z2P_time{row.end_year, row.end_day, row.end_sec, row.end_nsec};
}

// Converts the record time with Z2P_record_time and stores its four parts as the span's begin;
// SetEnd does the same for the span's end.
void SetBegin(Time_Block *span, const record_time &time) {
  const Z2P_time begin = Z2P_record_time(time);
  span->setByear(begin.year);
  span->setBday(begin.day);
  span->setBsec(begin.seconds);
  span->setBnano(begin.nanoseconds);
}

void SetEnd(Time_Block *span, const record_time &time) {
  const Z2P_time end = Z2P_record_time(time);
  span->setEyear(end.year);
  span->setEday(end.day);
  span->setEsec(end.seconds);
  span->setEnano(end.nanoseconds);
}

// Values a conversion of the row's kind writes from the record, and what the table reads of it.
int ValuesNeeded(const tab_data &row) {
  const ZOX_DATA *z = row.zox;
  // The buffer must hold the largest of these counts and at least one value. With 4 samples, a
  // record of 8, 3 header values and no angles or pitches, 8 values are needed.
  return std::max({static_cast<int>(row.samples), static_cast<int>(z->num_sample), z->n_hdr_vals,
                   static_cast<int>(z->n_angles), static_cast<int>(z->n_pitch), 1});
}

// Converts one row with its unit conversion into its value buffer (made large enough first).
void ConvertRow(ZOLKtoPDSdata *job, const EX_INFO *source, int16_t version, tab_data *row,
                ZOX_DATA *record, int16_t sensor, uint8_t calibration, const EX_INFO *fill) {
  // The buffer is made large enough before the conversion writes into it. When that fails, the
  // conversion ends with Z2P_NO_VALUE_MEMORY.
  if (!Z2P_value_room(row, ValuesNeeded(*row))) job->processErrorCode(Z2P_NO_VALUE_MEMORY, 1);
  // The row's own conversion chain turns the record into values. The fill flag and fill value come
  // from fill, which both callers pass as the main source, even for companion rows.
  const int status =
      convert_to_units(source->data_key, source->exten, version, record, sensor, row->data_type,
                       calibration, row->data_conv.count, row->data_conv.tables,
                       row->data_conv.operators, row->values, fill->fill_flag, fill->fill);
  if (status != ZOLK_SUCCESS) job->processErrorCode(status, 1);
}

// Stops at the first PITCH ANGLE row; a source without rows answers false.
bool HasPitchAngleRows(const EX_INFO *source) {
  const int32_t rows = tab_data_rows(source);
  for (int32_t i = 0; i < rows; ++i)
    if (source->tab_data_list[i].data_type == ROW_PITCH_ANGLE) return true;
  return false;
}

// Ends the conversion when the source's PITCH ANGLE rows cannot get their angles because a file
// of its pitch-angle source that the catalogue lists cannot be opened or read: the reader then
// delivers no angles, and the rows would go empty in a product reported as generated. The
// message names that source's file.
void CheckPitchAngleFiles(ZOLKtoPDSdata *job, const EX_INFO *source) {
  if (!source->pitch_wanted || !source->pitch_info) return;
  const COMPANION_SOURCE &pitch = source->pitch_info->src;
  const int status = pitch.status;
  // Only a file failure of the pitch-angle source ends the conversion, and only when some row
  // would need its angles.
  if (!zolk_file_failure(status) || !HasPitchAngleRows(source)) return;
  ir_locate_ex(pitch.data_key, pitch.exten, pitch.version, 0);
  job->processErrorCode(status, 1);
}

}  // namespace

void Z2P_zolk_pback(ZOLKtoPDSdata *job) {
  Time_Block samples, sensorSet;
  int passes = 0;
  // Each turn reads and converts one pass. passes counts only the passes written, and the product
  // is closed with that count.
  for (;;) {
    const int status = Z2P_pback_zolk_acquire_data(job, &samples, &sensorSet, passes);
    // A pass that is not written ends the loop before anything is appended to the table.
    if (status == Z2P_PASS_NOT_WRITTEN) break;
    Z2P_create_PDS_format_ZOLK_data_file(job, &samples, &sensorSet, passes);
    ++passes;
    uint8_t lost = 0;
    Z2P_los_status(job, &lost);
    // The pass that met the end of the data or a loss is still written before the loop stops.
    if (status == Z2P_END_OF_DATA || lost) break;
    // Clearing the buffers between passes keeps this pass's values out of rows that the next pass
    // leaves without data.
    Z2P_zolk_reset_system(job, &samples, &sensorSet);
  }
  // Closing after the loop ends the product even when no pass was written (passes 0).
  Z2P_close_PDS_format_file(job, &samples, passes, 1);
}

int Z2P_pback_zolk_acquire_data(ZOLKtoPDSdata *job, Time_Block *samples, Time_Block *sensorSet,
                                int pass) {
  const EX_INFO *main = Z2P_main_source(job);
  if (!main) job->processErrorCode(READ_NEVER_OPENED, 1);
  const int status = Z2P_pback_zolk_data_pointers(job, samples, sensorSet,
                                                  static_cast<int16_t>(job->getVersion()), pass);
  if (status == Z2P_PASS_NOT_WRITTEN) {
    // The data of that pass are still converted, so the MODE DATA rows carry values when
    // Z2P_ZOLK_mode_to_PDS_format_file writes them.
    if (main->smp_id == 2 && main->max_packing != 1 && main->ptrs->smp_index > 1) {
      Z2P_pback_zolk_process_data(job);
      Z2P_ZOLK_mode_to_PDS_format_file(job, sensorSet);
    }
    return Z2P_PASS_NOT_WRITTEN;
  }
  Z2P_pback_zolk_process_data(job);
  // The source moves on only after a loss or a file end, and only once it has a begin time (btime
  // seconds not negative). Any answer but Z2P_END_OF_DATA lets this pass be written with status 1.
  if ((status == ZOLK_LOS || status == ZOLK_NEXT_FILE) && main->btime.sec >= 0 &&
      Z2P_pback_zolk_los_next_file(job, 1) == Z2P_END_OF_DATA)
    return Z2P_END_OF_DATA;
  return 1;
}

int Z2P_pback_zolk_data_pointers(ZOLKtoPDSdata *job, Time_Block *samples, Time_Block *sensorSet,
                                 int16_t version, int pass) {
  // Works on the current source from ginfo. The other functions here end with Z2P_main_source so
  // that the main source is current.
  EX_INFO *main = ginfo.cur_ex;
  const int32_t rows = tab_data_rows(main);
  if (rows == 0) return Z2P_PASS_NOT_WRITTEN;
  tab_data *rowList = main->tab_data_list;
  tab_data &first = rowList[0];
  // Passed to read_drec as its last argument: 1 for every source whose smp_id is not 2.
  const char full = main->smp_id != 2;
  // The sample count of the first pass. Records that are not filled use it until a header change
  // replaces it.
  int samplesBefore = first.samples_first;
  const bool advanced = first.set_advanced;
  // The stop and the previous pass's set_advanced are taken from the first row before the loop can
  // change that row.
  const Z2P_time stop = StopOf(first);
  int status = ZOLK_SUCCESS;
  ZOX_DATA *record = nullptr;
  // Only SENSOR rows read. Each other row shares the record of the last SENSOR row before it, and
  // rows before the first SENSOR row are skipped.
  for (int32_t i = 0; i < rows; ++i) {
    tab_data &row = rowList[i];
    if (row.data_type == ROW_SENSOR) {
      status = read_drec(main->data_key, main->exten, version, row.zox, row.mube_sensor,
                         static_cast<char>(row.last_item), full);
      if (status < 0) job->processErrorCode(status, 1);
      record = row.zox;
      // After a header change, the new num_sample becomes the count for unfilled records and
      // memory is checked again.
      if (record->hdr_change) {
        samplesBefore = record->num_sample;
        Z2P_check_memory(job);
      }
    }
    if (!record) continue;
    row.read_status = static_cast<int16_t>(status);
    // A filled record gives its own num_sample, otherwise the kept count applies: with
    // samples_first 16 and an unfilled record, the row keeps 16.
    row.samples = static_cast<uint16_t>(record->filled ? record->num_sample : samplesBefore);
  }
  CheckPitchAngleFiles(job, main);
  if (!record) return Z2P_PASS_NOT_WRITTEN;
  // The first pass fixes the count that every later pass is compared with.
  if (pass == 0) first.samples_first = first.samples;
  // A sample after the stop ends the product, whatever its number of samples: a continued
  // conversion would start after the stop.
  if (stop.seconds >= 0 && Z2P_compare_times(Z2P_record_time(record->smp_begin), stop) > 0)
    return Z2P_PASS_NOT_WRITTEN;
  // Example: the first pass had 16 samples and the record now has 8. Since 8 differs from 16, the
  // rest of the range goes to a continued conversion starting at this record's sample begin.
  if (first.samples != first.samples_first) {
    Z2P_continue_conversion(job, record->smp_begin);
    return Z2P_PASS_NOT_WRITTEN;
  }
  SetBegin(samples, record->smp_begin);
  SetEnd(samples, record->smp_end);
  // The sensor-set begin moves only on the first pass or after the previous pass advanced the set.
  // The end moves on every pass, so the span covers the whole set.
  if (pass == 0 || advanced) SetBegin(sensorSet, record->set_begin);
  SetEnd(sensorSet, record->set_end);
  first.set_advanced = main->ptrs->set_advanced;
  // The last read's status, such as ZOLK_LOS or ZOLK_NEXT_FILE, tells Z2P_pback_zolk_acquire_data
  // to move on.
  return status;
}

void Z2P_pback_zolk_process_data(ZOLKtoPDSdata *job) {
  EX_INFO *main = Z2P_main_source(job);
  const int16_t version = main->version;
  ZOX_DATA *last = nullptr;
  const int32_t rows = tab_data_rows(main);
  for (int32_t i = 0; i < rows; ++i) {
    tab_data *row = &main->tab_data_list[i];
    // A row has data when its read succeeded or its record is filled. Other rows keep the fill
    // values set by the reset.
    const bool hasData = row->read_status == ZOLK_SUCCESS || row->zox->filled;
    if (!hasData) {
      if (row->data_type == ROW_SENSOR) row->quality = ZOLK_FILL_VALUE;
      continue;
    }
    const uint8_t calibration =
        row->data_type == ROW_CALIBRATION ? static_cast<uint8_t>(row->mube_number & 0xFF) : 0;
    ConvertRow(job, main, version, row, row->zox, row->mube_sensor, calibration, main);
    // Only SENSOR rows have a quality, converted with their own quality chain into the single
    // value quality.
    if (row->data_type != ROW_SENSOR) continue;
    const int status =
        convert_to_units(main->data_key, main->exten, version, row->zox, row->mube_sensor,
                         KDT_DATA_QUAL, calibration, row->qual_conv.count, row->qual_conv.tables,
                         row->qual_conv.operators, &row->quality, main->fill_flag, main->fill);
    if (status != ZOLK_SUCCESS) job->processErrorCode(status, 1);
    // The record of the last SENSOR row with data feeds the MODE DATA rows.
    last = row->zox;
  }
  EX_INFO *companion = Z2P_mode_companion(job);
  if (companion && last) {
    const int32_t modeRows = tab_data_rows(companion);
    for (int32_t i = 0; i < modeRows; ++i) {
      tab_data *row = &companion->tab_data_list[i];
      // Mode rows are converted from that record using the source's mode_version, their
      // mube_number as the sensor, and the main source's fill.
      ConvertRow(job, companion, main->mode_version, row, last, row->mube_number, 0, main);
    }
  }
  // Ends with the main source current again.
  Z2P_main_source(job);
}

void Z2P_zolk_reset_system(ZOLKtoPDSdata *job, Time_Block *, Time_Block *) {
  EX_INFO *main = Z2P_main_source(job);
  const int32_t rows = main ? tab_data_rows(main) : 0;
  // Every row is cleared over the first row's sample count, cut to its own buffer: a count of 16
  // and a capacity of 8 clear 8 values.
  const int count = rows > 0 ? main->tab_data_list[0].samples : 0;
  for (int32_t i = 0; i < rows; ++i) {
    tab_data &row = main->tab_data_list[i];
    std::fill(row.values, row.values + std::min(count, row.value_capacity), ZOLK_FILL_VALUE);
  }
  if (EX_INFO *companion = Z2P_mode_companion(job)) {
    const int32_t modeRows = tab_data_rows(companion);
    for (int32_t i = 0; i < modeRows; ++i) {
      tab_data &row = companion->tab_data_list[i];
      // Only the first value of each MODE DATA row is cleared.
      if (row.value_capacity > 0) row.values[0] = ZOLK_FILL_VALUE;
    }
  }
  Z2P_main_source(job);
}

void Z2P_los_status(ZOLKtoPDSdata *job, uint8_t *flag) {
  const EX_INFO *main = Z2P_main_source(job);
  *flag = main && main->los_flag;
  // Either source having met a loss is enough for 1.
  if (const EX_INFO *companion = Z2P_mode_companion(job)) *flag = *flag || companion->los_flag;
  Z2P_main_source(job);
}

void Z2P_set_los_flag(ZOLKtoPDSdata *job) {
  if (EX_INFO *main = Z2P_main_source(job)) main->los_flag = 1;
  if (EX_INFO *companion = Z2P_mode_companion(job)) companion->los_flag = 1;
  Z2P_main_source(job);
}

int Z2P_pback_zolk_los_next_file(ZOLKtoPDSdata *job, int) {
  EX_INFO *main = Z2P_main_source(job);
  const tab_data &first = main->tab_data_list[0];
  const Z2P_time stop = StopOf(first);
  const int16_t modeVersion = main->mode_version;
  Z2P_time next{};
  // Asks the reader where the next data file begins.
  int status = next_file_start_time(main->data_key, main->exten, main->version, 0, &next.year,
                                    &next.day, &next.seconds, &next.nanoseconds);
  if (status != ZOLK_SUCCESS) job->processErrorCode(status, 1);
  // Data beginning after the stop end the product.
  if (stop.seconds >= 0 && Z2P_compare_times(next, stop) > 0) return Z2P_END_OF_DATA;
  // No progress since the source was last moved: the data end here (never read the same
  // stretch again).
  const Z2P_time movedTo{main->btime.year, main->btime.day, main->btime.sec, main->btime.nsec};
  if (Z2P_compare_times(next, movedTo) <= 0) return Z2P_END_OF_DATA;

  main->mode_version = main->version;  // the mode companion is not reset with the source
  status = reset_experiment_info(main->data_key, main->exten, main->version, next.year, next.day,
                                 next.seconds, next.nanoseconds, stop.year, stop.day, stop.seconds,
                                 stop.nanoseconds);
  if (status != ZOLK_SUCCESS) {
    // mode_version is put back on this path as well as after positioning.
    main->mode_version = modeVersion;
    // ZOLK_NOT_ON_LINE does not end the conversion. The data end here, so the loss is marked and
    // the loop stops after this pass.
    if (status != ZOLK_NOT_ON_LINE) job->processErrorCode(status, 1);
    Z2P_set_los_flag(job);
    main->positioned = 1;
    return 1;
  }
  // The row count is kept across file_pos and put back afterwards.
  const int32_t count = main->tab_data_count;
  status = file_pos(main->data_key, main->exten, main->version, first.zox, main->btime.year,
                    main->btime.day, main->btime.sec, main->btime.nsec, stop.year, stop.day,
                    stop.seconds, stop.nanoseconds);
  main->tab_data_count = count;
  main->mode_version = modeVersion;
  Z2P_clear_pitch_count(main);
  // The reader met a loss or a file end while positioning. The loss is marked and the loop stops
  // after this pass.
  if (status == POS_LOS || status == POS_NEXT_FILE) {
    Z2P_set_los_flag(job);
    main->positioned = 1;
    return 1;
  }
  if (status < 0) job->processErrorCode(status, 1);
  // Memory is checked after positioning, as after a header change.
  Z2P_check_memory(job);
  return 1;
}
