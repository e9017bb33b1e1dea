// Taking a sensor's data values and calibration values out of the current sensor set. Every
// value sits in a container of W bits (1, 2, 4, 8, 16 or 32); containers of 16 and 32 bits
// have been brought into host order, narrower ones are read most significant bit first.
#include <cstring>

#include "zolk_reader/files_internal.h"

namespace {

// First byte of the current sensor set.
const uint8_t *set_start(const EX_INFO *ex) {
  return ex->ptrs->packed + (int64_t(ex->bit_off) + 7) / 8;
}

// Mask of a 4-bit container: word length 3 keeps the low three bits.
uint32_t nibble_mask(const EX_INFO *ex) { return ex->max_tdw_len == 3 ? 0x7u : 0xFu; }

// The container that begins at bit `bit` of the set.
uint32_t container_at(const uint8_t *set, int64_t bit, int width, uint32_t mask4) {
  const uint8_t *at = set + bit / 8;
  switch (width) {
    case 8:
      return *at;
    case 16: {
      uint16_t value;
      std::memcpy(&value, at, 2);
      return value;
    }
    case 32: {
      uint32_t value;
      std::memcpy(&value, at, 4);
      return value;
    }
    default: {
      const int shift = 8 - width - int(bit % 8);
      const uint32_t value = (uint32_t(*at) >> shift) & ((1u << width) - 1);
      return width == 4 ? value & mask4 : value;
    }
  }
}

// Copies count containers from container index first of the set.
void copy_containers(const uint8_t *__restrict set, int64_t first, int32_t count, int width,
                     uint32_t mask4, uint32_t *__restrict out) {
  switch (width) {
    case 8:
      for (int32_t j = 0; j < count; ++j) out[j] = set[first + j];
      break;
    case 16:
      for (int32_t j = 0; j < count; ++j) {
        uint16_t value;
        std::memcpy(&value, set + 2 * (first + j), 2);
        out[j] = value;
      }
      break;
    case 32:
      std::memcpy(out, set + 4 * first, 4 * size_t(count));
      break;
    default:
      for (int32_t j = 0; j < count; ++j)
        out[j] = container_at(set, (first + j) * width, width, mask4);
      break;
  }
}

// Group of a calibration set: scope 1 / other scope, target 1 / other target.
int cal_group(const EX_INFO *ex, int set) {
  return (ex->cal_scope[set] == 1 ? 0 : 2) + (ex->cal_target[set] == 1 ? 0 : 1);
}

}  // namespace

int ir_fill_data_array(int32_t p, char full, ZOX_DATA *rec) {
  const EX_INFO *ex = ginfo.cur_ex;
  if (ex->header_format == HEADER_TENSOR) return TENSOR_MIX_UP;
  const PTR_REC *ptrs = ex->ptrs;
  int32_t count = ir_sample_count(full);
  if (count < 0) count = 0;
  const int64_t first = int64_t(p) * ptrs->hdr_n_steps + ptrs->smp_index;
  copy_containers(set_start(ex), first, count, ir_container_bits(ex->max_tdw_len), nibble_mask(ex),
                  rec->data);
  rec->num_sample = uint16_t(count);
  return ZOLK_SUCCESS;
}

void ir_fill_cal_arrays(int32_t p, ZOX_DATA *rec) {
  const EX_INFO *ex = ginfo.cur_ex;
  const PTR_REC *ptrs = ex->ptrs;
  const int width = ir_container_bits(ex->max_tdw_len);
  const uint32_t mask4 = nibble_mask(ex);
  const uint8_t *set = set_start(ex);
  const int64_t n = ptrs->hdr_n_sensors > 0 ? ptrs->hdr_n_sensors : 1;

  // Where each group continues; the per-sensor groups start at this sensor's block.
  int64_t next_bit[4];
  for (int g = 0; g < 4; ++g) {
    next_bit[g] = ptrs->cal_bit_pos[g];
    if (g >= 2 && next_bit[g] >= 0) next_bit[g] += p * (ptrs->cal_elements[g] / n) * width;
  }
  rec->n_cal = 0;
  for (int i = 0; i < ex->n_cal_sets; ++i) {
    const int16_t count = ex->cal_count[i];
    rec->cal_counts[i] = count;
    const int g = cal_group(ex, i);
    for (int16_t k = 0; k < count; ++k) {
      rec->cal_data[rec->n_cal++] = container_at(set, next_bit[g], width, mask4);
      next_bit[g] += width;
    }
  }
}
