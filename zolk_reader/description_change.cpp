// The set-up at a source's first header record after an open, and the move to another
// description when the data outlive the span of the current one.
#include <cstdlib>
#include <cstring>

#include "desc/mube/mube_codes.h"
#include "desc/mube/mube_files.h"
#include "zolk_reader/companions.h"
#include "zolk_reader/description_values.h"
#include "zolk_reader/files_internal.h"
#include "zolk_reader/sensor_tables.h"

namespace {

int read_time_offsets(EX_INFO *ex) {
  ir_new_layout(ex);
  std::free(ex->sen_time_off);
  ex->sen_time_off = nullptr;
  if (ex->n_sensors <= 0) return NO_TIME_OFFSETS;
  ex->sen_time_off = static_cast<int32_t *>(ir_malloc(size_t(ex->n_sensors) * sizeof(int32_t)));
  if (ex->sen_time_off == nullptr) return NO_TIME_OFFSETS;
  const desc_times times = {ex->btime, ex->etime};
  const int status = ir_read_mube_list(times, ex->sen_time_off, sizeof(int32_t), MUBE_TIME_OFF, 0,
                                       0, ex->n_sensors);
  if (status == ZOLK_SUCCESS) return ZOLK_SUCCESS;
  std::free(ex->sen_time_off);  // offsets half read are no offsets
  ex->sen_time_off = nullptr;
  return ir_mube_rval(status, IR_ALLOC_EXP_ONCE_RVAL);
}

}  // namespace

int ir_alloc_exp_once() {
  EX_INFO *ex = ginfo.cur_ex;
  if (ex->ptrs->hdr_len != -1) return ZOLK_SUCCESS;
  const request_time &b = ex->btime, &e = ex->etime;
  int status = ir_sensor_combo(b.year, b.day, b.sec, b.nsec, e.year, e.day, e.sec, e.nsec);
  if (status != ZOLK_SUCCESS) return status;
  status = ir_get_mode_info(b.year, b.day, b.sec, b.nsec, e.year, e.day, e.sec, e.nsec);
  if (status != ZOLK_SUCCESS) return status;

  status = ir_read_header();
  if (status == HEADER_READ_ERROR) return FIRST_HEADER_READ_ERROR;
  if (status == HEADER_NO_MEMORY) return FIRST_HEADER_NO_MEMORY;
  if (status == HEADER_NO_EXPANSION) return FIRST_HEADER_NO_EXPANSION;
  if (status != ZOLK_SUCCESS) return status;
  return read_time_offsets(ex);
}

bool ir_past_description_span(const EX_INFO *ex, const ir_instant &time) {
  if (ex->e_year == -1) return false;
  const ir_instant span_end =
      ir_make_instant(ex->e_year, ex->e_day, ex->e_msec, int64_t(ex->e_usec) * 1000);
  return ir_compare_instants(time, span_end) > 0;
}

bool ir_outlived_description_holds(const EX_INFO *ex, const ir_instant &time) {
  if (!ir_past_description_span(ex, time)) return false;
  // A catalogue that names another description (or none) at the end of the range changes
  // descriptions inside it: then each record asks, so that the change is met at its record.
  const request_time &end = ex->etime;
  return end.sec >= 0 &&
         MubeCatalogueNamesCurrentAt(ex->data_key, end.year, end.day, end.sec, end.nsec);
}

int ir_next_zox_file(int64_t msec, int64_t nsec) {
  const EX_INFO *ex = ginfo.cur_ex;
  const ir_instant sample = ir_make_instant(*ex->ptrs->year, *ex->ptrs->day, msec, nsec);
  if (!ir_past_description_span(ex, sample)) return ZOLK_SUCCESS;
  // Once the catalogue has named the description in force past its own span up to the end of
  // the range, the later records of the open files need not ask it and set the source up again.
  if (ex->span_outlived_confirmed) return ZOLK_SUCCESS;
  const int status = ir_new_zox_file(sample.year, sample.day, sample.msec / 1000,
                                     sample.nsec + (sample.msec % 1000) * IR_NS_PER_MS);
  if (status != ZOLK_SUCCESS) return status;
  EX_INFO *moved = ginfo.cur_ex;
  moved->span_outlived_confirmed = ir_outlived_description_holds(moved, sample);
  return ZOLK_SUCCESS;
}

int ir_new_zox_file(int16_t year, int16_t day, int32_t sec, int32_t nsec) {
  EX_INFO *ex = ginfo.cur_ex;
  const uint32_t key = ex->data_key;
  char exten[3];
  std::memcpy(exten, ex->exten, sizeof exten);
  const int16_t version = ex->version;
  const request_time begin = {year, day, sec, nsec};
  const request_time end = ex->etime;
  const uint8_t was_in_call = ginfo.in_call;
  ginfo.in_call = 0;

  ir_free_sensor_tables(ex);
  ir_free_mode_tables(ex);
  ir_release_companions(ex);
  int status = ir_read_zox_update(year, day, sec, nsec, end.year, end.day, end.sec, end.nsec);
  if (status == ZOLK_SUCCESS)
    status = ir_sensor_combo(year, day, sec, nsec, end.year, end.day, end.sec, end.nsec);
  if (status == ZOLK_SUCCESS)
    status = ir_get_mode_info(year, day, sec, nsec, end.year, end.day, end.sec, end.nsec);
  if (status == ZOLK_SUCCESS) status = ir_new_zox_companions(begin);
  ir_locate_ex(key, exten, version, 0);
  if (status == ZOLK_SUCCESS)
    status = ir_check_critical_status(year, day, sec, nsec, end.year, end.day, end.sec, end.nsec);
  ginfo.in_call = was_in_call;
  return status;
}
