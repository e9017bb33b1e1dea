// Record decoding: read_drec delivers one sensor's next sweep (or sample) of a positioned
// source into a caller's ZOX_DATA record, applying a new header record first when one is
// pending, and advances the cursors when asked.
#include <cstring>

#include "zolk_reader/companions.h"
#include "zolk_reader/files_internal.h"
#include "zolk_reader/sensor_tables.h"

uint8_t ir_reset_sensors;

namespace {

// The modes that step through the sensors of a set deliver a sensor only at its turn.
bool steps_through_sensors(uint8_t sen_mode) {
  return sen_mode == 0 || sen_mode == 1 || sen_mode == 4 || sen_mode == 5;
}

// The sensor set lies within the data record, with all the values its header describes.
bool set_fits_record(const EX_INFO *ex) {
  const PTR_REC *p = ex->ptrs;
  const int64_t packed_bytes = int64_t(p->data_len) - ir_first_set_offset(ex);
  const int64_t set_byte = (int64_t(ex->bit_off) + 7) / 8;
  return ex->bit_off >= 0 && set_byte + (p->set_bits + 7) / 8 <= packed_bytes;
}

// Reads the next data record and its first set's header, or the current set's header, when an
// earlier call left either unread.
int read_pending_records(ZOX_DATA *rec) {
  EX_INFO *ex = ginfo.cur_ex;
  int status = ZOLK_SUCCESS;
  if (ex->new_data_rec) {
    ex->new_data_rec = 0;
    status = ir_new_data_record(0);
    if (status == ZOLK_SUCCESS) status = ir_new_header_record(0, rec);
    ir_reset_sensors = 1;
  } else if (ex->new_hdr_rec) {
    ex->new_hdr_rec = 0;
    status = ir_new_header_record(0, rec);
    ir_reset_sensors = 1;
  }
  return status;
}

// Sweep steps and status bytes of the current header.
void copy_header_values(ZOX_DATA *rec) {
  const EX_INFO *ex = ginfo.cur_ex;
  const PTR_REC *p = ex->ptrs;
  // Local pointers: the loops read and write nothing else, and run vectorised.
  const int16_t *steps = p->hdr_fmt_one->steps;
  int32_t *vals = rec->hdr_vals;
  const int32_t n_vals = p->hdr_n_step_vals;
  for (int32_t s = 0; s < n_vals; ++s) vals[s] = steps[s];
  rec->n_hdr_vals = n_vals;
  const uint8_t *status = p->status_bytes;
  uint32_t *bytes = rec->hdr_bytes;
  const int32_t n_status = p->hdr_n_status;
  for (int32_t s = 0; s < n_status; ++s) bytes[s] = status[s];
  rec->n_hdr_bytes = uint8_t(n_status);
}

void identify_read(ZOX_DATA *rec, int16_t sensor) {
  EX_INFO *ex = ginfo.cur_ex;
  ex->last_sensor = sensor;
  rec->data_key = ex->data_key;
  rec->version = ex->version;
  rec->sensor = sensor;
  std::memcpy(rec->exten, ex->exten, sizeof rec->exten);
  rec->spin_period = *ex->ptrs->spin_period;
  rec->spin_start = *ex->ptrs->spin_start;
}

// The sample's begin and end as the range the description's tables are chosen for.
int check_critical_status_for_sample(const ZOX_DATA *rec) {
  const auto seconds = [](const record_time &t) { return t.msec / 1000; };
  const auto nanoseconds = [](const record_time &t) {
    return t.nsec + (t.msec % 1000) * IR_NS_PER_MS;
  };
  return ir_check_critical_status(rec->smp_begin.year, rec->smp_begin.day, seconds(rec->smp_begin),
                                  nanoseconds(rec->smp_begin), rec->smp_end.year, rec->smp_end.day,
                                  seconds(rec->smp_end), nanoseconds(rec->smp_end));
}

}  // namespace

int ir_reset_header(ZOX_DATA *rec, int16_t sensor, char full) {
  EX_INFO *ex = ginfo.cur_ex;
  int status = ir_check_dependent_on_header(rec);
  if (status != ZOLK_SUCCESS) return status;
  rec->hdr_change = 1;
  ir_get_time_components();
  ir_read_drec_times(rec, sensor, full);
  ex->ptrs->hdr_off = ir_current_header_offset();
  ex->ptrs->hdr_pending = 0;
  return check_critical_status_for_sample(rec);
}

int ir_read_drec_data_values(ZOX_DATA *rec, int16_t sensor, char advance, char full, int32_t p) {
  EX_INFO *ex = ginfo.cur_ex;
  rec->filled = 1;
  if (!set_fits_record(ex)) return DATA_READ_ERROR;
  ir_swap_data_array();
  int status = ir_fill_data_array(p, full, rec);
  if (status != ZOLK_SUCCESS) return status;
  const PTR_REC *ptrs = ex->ptrs;
  const bool has_cal = ptrs->cal_elements[0] || ptrs->cal_elements[1] || ptrs->cal_elements[2] ||
                       ptrs->cal_elements[3];
  if (has_cal) ir_fill_cal_arrays(p, rec);
  ex->last_num_sample = int16_t(rec->num_sample);
  status = ir_fill_angle_array(full, sensor, rec);
  if (status != ZOLK_SUCCESS) return status;
  const bool described = ex->consts != nullptr && ir_sensor_in_description(sensor);
  rec->consts[0] = described ? ex->consts[2 * ex->n_sensors + sensor] : 0.0f;
  rec->consts[1] = described ? ex->consts[3 * ex->n_sensors + sensor] : 0.0f;
  const bool companions = (ex->pitch_wanted && ex->pitch_info != nullptr) ||
                          (ex->pot_wanted && ex->pot_info != nullptr);
  return companions ? ir_fill_companion_values(advance, full, sensor, rec) : int(ZOLK_SUCCESS);
}

int read_drec(uint32_t key, const char *exten, int16_t version, ZOX_DATA *rec, int16_t sensor,
              char advance, char full) {
  rec->filled = 0;
  IrPublicCall call(key, exten, version, READ_NEVER_OPENED);
  if (call.status() != ZOLK_SUCCESS) return call.status();
  EX_INFO *ex = ginfo.cur_ex;
  PTR_REC *p = ex->ptrs;
  if (ex->header_format == HEADER_TENSOR) return TENSOR_MIX_UP;
  if (ex->hdr_fd < 0 || ex->data_fd < 0 || p->hdr_len == -1 || p->rec_time == nullptr)
    return READ_FILES_CLOSED;

  p->advancing = 0;
  if (p->set_advanced) rec->hdr_change = 0;
  rec->smp_begin.msec = ex->smp_begin_off.msec;
  rec->smp_begin.nsec = ex->smp_begin_off.nsec;
  rec->smp_end.msec = ex->smp_end_off.msec;
  rec->smp_end.nsec = ex->smp_end_off.nsec;

  ir_reset_sensors = 0;
  int status = read_pending_records(rec);
  if (status != ZOLK_SUCCESS) return status;

  const int32_t position = ir_sensor_position(sensor);
  const bool present =
      position >= 0 && (!steps_through_sensors(ex->sen_mode) || position == p->sen_index);

  if (p->hdr_pending) {
    const int32_t offset = ir_current_header_offset();
    if (offset == -1) return ZOLK_LOS;
    if (offset == -2) return ZOLK_NEXT_FILE;
    status = ir_reset_header(rec, sensor, full);
    if (status != ZOLK_SUCCESS) return status;
  } else {
    // A record sized for another header (another item's record) grows here first.
    if (rec->layout_serial != ex->layout_serial) {
      status = ir_check_dependent_on_header(rec);
      if (status != ZOLK_SUCCESS) return status;
    }
    ir_read_drec_times(rec, sensor, full);
  }
  // A record read before in this layout holds the header's values and its calibration count
  // already (a read delivers as many calibration values as the header counts).
  if (rec->layout_serial != ex->layout_serial) {
    status = ir_check_cal_size(rec);
    if (status != ZOLK_SUCCESS) return status;
    copy_header_values(rec);
    rec->layout_serial = ex->layout_serial;
  }

  if (present) {
    rec->quality = p->qualities[position];
    status = ir_read_drec_data_values(rec, sensor, advance, full, position);
    if (status != ZOLK_SUCCESS) return status;
  } else {
    rec->quality = -1;
  }

  // The reads that share a sample's times share the answer: it is asked once.
  if (ex->e_year != -1 && !ex->read_times.within_span) {
    status = ir_next_zox_file(int64_t(ex->smp_begin_days) * IR_MS_PER_DAY + ex->smp_begin_off.msec,
                              ex->smp_begin_off.nsec);
    if (status != ZOLK_SUCCESS) return status;
    ex = ginfo.cur_ex;
    p = ex->ptrs;
    ex->read_times.within_span = 1;
  }
  identify_read(rec, sensor);

  if (advance) {
    status = ir_read_drec_time_advance(rec, full, present);
    if (status != ZOLK_SUCCESS) return status;
  }
  return present ? ZOLK_SUCCESS : ZOLK_SENSOR_NOT_IN_SET;
}
