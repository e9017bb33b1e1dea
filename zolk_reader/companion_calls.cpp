// The companion sources as the rest of the reader meets them: set up when a source is opened
// or its description changes, positioned with it, filling its pitch angles and potential at
// every read. Each call works on the current source, the primary, and leaves it current.
#include "zolk_reader/companion_averaging.h"

int ir_setup_companions(const request_time &begin, const request_time &end) {
  const ir_current_source_keeper primary;
  const EX_INFO *ex = ginfo.cur_ex;
  int status = ZOLK_SUCCESS;
  if (ex->pitch_wanted && ex->pitch_info == nullptr) status = ir_get_pitch_info(begin, end);
  primary.restore();
  if (status == ZOLK_SUCCESS && ex->pot_wanted && ex->pot_info == nullptr) {
    status = ir_get_potential_info(begin, end);
    primary.restore();
  }
  if (status == ZOLK_SUCCESS && ex->spin_wanted && ex->spin_info == nullptr) {
    status = ir_get_spin_src_info(begin, end);
  }
  return status;
}

void ir_release_companions(EX_INFO *ex) {
  ir_free_pa_information(ex);
  ir_free_spin_src_information(ex);
  ir_free_pot_information(ex);
}

int ir_new_zox_companions(const request_time &begin) {
  const ir_current_source_keeper primary;
  const EX_INFO *ex = ginfo.cur_ex;
  int status = ZOLK_SUCCESS;
  if (ex->pitch_wanted && ex->pitch_info == nullptr) status = ir_new_zox_pitch_angle(begin);
  if (status == ZOLK_SUCCESS && ex->spin_wanted && ex->spin_info == nullptr) {
    status = ir_new_zox_spin_src(begin);
  }
  if (status == ZOLK_SUCCESS && ex->pot_wanted && ex->pot_info == nullptr) {
    status = ir_new_zox_potential(begin);
  }
  return status;
}

namespace {

// Positions one companion of the primary (current): a usable one that has read no record yet
// into record with file_pos (failure: `failure`), one that is not usable marked positioned.
int position_companion(uint32_t key, const char *exten, int16_t version, int16_t status, bool due,
                       ZOX_DATA *record, uint8_t role, int failure, const request_time &begin,
                       const request_time &end) {
  const ir_current_source_keeper primary;
  if (status != ZOLK_SUCCESS) {
    ir_companion_mark_positioned(key, exten, version, role);
    return ZOLK_SUCCESS;
  }
  if (!due) return ZOLK_SUCCESS;
  return ir_position_companion(key, exten, version, record, begin, end) == ZOLK_SUCCESS
             ? ZOLK_SUCCESS
             : failure;
}

}  // namespace

int ir_position_companions(const request_time &begin, const request_time &end) {
  const EX_INFO *ex = ginfo.cur_ex;
  int status = ZOLK_SUCCESS;
  if (ex->pitch_wanted && ex->pitch_info != nullptr) {
    const PITCH_INFO *pi = ex->pitch_info;
    const COMPANION_SOURCE &src = pi->src;
    status =
        position_companion(src.data_key, src.exten, src.version, src.status,
                           pi->format == PITCH_FROM_FIELD && !src.record_kept, src.comp[0].record,
                           ROLE_PITCH_SOURCE, PITCH_POSITIONING, begin, end);
  }
  if (status == ZOLK_SUCCESS && ex->spin_info != nullptr) {
    const SPIN_SRC_INFO *si = ex->spin_info;
    status = position_companion(si->data_key, si->exten, si->version, si->status, si->need_record,
                                si->record, ROLE_SPIN_SOURCE, SPIN_POSITIONING, begin, end);
  }
  if (status == ZOLK_SUCCESS && ex->pot_info != nullptr) {
    const COMPANION_SOURCE &src = ex->pot_info->src;
    status = position_companion(src.data_key, src.exten, src.version, src.status, !src.record_kept,
                                src.comp[0].record, ROLE_POTENTIAL_SOURCE, POTENTIAL_POSITIONING,
                                begin, end);
  }
  return status;
}

int ir_fill_companion_values(char advance, char full, int16_t sensor, ZOX_DATA *rec) {
  const EX_INFO *ex = ginfo.cur_ex;
  int status = ZOLK_SUCCESS;
  if (ex->pitch_wanted && ex->pitch_info != nullptr) {
    status = ex->pitch_info->format == PITCH_FROM_FIELD
                 ? ir_zolk_pitch_angles(advance, full, sensor, rec)
                 : ir_constant_pitch_angles(full, sensor, rec);
  }
  if (status == ZOLK_SUCCESS && ex->pot_wanted && ex->pot_info != nullptr) {
    status = ir_zolk_potential_values(advance, full, sensor, rec);
  }
  return status;
}
