// The start-of-spin source of a source: set up from the description, opened and positioned
// with its primary and released with it; nothing reads its records, and its adjustments are
// kept only.
#include "desc/mube/mube_codes.h"
#include "zolk_reader/companion_averaging.h"

namespace {

// Sets up the start-of-spin source from the description of the primary (current) and opens
// it. Answers the set-up's outcome; 0 when the description names no source.
int set_up_spin_src(const request_time &begin, const request_time &end, SPIN_SRC_INFO *si) {
  const desc_times times{begin, end};
  const desc_reader read(times, IR_GET_SINFO_RVAL);
  static const int NAMES[5] = {MUBE_SPIN_PROJECT, MUBE_SPIN_MISSION, MUBE_SPIN_EXPERIMENT,
                               MUBE_SPIN_INSTRUMENT, MUBE_SPIN_VINSTRUMENT};
  int status = ir_companion_section_key(read, MUBE_SPIN_DEFINED, NAMES, &si->data_key);
  if (status != ZOLK_SUCCESS) return status;
  if (si->data_key == 0) return 0;
  status = read.value(MUBE_SPIN_SENSOR, &si->sensor);
  if (status == ZOLK_SUCCESS) status = read.value(MUBE_SPIN_MSEC_ADJ, &si->msec_adj);
  if (status == ZOLK_SUCCESS) status = read.value(MUBE_SPIN_NSEC_ADJ, &si->nsec_adj);
  if (status != ZOLK_SUCCESS) return status;
  return ir_open_companion(si->data_key, si->exten, si->version, begin, end, &si->sensor,
                           &si->record, 1, ROLE_SPIN_SOURCE, SPIN_NON_SCALAR);
}

}  // namespace

int ir_get_spin_src_info(const request_time &begin, const request_time &end) {
  ir_current_source_keeper primary;
  EX_INFO *ex = ginfo.cur_ex;
  if (ex->spin_info == nullptr) {
    const int status = ir_alloc_spin_src_info(ex);
    if (status != ZOLK_SUCCESS) return status;
  }
  SPIN_SRC_INFO *si = ex->spin_info;
  si->version = ir_companion_version(&ex->spin_version);
  si->status = int16_t(set_up_spin_src(begin, end, si));
  return ZOLK_SUCCESS;
}

int ir_new_zox_spin_src(const request_time &begin) {
  ir_current_source_keeper primary;
  EX_INFO *ex = ginfo.cur_ex;
  const request_time end = ex->etime;
  const int status = ir_get_spin_src_info(begin, end);
  const SPIN_SRC_INFO *si = ex->spin_info;
  if (status != ZOLK_SUCCESS || si->status != ZOLK_SUCCESS) return status;
  return ir_reposition_companion(si->data_key, si->exten, si->version, si->record, begin, end);
}
