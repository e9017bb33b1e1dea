// The spacecraft-potential and start-of-spin records of a source: their allocation and
// release with the companion instance.
#include "zolk_reader/companions.h"

namespace {

// Grows the potential sums and weights from old_n to new_n samples, the new ones empty.
bool grow_sums(POTENTIAL_INFO *po, int32_t old_n, int32_t new_n) {
  return ir_grow_array(po->sums, size_t(old_n), size_t(new_n), double{ZOLK_FILL_VALUE}) &&
         ir_grow_array(po->weights, size_t(old_n), size_t(new_n), -1.0f);
}

}  // namespace

int ir_alloc_potential_info(EX_INFO *primary, const request_time &end) {
  POTENTIAL_INFO *po = static_cast<POTENTIAL_INFO *>(ir_malloc(sizeof(POTENTIAL_INFO)));
  if (po == nullptr) return POTENTIAL_NO_RECORD;
  *po = POTENTIAL_INFO{};
  primary->pot_info = po;
  ir_companion_init(&po->src, primary, end, 1, ROLE_POTENTIAL_SOURCE);
  const int32_t samples = ir_companion_samples(primary);
  int status = ZOLK_SUCCESS;
  if (!ir_companion_reserve(&po->src, samples)) {
    status = POTENTIAL_NO_TIMES;
  } else if (!grow_sums(po, 0, samples)) {
    status = POTENTIAL_NO_SUMS;
  }
  if (status != ZOLK_SUCCESS) ir_free_potential_data(primary);
  return status;
}

int ir_potential_reserve(POTENTIAL_INFO *po, int32_t n) {
  if (n <= po->src.capacity) return ZOLK_SUCCESS;
  if (!grow_sums(po, po->src.capacity, n)) return POTENTIAL_NO_SUMS;
  if (!ir_companion_reserve(&po->src, n)) return POTENTIAL_NO_TIMES;
  return ZOLK_SUCCESS;
}

int ir_alloc_spin_src_info(EX_INFO *primary) {
  SPIN_SRC_INFO *si = static_cast<SPIN_SRC_INFO *>(ir_malloc(sizeof(SPIN_SRC_INFO)));
  if (si == nullptr) return SPIN_NO_RECORD;
  *si = SPIN_SRC_INFO{};
  si->need_record = 1;
  std::memcpy(si->exten, primary->exten, sizeof si->exten);
  primary->spin_info = si;
  return ZOLK_SUCCESS;
}

void ir_free_potential_data(EX_INFO *ex) {
  POTENTIAL_INFO *po = ex->pot_info;
  if (po == nullptr) return;
  ir_companion_release(&po->src);
  std::free(po->sums);
  std::free(po->weights);
  std::free(po);
  ex->pot_info = nullptr;
}

void ir_free_spin_src_data(EX_INFO *ex) {
  std::free(ex->spin_info);
  ex->spin_info = nullptr;
}

// Each record is released whenever it exists, whatever the description now says about its
// section, so that nothing it holds is lost.
void ir_free_pot_information(EX_INFO *ex) {
  const POTENTIAL_INFO *po = ex->pot_info;
  if (po == nullptr) return;
  ir_companion_close(po->src.data_key, po->src.exten, po->src.version, ex);
  ir_free_potential_data(ex);
}

void ir_free_spin_src_information(EX_INFO *ex) {
  const SPIN_SRC_INFO *si = ex->spin_info;
  if (si == nullptr) return;
  ir_companion_close(si->data_key, si->exten, si->version, ex);
  ir_free_spin_src_data(ex);
}
