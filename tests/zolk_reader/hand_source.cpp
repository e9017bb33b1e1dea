// A source made by hand for tests of the record-level routines (see hand_source.h).
#include "tests/zolk_reader/hand_source.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace handsrc {

namespace {

// Turns an empty vector into nullptr instead of a zero-size allocation. Otherwise it answers a
// malloc'd copy of the elements that the caller keeps in EX_INFO.
template <typename T>
T *copy_array(const std::vector<T> &values) {
  if (values.empty()) return nullptr;
  T *array = static_cast<T *>(std::malloc(values.size() * sizeof(T)));
  std::memcpy(array, values.data(), values.size() * sizeof(T));
  return array;
}

// One calloc'd block of 2n int16_t values serves two arrays: cal_use is its first n entries and
// cal_count the next n, left zero by calloc. With no sets it only stores the count and leaves
// every array pointer as it was.
void set_cal_sets(EX_INFO *ex, const std::vector<CalSet> &sets) {
  const size_t n = sets.size();
  ex->n_cal_sets = uint8_t(n);
  if (n == 0) return;
  ex->cal_block = static_cast<int16_t *>(std::calloc(2 * n, sizeof(int16_t)));
  ex->cal_use = ex->cal_block;
  ex->cal_count = ex->cal_block + n;
  ex->cal_scope = static_cast<uint8_t *>(std::malloc(n));
  ex->cal_target = static_cast<uint8_t *>(std::malloc(n));
  for (size_t i = 0; i < n; ++i) {
    ex->cal_use[i] = sets[i].use;
    ex->cal_scope[i] = sets[i].scope;
    ex->cal_target[i] = sets[i].target;
  }
}

}  // namespace

// Gives the writer the same record shape that Open puts into EX_INFO, so the bytes a test writes
// match what the reader expects. word_len becomes the writer's container bits.
zolk::fixtures::ZolkRecordLayout LayoutOf(const Description &description) {
  zolk::fixtures::ZolkRecordLayout layout;
  layout.maxNss = description.max_nss;
  layout.nanoDefined = description.nano_defined != 0;
  layout.containerBits = zolk::fixtures::ZolkContainerBits(description.word_len);
  layout.dataLen = description.data_len;
  return layout;
}

// Each field is set before ir_assign_pointers runs at the end, since that call works from the
// lengths and buffer stored here. A source that cannot be located or files that cannot be opened
// throw rather than answer a status.
EX_INFO *Open(const Description &d, const std::string &header_path, const std::string &data_path) {
  if (ir_locate_ex(1, "", 0, 1) != ZOLK_SUCCESS) throw std::runtime_error("no record");
  EX_INFO *ex = ginfo.cur_ex;
  ex->n_sensors = d.n_sensors;
  ex->swp_len = d.swp_len;
  ex->max_packing = d.max_packing;
  ex->max_nss = d.max_nss;
  ex->ptrs->data_len = d.data_len;
  ex->nano_defined = d.nano_defined;
  ex->smp_id = d.smp_id;
  ex->sen_mode = d.sen_mode;
  // Each of the three bits is the complement of one binary digit of sen_mode: sen_mode 3 (011)
  // gives {1, 0, 0}, and sen_mode 4 (100) gives {0, 1, 1}.
  ex->sen_mode_bits[0] = uint8_t(1 - d.sen_mode / 4);
  ex->sen_mode_bits[1] = uint8_t(1 - (d.sen_mode % 4) / 2);
  ex->sen_mode_bits[2] = uint8_t(1 - d.sen_mode % 2);
  ex->da_method = d.da_method;
  ex->max_tdw_len = d.word_len;
  ex->header_format = d.header_format;
  ex->rank = d.rank;
  // Extra lengths beyond ZOLK_MAX_RANK are dropped so the fixed array is never overrun.
  for (size_t k = 0; k < d.rank_lengths.size() && k < ZOLK_MAX_RANK; ++k)
    ex->rank_lengths[k] = d.rank_lengths[k];
  ex->phi_method = d.phi_method;
  ex->data_lat_units = d.lat_units;
  ex->swp_reset_units = d.swp_reset_units;
  ex->sen_reset_units = d.sen_reset_units;
  ex->e_year = -1;
  ex->btime.sec = d.btime_sec;
  set_cal_sets(ex, d.cal_sets);
  ex->consts = copy_array(d.consts);
  ex->sen_time_off = copy_array(d.time_offsets);
  ex->spin_time_off = copy_array(d.spin_time_offsets);
  // The zero-filled buffer holds exactly one data record of data_len bytes, matching data_buf_len.
  ex->data_buf = static_cast<uint8_t *>(std::calloc(size_t(d.data_len), 1));
  ex->data_buf_len = d.data_len;
  ex->hdr_fd = open(header_path.c_str(), O_RDONLY);
  ex->data_fd = open(data_path.c_str(), O_RDONLY);
  if (ex->hdr_fd < 0 || ex->data_fd < 0) throw std::runtime_error("cannot open the files");
  ir_assign_pointers(0, 1, nullptr);
  return ex;
}

// Header first, then data record, each returning its own status unchanged. On success the set,
// sample and sensor cursors and both offsets go back to zero. Only then are the 16-bit words
// swapped and the time components taken from the record.
int LoadNextRecord() {
  EX_INFO *ex = ginfo.cur_ex;
  int status = ir_read_header();
  if (status != ZOLK_SUCCESS) return status;
  status = ir_new_data_record(0);
  if (status != ZOLK_SUCCESS) return status;
  PTR_REC *p = ex->ptrs;
  p->set_index = p->smp_index = p->sen_index = 0;
  ex->bit_off = 0;
  ex->set_off = {0, 0};
  p->hdr_off = ir_current_header_offset();
  ir_swap_data_array();
  ir_get_time_components();
  return ZOLK_SUCCESS;
}

// Size checks run before any filling, so a record too small for the header or the calibration
// count is refused untouched. Calibration arrays are filled only when one of the four calibration
// elements is set. The angles' status is the result.
int Decode(int32_t p, int16_t sensor, char full, ZOX_DATA *rec) {
  int status = ir_check_dependent_on_header(rec);
  if (status == ZOLK_SUCCESS) status = ir_check_cal_size(rec);
  if (status != ZOLK_SUCCESS) return status;
  ir_read_drec_times(rec, sensor, full);
  status = ir_fill_data_array(p, full, rec);
  if (status != ZOLK_SUCCESS) return status;
  const PTR_REC *ptrs = ginfo.cur_ex->ptrs;
  if (ptrs->cal_elements[0] || ptrs->cal_elements[1] || ptrs->cal_elements[2] ||
      ptrs->cal_elements[3])
    ir_fill_cal_arrays(p, rec);
  return ir_fill_angle_array(full, sensor, rec);
}

// Copies exactly num_sample values, so a stale tail beyond it is never compared.
std::vector<uint32_t> Data(const ZOX_DATA *rec) {
  return std::vector<uint32_t>(rec->data, rec->data + rec->num_sample);
}

// Copies the first n_cal calibration values.
std::vector<uint32_t> CalData(const ZOX_DATA *rec) {
  return std::vector<uint32_t>(rec->cal_data, rec->cal_data + rec->n_cal);
}

}  // namespace handsrc
