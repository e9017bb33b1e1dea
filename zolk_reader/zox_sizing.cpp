// Sizing a caller's ZOX_DATA record for the current header record. Every array only grows; its
// capacity is kept in the record.
#include "zolk_reader/files_internal.h"

namespace {

// Makes array hold count elements. Answers 1, first_failure when there was no array yet, or
// growth_failure.
template <typename T>
int grow(T *&array, size_t &capacity, size_t count, int first_failure, int growth_failure) {
  // The early return needs both an existing array and enough capacity, so an array that was never
  // allocated is always requested from ir_realloc.
  if (count <= capacity && array != nullptr) return ZOLK_SUCCESS;
  // The result goes to a temporary, so a failed request leaves array and capacity as they were.
  T *grown = static_cast<T *>(ir_realloc(array, count * sizeof(T)));
  // The failure code shows whether this was the first sizing or a growth: for data, -56 when it
  // had no array yet and -57 later.
  if (grown == nullptr) return array == nullptr ? first_failure : growth_failure;
  array = grown;
  capacity = count;
  return ZOLK_SUCCESS;
}

// The start_az block holds stop_az as its second half.
int grow_angles(ZOX_DATA *rec, size_t samples) {
  if (samples <= rec->angle_cap && rec->start_az != nullptr) return ZOLK_SUCCESS;
  // A single block of 2*samples floats; e.g. 32 samples give 64 floats with stop_az at grown+32,
  // and only start_az is ever freed.
  float *grown = static_cast<float *>(ir_realloc(rec->start_az, 2 * samples * sizeof(float)));
  if (grown == nullptr) return rec->start_az == nullptr ? -58 : -59;
  rec->start_az = grown;
  rec->stop_az = grown + samples;
  rec->angle_cap = samples;
  return ZOLK_SUCCESS;
}

int grow_pitch_work(ZOX_DATA *rec, size_t samples) {
  // The PITCH_WORK record is made once and zeroed, so grow starts its samples from no array and
  // zero capacity.
  if (rec->pitch_work == nullptr) {
    rec->pitch_work = static_cast<PITCH_WORK *>(ir_malloc(sizeof(PITCH_WORK)));
    if (rec->pitch_work == nullptr) return -318;
    *rec->pitch_work = PITCH_WORK{};
  }
  return grow(rec->pitch_work->samples, rec->pitch_work->capacity, samples, -319, -320);
}

}  // namespace

int ir_alloc_swp_data(int32_t count, ZOX_DATA *rec) {
  return grow(rec->hdr_vals, rec->hdr_vals_cap, size_t(count), -60, -61);
}

int ir_check_dependent_on_header(ZOX_DATA *rec) {
  const EX_INFO *ex = ginfo.cur_ex;
  const PTR_REC *p = ex->ptrs;
  if (ex->header_format == HEADER_TENSOR) return TENSOR_MIX_UP;
  const size_t m = size_t(p->hdr_n_steps);
  if (m == 0) return -56;
  // Each later step runs only while status is success, so the first failing code is returned and
  // the remaining arrays are left untouched.
  int status = grow(rec->data, rec->data_cap, m, -56, -57);
  if (status == ZOLK_SUCCESS) status = grow_angles(rec, m);
  if (status == ZOLK_SUCCESS && ex->pitch_wanted)
    status = grow(rec->pitch, rec->pitch_cap, m, -275, -276);
  if (status == ZOLK_SUCCESS && ex->pitch_wanted) status = grow_pitch_work(rec, m);
  if (status == ZOLK_SUCCESS && ex->pot_wanted)
    status = grow(rec->potential, rec->potential_cap, m, -460, -461);
  if (status == ZOLK_SUCCESS && p->hdr_n_status != 0) {
    status = grow(rec->hdr_bytes, rec->hdr_bytes_cap, size_t(p->hdr_n_status), -53, -54);
    if (status == ZOLK_SUCCESS) rec->n_hdr_bytes = uint8_t(p->hdr_n_status);
  }
  // With smp_id 2 a single hdr_vals entry is sized, otherwise one per step, e.g. 16 for 16 steps.
  if (status == ZOLK_SUCCESS) status = ir_alloc_swp_data(ex->smp_id == 2 ? 1 : int32_t(m), rec);
  if (status == ZOLK_SUCCESS && ex->n_cal_sets != 0)
    status = grow(rec->cal_counts, rec->cal_counts_cap, ex->n_cal_sets, -1, -2);
  return status;
}

int ir_check_cal_size(ZOX_DATA *rec) {
  const EX_INFO *ex = ginfo.cur_ex;
  // Sums the counts of all sets, e.g. 3 and 5 give 8 cal_data elements; with no counts the total
  // stays 0 and no array is grown.
  int64_t total = 0;
  if (ex->cal_count != nullptr)
    for (int i = 0; i < ex->n_cal_sets; ++i) total += ex->cal_count[i];
  if (total > 0) {
    const int status = grow(rec->cal_data, rec->cal_data_cap, size_t(total), -123, -124);
    if (status != ZOLK_SUCCESS) return status;
  }
  // Set even when the total is 0, so the record then reports no calibration values.
  rec->n_cal = int32_t(total);
  return ZOLK_SUCCESS;
}

int ir_check_zox_data_memory(uint32_t key, const char *exten, int16_t version, ZOX_DATA *rec) {
  if (ir_locate_ex(key, exten, version, 0) != ZOLK_SUCCESS) return CHECK_MEMORY_NEVER_OPENED;
  if (ginfo.cur_ex->ptrs->hdr_len == -1) return ZOLK_SUCCESS;  // no header to size for yet
  const int status = ir_check_dependent_on_header(rec);
  // Calibration sizing runs only after every header-dependent array has been sized.
  return status == ZOLK_SUCCESS ? ir_check_cal_size(rec) : status;
}
