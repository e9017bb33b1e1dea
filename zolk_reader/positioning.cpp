// Positioning an opened source at the begin of its range: a search by halving over the data
// file's records, then a sample-by-sample fine search (or, in real time, the first or last
// record of the file); where the data after the current file begin; which sensors a source
// must deliver.
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "zolk_reader/companions.h"
#include "zolk_reader/files_internal.h"

namespace {

constexpr int32_t kRealTimeFirst = -1, kRealTimeLast = -2;

// Whole data records in the data file, or -1 when its size cannot be read.
int64_t record_count(const EX_INFO *ex) {
  struct stat status;
  if (fstat(ex->data_fd, &status) != 0 || ex->ptrs->data_len <= 0) return -1;
  return int64_t(status.st_size) / ex->ptrs->data_len;
}

// Reads the header record at the header file's position: through the first-header set-up
// when none has been read since the files were opened.
int read_first_or_next_header() {
  if (ginfo.cur_ex->ptrs->hdr_len == -1) return ir_alloc_exp_once();
  return ir_read_header();
}

// Reads the header record of the first sensor set of the data record in the buffer.
int read_record_header() {
  const EX_INFO *ex = ginfo.cur_ex;
  const int32_t offset = ex->ptrs->hdr_offsets[0];
  if (offset == -1) return ZOLK_LOS;
  if (offset == -2) return ZOLK_NEXT_FILE;
  if (lseek(ex->hdr_fd, off_t(offset), SEEK_SET) < 0) return HEADER_READ_ERROR;
  return read_first_or_next_header();
}

// Reads data record index and its first set's header for the search, in positioning codes.
// The record's packed words stay in file order: only the record found is brought into host
// order.
int read_search_record(int64_t index) {
  int status = ir_read_record_at(index);
  if (status != ZOLK_SUCCESS) return status;
  status = read_record_header();
  switch (status) {
    case ZOLK_SUCCESS:
      return ZOLK_SUCCESS;
    case HEADER_READ_ERROR:
      return POS_HEADER_READ_ERROR;
    case HEADER_NO_MEMORY:
      return POS_HEADER_NO_MEMORY;
    case HEADER_NO_EXPANSION:
      return POS_HEADER_NO_EXPANSION;
    case ZOLK_LOS:
      return POS_LOS;
    case ZOLK_NEXT_FILE:
      return POS_NEXT_FILE;
    default:
      return status;
  }
}

// Begin of the data record in the buffer.
ir_instant record_instant() {
  const PTR_REC *p = ginfo.cur_ex->ptrs;
  return ir_make_instant(*p->year, *p->day, *p->rec_time, p->nsec != nullptr ? *p->nsec : 0);
}

void reset_cursors() {
  EX_INFO *ex = ginfo.cur_ex;
  PTR_REC *p = ex->ptrs;
  p->smp_index = 0;
  p->sen_index = 0;
  p->set_index = 0;
  p->set_advanced = 0;
  p->hdr_pending = 1;
  ex->bit_off = 0;
  ex->set_off = {0, 0};
}

int samples_per_read(const EX_INFO *ex) { return ex->smp_id == 2 ? 1 : ex->ptrs->hdr_n_steps; }

char full_sweep(const EX_INFO *ex) { return ex->smp_id != 2; }

int positioning_code(int status) {
  if (status == ZOLK_LOS) return POS_LOS;
  if (status == ZOLK_NEXT_FILE) return POS_NEXT_FILE;
  return status;
}

// Stops a read loop: an error or a condition.
bool ends_reading(int status) { return status <= 0 || status % 3 == 0; }

// Positions the mode companion with the same range; the source is current again afterwards.
int position_mode_companion(ZOX_DATA *rec, const request_time &begin, const request_time &end) {
  EX_INFO *ex = ginfo.cur_ex;
  const uint32_t key = ex->data_key;
  char exten[3];
  std::memcpy(exten, ex->exten, sizeof exten);
  const int16_t version = ex->version;
  const int16_t companion = ex->mode_version;
  int status = POS_MODE_COMPANION;
  if (ir_locate_ex(key, exten, companion, 0) == ZOLK_SUCCESS) {
    select_sensor(key, exten, companion, 0);
    status = file_pos(key, exten, companion, rec, begin.year, begin.day, begin.sec, begin.nsec,
                      end.year, end.day, end.sec, end.nsec);
  }
  ir_locate_ex(key, exten, version, 0);
  return status == ZOLK_SUCCESS ? int(ZOLK_SUCCESS) : int(POS_MODE_COMPANION);
}

}  // namespace

int ir_position_playback(ZOX_DATA *rec, const ir_instant &begin) {
  EX_INFO *ex = ginfo.cur_ex;
  const int64_t records = record_count(ex);
  if (records < 0) return POS_DATA_READ_ERROR;

  // The file's last record is no candidate (the fine search reaches it), unless it is the only
  // one. A file shorter than one record holds a terminating piece alone (the open refuses any
  // other): reading its start meets the piece (-40, -41).
  int64_t low = 0, high = records >= 2 ? records - 2 : 0;
  int status = ZOLK_SUCCESS;
  while (low <= high) {
    const int64_t mid = (low + high) / 2;
    if ((status = read_search_record(mid)) != ZOLK_SUCCESS) return status;
    if (ir_compare_instants(begin, record_instant()) <= 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  if (high != -1 && ir_compare_instants(begin, record_instant()) < 0) {
    if ((status = read_search_record(high)) != ZOLK_SUCCESS) return status;
  }
  ir_swap_data_array();
  reset_cursors();

  if (ir_compare_instants(record_instant(), begin) < 0) {
    status = ir_fine_search(rec, begin);
    if (status != ZOLK_SUCCESS) return status;
  } else {
    const PTR_REC *p = ex->ptrs;
    const int16_t first = p->hdr_n_sensors > 0 ? p->sensor_list[0] : 0;
    status = read_drec(ex->data_key, ex->exten, ex->version, rec, first, 0, full_sweep(ex));
    if (ends_reading(status)) return positioning_code(status);
    ex->last_num_sample = int16_t(samples_per_read(ex));
  }
  ex->positioned = 1;
  ex->ptrs->hdr_pending = 1;
  return ZOLK_SUCCESS;
}

int ir_position_real_time(int32_t bsec) {
  EX_INFO *ex = ginfo.cur_ex;
  const int64_t records = record_count(ex);
  if (records < 0) return POS_DATA_READ_ERROR;
  const int64_t index = bsec == kRealTimeLast && records > 0 ? records - 1 : 0;
  int status = ir_read_record_at(index);
  if (status != ZOLK_SUCCESS) return status;
  status = read_record_header();
  if (status != ZOLK_SUCCESS) return status;
  ir_swap_data_array();
  reset_cursors();
  ex->positioned = 1;
  if (ex->header_format != HEADER_TENSOR) ex->last_num_sample = int16_t(samples_per_read(ex));
  return ZOLK_SUCCESS;
}

int ir_fine_search(ZOX_DATA *rec, const ir_instant &begin) {
  EX_INFO *ex = ginfo.cur_ex;
  if (ex->header_format == HEADER_TENSOR) return TENSOR_MIX_UP;
  int16_t sensor = ex->n_sensors;
  for (int16_t s = 0; s < ex->n_sensors && s < ex->sensor_sel_len; ++s) {
    if (ex->sensor_sel[s]) {
      sensor = s;
      break;
    }
  }
  const uint32_t key = ex->data_key;
  const int16_t version = ex->version;
  const char full = full_sweep(ex);
  int status = read_drec(key, ex->exten, version, rec, sensor, 0, full);
  while (!ends_reading(status)) {
    const ir_instant sample_begin = ir_make_instant(rec->smp_begin.year, rec->smp_begin.day,
                                                    rec->smp_begin.msec, rec->smp_begin.nsec);
    const ir_instant sample_end =
        ir_make_instant(rec->smp_end.year, rec->smp_end.day, rec->smp_end.msec, rec->smp_end.nsec);
    // The begin lies before this sample or inside it.
    if (ir_compare_instants(begin, sample_begin) < 0 ||
        ir_compare_instants(begin, sample_end) < 0) {
      ex->tab_data_count = ex->ptrs->set_index;
      return ZOLK_SUCCESS;
    }
    status = read_drec(key, ex->exten, version, rec, sensor, 1, full);
    if (ends_reading(status)) break;
    status = read_drec(key, ex->exten, version, rec, sensor, 0, full);
  }
  return positioning_code(status);
}

int file_pos(uint32_t key, const char *exten, int16_t version, ZOX_DATA *rec, int16_t byear,
             int16_t bday, int32_t bsec, int32_t bns, int16_t eyear, int16_t eday, int32_t esec,
             int32_t ens) {
  IrPublicCall call(key, exten, version, POS_NEVER_OPENED);
  if (call.status() != ZOLK_SUCCESS) return call.status();
  EX_INFO *ex = ginfo.cur_ex;
  if (ex->positioned) return ZOLK_SUCCESS;
  if (ex->hdr_fd < 0 || ex->data_fd < 0 || ex->ptrs->rec_time == nullptr)
    return POS_DATA_READ_ERROR;

  ex->new_data_rec = 0;
  ex->new_hdr_rec = 0;
  ir_new_layout(ex);
  int status;
  if (bsec == kRealTimeFirst || bsec == kRealTimeLast)
    status = ir_position_real_time(bsec);
  else
    status = ir_position_playback(rec, ir_request_instant(byear, bday, bsec, bns));
  if (status != ZOLK_SUCCESS) return status;

  ex = ginfo.cur_ex;
  if (ex->mode_version != ex->version) {
    status = position_mode_companion(rec, {byear, bday, bsec, bns}, {eyear, eday, esec, ens});
    if (status != ZOLK_SUCCESS) return status;
  }
  return ir_position_companions({byear, bday, bsec, bns}, {eyear, eday, esec, ens});
}

int next_file_start_time(uint32_t key, const char *exten, int16_t version, char mode, int16_t *year,
                         int16_t *day, int32_t *sec, int32_t *ns) {
  if (!ginfo.in_call && ir_locate_ex(key, exten, version, 0) != ZOLK_SUCCESS)
    return NEXT_START_NEVER_OPENED;
  if (mode == 1) {
    const EX_INFO *ex = ginfo.cur_ex;
    if (ex->mode_version == ex->version) return NEXT_START_NO_MODE;
    if (ir_locate_ex(key, exten, ex->mode_version, 0) != ZOLK_SUCCESS)
      return NEXT_START_NO_COMPANION;
  }
  IrPublicCall call;
  const EX_INFO *ex = ginfo.cur_ex;
  const PTR_REC *p = ex->ptrs;
  if (p->hdr_len == -1) {  // nothing read yet: the data begin where they were asked for
    *year = ex->btime.year;
    *day = ex->btime.day;
    *sec = ex->btime.sec;
    *ns = ex->btime.nsec;
    return ZOLK_SUCCESS;
  }
  int64_t offset = 0;
  if (mode == 0 && ex->sen_time_off != nullptr) {
    int64_t largest = -1;
    for (int16_t s = 0; s < ex->n_sensors; ++s)
      if (ex->sen_time_off[s] > largest) largest = ex->sen_time_off[s];
    const int32_t own =
        ir_sensor_in_description(ex->last_sensor) ? ex->sen_time_off[ex->last_sensor] : 0;
    offset = largest - own;
  }
  const ir_instant next =
      ir_make_instant(*p->year, *p->day,
                      int64_t(ex->smp_end_days) * IR_MS_PER_DAY + ex->smp_end_off.msec + offset + 1,
                      ex->smp_end_off.nsec);
  *year = next.year;
  *day = next.day;
  *sec = next.msec / 1000;
  *ns = next.nsec + (next.msec % 1000) * IR_NS_PER_MS;
  return ZOLK_SUCCESS;
}

int select_sensor(uint32_t key, const char *exten, int16_t version, int16_t sensor) {
  if (!ginfo.in_call && ir_locate_ex(key, exten, version, 0) != ZOLK_SUCCESS)
    return SELECT_NEVER_OPENED;
  EX_INFO *ex = ginfo.cur_ex;
  if (ex->sensor_sel == nullptr) return ZOLK_SUCCESS;
  if (ex->sel_untouched) {
    ex->sel_untouched = 0;
    std::memset(ex->sensor_sel, 0, size_t(ex->sensor_sel_len));
  }
  if (ir_sensor_in_description(sensor) && sensor < ex->sensor_sel_len) ex->sensor_sel[sensor] = 1;
  return ZOLK_SUCCESS;
}
