// Views of the current header and data records: the fields at their offsets, the conversion
// from the files' big-endian order, the checks of a header record's counts against its length
// and the description, and where the calibration groups of a sensor set begin.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "zolk_reader/files_internal.h"

namespace {

// Header record offsets.
constexpr int32_t kHdrYear = 2, kHdrDay = 4, kHdrUnits = 6, kHdrStatusCount = 7;
constexpr int32_t kHdrAccum = 8, kHdrLatency = 12, kHdrSweepReset = 16, kHdrSensorReset = 20;
constexpr int32_t kHdrSensorCount = 24, kHdrSteps = 26;
constexpr int32_t kHdrTensorRank = 26, kHdrTensorElements = 28, kHdrTensorIndices = 32;
// Data record offsets.
constexpr int32_t kRecTime = 0, kRecSpinPeriod = 4, kRecSpinStart = 8, kRecOffsets = 12;

uint16_t be16(const uint8_t *bytes) { return uint16_t(bytes[0] << 8 | bytes[1]); }

uint32_t be32(const uint8_t *bytes) {
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

void to_host16(uint8_t *bytes) {
  const uint16_t value = be16(bytes);
  std::memcpy(bytes, &value, 2);
}

void to_host32(uint8_t *bytes) {
  const uint32_t value = be32(bytes);
  std::memcpy(bytes, &value, 4);
}

constexpr bool kLittleEndianHost = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Brings the n bytes at bytes, big-endian words of `width` bits (16 or 32), into host order,
// in plain loops over whole words that the compiler vectorises.
void words_to_host(uint8_t *bytes, int32_t n, int width) {
  if (!kLittleEndianHost) return;
  if (width == 16) {
    for (int32_t at = 0; at + 2 <= n; at += 2) {
      uint16_t word;
      std::memcpy(&word, bytes + at, 2);
      word = __builtin_bswap16(word);
      std::memcpy(bytes + at, &word, 2);
    }
  } else {
    for (int32_t at = 0; at + 4 <= n; at += 4) {
      uint32_t word;
      std::memcpy(&word, bytes + at, 4);
      word = __builtin_bswap32(word);
      std::memcpy(bytes + at, &word, 4);
    }
  }
}

bool tensor_format(const EX_INFO *ex) { return ex->header_format == HEADER_TENSOR; }

// Most sweep steps a header may hold: what the callers' per-sample arrays are sized for.
int32_t step_limit(const EX_INFO *ex) { return ex->smp_id == 2 ? ex->max_packing : ex->swp_len; }

// The counts of a header record, read in file order.
struct HeaderCounts {
  int32_t n_sensors = 0, n_steps = 0, n_step_vals = 0, n_status = 0;
  int32_t rank = 0;
  int64_t elements = 0;
  int64_t variable_at = 0;  // V: offset of the sensor numbers
};

// The sweep-step count M of a plain header, which the callers' per-sample arrays must hold.
int plain_counts(const EX_INFO *ex, const uint8_t *h, HeaderCounts *counts) {
  counts->n_steps = be16(h + kHdrSteps);
  counts->n_step_vals = ex->smp_id == 2 ? 1 : counts->n_steps;
  counts->variable_at = kHdrSteps + 2 + 2 * int64_t(counts->n_step_vals);
  if (counts->n_steps > step_limit(ex)) return BAD_HEADER_RECORD;
  return ZOLK_SUCCESS;
}

// The rank R and element count E of a tensor header, and every element's indices, checked
// against the description's rank and rank lengths.
int tensor_counts(const EX_INFO *ex, const uint8_t *h, int32_t length, HeaderCounts *counts) {
  counts->rank = int16_t(be16(h + kHdrTensorRank));
  counts->elements = be32(h + kHdrTensorElements);
  if (counts->rank != ex->rank || counts->rank < 1 || counts->rank > ZOLK_MAX_RANK)
    return TENSOR_RANK_MISMATCH;
  if (counts->elements == 0) return TENSOR_NO_ELEMENTS;
  counts->variable_at = kHdrTensorIndices + 4 * counts->elements * counts->rank;
  if (counts->variable_at > length) return BAD_HEADER_RECORD;
  int64_t capacity = 1;
  for (int k = 0; k < counts->rank; ++k) {
    capacity *= ex->rank_lengths[k] > 0 ? ex->rank_lengths[k] : 0;
    if (capacity > counts->elements) break;  // large enough; avoids overflow
  }
  if (counts->elements > capacity) return TENSOR_TOO_MANY_ELEMENTS;
  for (int64_t e = 0; e < counts->elements; ++e) {
    for (int k = 0; k < counts->rank; ++k) {
      const int32_t index = int32_t(be32(h + kHdrTensorIndices + 4 * (e * counts->rank + k)));
      if (index < 0 || index >= ex->rank_lengths[k]) return TENSOR_INDEX_RANGE;
    }
  }
  counts->n_steps = int32_t(counts->elements);
  counts->n_step_vals = 0;
  return ZOLK_SUCCESS;
}

// The counts shared by both formats, checked once the format's own counts are known.
int check_lengths(const uint8_t *h, int32_t length, HeaderCounts *counts) {
  counts->n_sensors = be16(h + kHdrSensorCount);
  counts->n_status = h[kHdrStatusCount];
  if (counts->variable_at + 3 * int64_t(counts->n_sensors) + counts->n_status > length)
    return BAD_HEADER_RECORD;
  return ZOLK_SUCCESS;
}

// The format view of the header, allocated on first use.
int make_format_view(EX_INFO *ex) {
  PTR_REC *p = ex->ptrs;
  if (tensor_format(ex)) {
    if (p->hdr_fmt_two == nullptr) {
      p->hdr_fmt_two = static_cast<HDR_FORMAT_TWO *>(ir_malloc(sizeof(HDR_FORMAT_TWO)));
      if (p->hdr_fmt_two == nullptr) return HEADER_TWO_NO_VIEW;
    }
  } else if (p->hdr_fmt_one == nullptr) {
    p->hdr_fmt_one = static_cast<HDR_FORMAT_ONE *>(ir_malloc(sizeof(HDR_FORMAT_ONE)));
    if (p->hdr_fmt_one == nullptr) return HEADER_ONE_NO_VIEW;
  }
  return ZOLK_SUCCESS;
}

void assign_header_views(EX_INFO *ex) {
  PTR_REC *p = ex->ptrs;
  uint8_t *h = ex->hdr_buf;
  ex->hdr_rec = h;
  p->year = reinterpret_cast<int16_t *>(h + kHdrYear);
  p->day = reinterpret_cast<int16_t *>(h + kHdrDay);
  p->time_units = reinterpret_cast<int8_t *>(h + kHdrUnits);
  p->n_status_bytes = h + kHdrStatusCount;
  p->accum_time = reinterpret_cast<uint32_t *>(h + kHdrAccum);
  p->lat_time = reinterpret_cast<uint32_t *>(h + kHdrLatency);
  p->swp_reset_time = reinterpret_cast<uint32_t *>(h + kHdrSweepReset);
  p->sen_reset_time = reinterpret_cast<uint32_t *>(h + kHdrSensorReset);
  p->n_sensors = reinterpret_cast<uint16_t *>(h + kHdrSensorCount);
  int64_t variable_at;
  if (tensor_format(ex)) {
    p->hdr_fmt_two->rank = reinterpret_cast<int16_t *>(h + kHdrTensorRank);
    p->hdr_fmt_two->n_elements = reinterpret_cast<uint32_t *>(h + kHdrTensorElements);
    p->hdr_fmt_two->indices = reinterpret_cast<int32_t *>(h + kHdrTensorIndices);
    variable_at = kHdrTensorIndices + 4 * int64_t(p->hdr_n_steps) * *p->hdr_fmt_two->rank;
  } else {
    p->hdr_fmt_one->n_steps = reinterpret_cast<uint16_t *>(h + kHdrSteps);
    p->hdr_fmt_one->steps = reinterpret_cast<int16_t *>(h + kHdrSteps + 2);
    variable_at = kHdrSteps + 2 + 2 * int64_t(p->hdr_n_step_vals);
  }
  p->sensor_list = reinterpret_cast<int16_t *>(h + variable_at);
  p->qualities = h + variable_at + 2 * p->hdr_n_sensors;
  p->status_bytes = h + variable_at + 3 * p->hdr_n_sensors;
}

void assign_data_views(EX_INFO *ex) {
  PTR_REC *p = ex->ptrs;
  uint8_t *d = ex->data_buf;
  const int32_t first_set = ir_first_set_offset(ex);
  ex->data_rec = d;
  if (d == nullptr || ex->max_nss < 1 || p->data_len < first_set) {
    p->rec_time = p->spin_period = p->spin_start = nullptr;
    p->hdr_offsets = p->n_sets = p->nsec = nullptr;
    p->packed = nullptr;
    return;
  }
  p->rec_time = reinterpret_cast<uint32_t *>(d + kRecTime);
  p->spin_period = reinterpret_cast<uint32_t *>(d + kRecSpinPeriod);
  p->spin_start = reinterpret_cast<uint32_t *>(d + kRecSpinStart);
  p->hdr_offsets = reinterpret_cast<int32_t *>(d + kRecOffsets);
  p->n_sets = reinterpret_cast<int32_t *>(d + kRecOffsets + 4 * ex->max_nss);
  p->nsec = ex->nano_defined ? reinterpret_cast<int32_t *>(d + kRecOffsets + 4 * ex->max_nss + 4)
                             : nullptr;
  p->packed = d + first_set;
}

// The position table of the current header's sensor list (sensor_pos), the first position
// of each number winning. It covers the sensors the list and the description both reach, so
// that its size follows the description, never a number read from the file alone; without
// memory for it the table stays empty.
void index_sensor_list(EX_INFO *ex) {
  PTR_REC *p = ex->ptrs;
  int32_t largest = -1;
  for (int32_t q = 0; q < p->hdr_n_sensors; ++q)
    if (p->sensor_list[q] > largest) largest = p->sensor_list[q];
  const int32_t len = std::min(largest + 1, std::max(int32_t(ex->n_sensors), 0));
  p->sensor_pos_len = 0;
  if (len > p->sensor_pos_cap) {
    int32_t *grown =
        static_cast<int32_t *>(ir_realloc(p->sensor_pos, size_t(len) * sizeof(int32_t)));
    if (grown == nullptr) return;
    p->sensor_pos = grown;
    p->sensor_pos_cap = len;
  }
  for (int32_t s = 0; s < len; ++s) p->sensor_pos[s] = -1;
  for (int32_t q = p->hdr_n_sensors - 1; q >= 0; --q)
    if (p->sensor_list[q] >= 0 && p->sensor_list[q] < len) p->sensor_pos[p->sensor_list[q]] = q;
  p->sensor_pos_len = len;
}

// Makes the checked record in hdr_stage the current header: its buffer, counts, byte order
// and views.
void install_header(EX_INFO *ex, int32_t length, const HeaderCounts &counts) {
  PTR_REC *p = ex->ptrs;
  std::swap(ex->hdr_buf, p->hdr_stage);
  std::swap(p->hdr_cap, p->hdr_stage_cap);
  p->hdr_len = length;
  p->hdr_n_sensors = counts.n_sensors;
  p->hdr_n_steps = counts.n_steps;
  p->hdr_n_step_vals = counts.n_step_vals;
  p->hdr_n_status = counts.n_status;
  ir_network_order(1, 0);
  ir_assign_pointers(1, 0, nullptr);
  index_sensor_list(ex);
  ir_new_layout(ex);
}

}  // namespace

void ir_assign_pointers(char header, char data, ZOX_DATA *) {
  EX_INFO *ex = ginfo.cur_ex;
  if (header && ex->hdr_buf != nullptr && ex->ptrs->hdr_len != -1) assign_header_views(ex);
  if (data) assign_data_views(ex);
}

void ir_network_order(char header, char data) {
  EX_INFO *ex = ginfo.cur_ex;
  const PTR_REC *p = ex->ptrs;
  if (header) {
    uint8_t *h = ex->hdr_buf;
    to_host16(h + kHdrYear);
    to_host16(h + kHdrDay);
    for (int32_t at = kHdrAccum; at <= kHdrSensorReset; at += 4) to_host32(h + at);
    to_host16(h + kHdrSensorCount);
    int64_t variable_at;
    if (tensor_format(ex)) {
      to_host16(h + kHdrTensorRank);
      to_host32(h + kHdrTensorElements);
      const int64_t indices = int64_t(p->hdr_n_steps) * ex->rank;
      for (int64_t i = 0; i < indices; ++i) to_host32(h + kHdrTensorIndices + 4 * i);
      variable_at = kHdrTensorIndices + 4 * indices;
    } else {
      to_host16(h + kHdrSteps);
      for (int32_t s = 0; s < p->hdr_n_step_vals; ++s) to_host16(h + kHdrSteps + 2 + 2 * s);
      variable_at = kHdrSteps + 2 + 2 * int64_t(p->hdr_n_step_vals);
    }
    for (int32_t q = 0; q < p->hdr_n_sensors; ++q) to_host16(h + variable_at + 2 * q);
  }
  if (data) {
    const int32_t fixed_words = ir_first_set_offset(ex) / 4;
    for (int32_t w = 0; w < fixed_words; ++w) to_host32(ex->data_buf + 4 * w);
  }
}

void ir_swap_data_array() {
  EX_INFO *ex = ginfo.cur_ex;
  PTR_REC *p = ex->ptrs;
  if (!p->swap_pending) return;
  p->swap_pending = 0;
  const int width = ir_container_bits(ex->max_tdw_len);
  const int32_t packed_bytes = p->data_len - ir_first_set_offset(ex);
  if (width == 16 || width == 32) words_to_host(p->packed, packed_bytes, width);
}

int ir_read_header_format_one(int32_t length) {
  EX_INFO *ex = ginfo.cur_ex;
  HeaderCounts counts;
  if (length < kHdrSteps + 2) return BAD_HEADER_RECORD;
  int status = plain_counts(ex, ex->ptrs->hdr_stage, &counts);
  if (status == ZOLK_SUCCESS) status = check_lengths(ex->ptrs->hdr_stage, length, &counts);
  if (status == ZOLK_SUCCESS) status = make_format_view(ex);
  if (status != ZOLK_SUCCESS) return status;
  install_header(ex, length, counts);
  ir_number_of_cal_elements();
  return ZOLK_SUCCESS;
}

int ir_read_header_format_two(int32_t length) {
  EX_INFO *ex = ginfo.cur_ex;
  HeaderCounts counts;
  if (length < kHdrTensorIndices) return BAD_HEADER_RECORD;
  int status = tensor_counts(ex, ex->ptrs->hdr_stage, length, &counts);
  if (status == ZOLK_SUCCESS) status = check_lengths(ex->ptrs->hdr_stage, length, &counts);
  if (status == ZOLK_SUCCESS) status = make_format_view(ex);
  if (status != ZOLK_SUCCESS) return status;
  install_header(ex, length, counts);
  return ZOLK_SUCCESS;
}

void ir_number_of_cal_elements() {
  EX_INFO *ex = ginfo.cur_ex;
  PTR_REC *p = ex->ptrs;
  const int64_t n = p->hdr_n_sensors;
  const int64_t m = p->hdr_n_steps;
  int64_t groups[4] = {0, 0, 0, 0};
  const bool described = ex->cal_use != nullptr && ex->cal_count != nullptr &&
                         ex->cal_scope != nullptr && ex->cal_target != nullptr;
  if (described && !tensor_format(ex)) {
    for (int i = 0; i < ex->n_cal_sets; ++i) {
      const int16_t use = ex->cal_use[i];
      const int64_t count = use == 0 ? 1 : use > 0 ? (m + use - 1) / use : 0;
      ex->cal_count[i] = int16_t(count);
      const int group = (ex->cal_scope[i] == 1 ? 0 : 2) + (ex->cal_target[i] == 1 ? 0 : 1);
      groups[group] += count;
    }
  }
  groups[2] *= n;
  groups[3] *= n;

  const int64_t width = ir_container_bits(ex->max_tdw_len);
  int64_t bit = n * m * width;
  for (int g = 0; g < 4; ++g) {
    p->cal_elements[g] = groups[g] > INT32_MAX ? INT32_MAX : int32_t(groups[g]);
    p->cal_bit_pos[g] = groups[g] > 0 ? bit : -1;
    bit += groups[g] * width;
  }
  p->set_bits = bit;
}

int32_t ir_current_header_offset() {
  const PTR_REC *p = ginfo.cur_ex->ptrs;
  return *p->n_sets > 0 ? p->hdr_offsets[p->set_index] : p->hdr_offsets[0];
}

int32_t ir_sensor_position(int16_t sensor) {
  const PTR_REC *p = ginfo.cur_ex->ptrs;
  if (sensor >= 0 && sensor < p->sensor_pos_len) return p->sensor_pos[sensor];
  for (int32_t q = 0; q < p->hdr_n_sensors; ++q)
    if (p->sensor_list[q] == sensor) return q;
  return -1;
}
