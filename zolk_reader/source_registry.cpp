// The registry of source instances: finding and creating EX_INFO records by their triple,
// version numbers for new instances, and the initial state and release of one record.
//
// Each record is allocated on its own and the registry holds pointers to them, so a record
// never moves when another is added.
#include <cstdlib>

#include "zolk_reader/zolk_internal.h"

namespace {

// Only the first two characters of an extension name the source.
bool extension_matches(const char stored[3], const char *exten) {
  if (stored[0] != exten[0]) return false;
  return exten[0] == '\0' || stored[1] == exten[1];
}

// Copies the first two characters of exten, never reading past its end.
void store_extension(char stored[3], const char *exten) {
  stored[0] = exten[0];
  stored[1] = exten[0] != '\0' ? exten[1] : '\0';
  stored[2] = '\0';
}

PTR_REC *new_ptr_rec() {
  PTR_REC *ptrs = static_cast<PTR_REC *>(ir_malloc(sizeof(PTR_REC)));
  if (ptrs == nullptr) return nullptr;
  *ptrs = PTR_REC{};
  ptrs->hdr_len = -1;
  ptrs->hdr_off = -1;
  ptrs->set_index = -1;
  return ptrs;
}

void make_current(int32_t index) {
  ginfo.cur_index = index;
  ginfo.cur_ex = ginfo.ex_list[index];
}

// Appends a record for the triple and makes it current; on failure the registry is unchanged.
int append_record(uint32_t key, const char *exten, int16_t version) {
  const int no_room = ginfo.n_ex == 0 ? LOCATE_EX_NO_MEMORY : LOCATE_EX_NO_EXPANSION;
  EX_INFO **list = static_cast<EX_INFO **>(
      ir_realloc(ginfo.ex_list, (static_cast<size_t>(ginfo.n_ex) + 1) * sizeof(EX_INFO *)));
  if (list == nullptr) return no_room;
  ginfo.ex_list = list;

  EX_INFO *ex = static_cast<EX_INFO *>(ir_malloc(sizeof(EX_INFO)));
  if (ex == nullptr) return no_room;
  ir_init_experiment_info(ex);
  ex->ptrs = new_ptr_rec();
  if (ex->ptrs == nullptr) {
    std::free(ex);
    return LOCATE_EX_NO_PTR_REC;
  }
  ex->data_key = key;
  store_extension(ex->exten, exten);
  ex->version = version;

  ginfo.ex_list[ginfo.n_ex] = ex;
  make_current(ginfo.n_ex);
  ++ginfo.n_ex;
  return ZOLK_SUCCESS;
}

}  // namespace

int ir_locate_ex(uint32_t key, const char *exten, int16_t version, char create) {
  for (int32_t i = 0; i < ginfo.n_ex; ++i) {
    const EX_INFO *ex = ginfo.ex_list[i];
    if (ex->data_key == key && ex->version == version && extension_matches(ex->exten, exten)) {
      make_current(i);
      return ZOLK_SUCCESS;
    }
  }
  if (!create) return LOCATE_EX_NOT_FOUND;
  return append_record(key, exten, version);
}

void ir_init_experiment_info(EX_INFO *ex) {
  *ex = EX_INFO{};
  ex->hdr_fd = -1;
  ex->data_fd = -1;
  ex->refused_data_file_bytes = -1;
  ex->refused_fixed_words_bytes = -1;
  ex->mode_version = 32767;
  ex->first_open = 1;
  ex->max_tdw_len = DESCRIPTION_UNREAD;
  ex->sel_untouched = 1;
  ex->last_sensor = -1;
  ex->header_format = HEADER_UNSET;
  ex->rank = -1;
  for (int32_t &length : ex->rank_lengths) length = -1;
}

void ir_new_layout(EX_INFO *ex) {
  // Process-wide and never reset, so that a serial names one layout of one source for the
  // life of the process, whatever record a caller's ZOX_DATA was filled from before.
  static uint64_t last_serial = 0;
  ex->layout_serial = ++last_serial;
  ex->read_times.valid = 0;
}

void get_version_number(int16_t *version) {
  for (int32_t i = 0; i < ginfo.n_ex; ++i) {
    EX_INFO *lender = ginfo.ex_list[i];
    if (lender->data_key != 0 || lender->version == -1) continue;
    const int16_t lent = lender->version;
    for (int32_t j = i; j < ginfo.n_ex; ++j) {
      EX_INFO *ex = ginfo.ex_list[j];
      if (ex->data_key == 0 && ex->version == lent) ex->version = -1;
    }
    *version = lent;
    return;
  }
  *version = static_cast<int16_t>(ginfo.next_version++);
}

void ir_free_ex_structure(EX_INFO *ex) {
  uint8_t **byte_arrays[] = {&ex->tbl_types,  &ex->tbl_vars,   &ex->tbl_expands, &ex->sen_tdw_len,
                             &ex->sen_status, &ex->sen_d_type, &ex->cal_target,  &ex->cal_word_len,
                             &ex->cal_scope,  &ex->cal_d_type, &ex->sensor_sel,  &ex->data_buf,
                             &ex->hdr_buf};
  for (uint8_t **array : byte_arrays) {
    std::free(*array);
    *array = nullptr;
  }
  ex->hdr_rec = nullptr;
  ex->data_rec = nullptr;

  std::free(ex->cal_block);
  ex->cal_block = ex->cal_use = ex->cal_count = nullptr;

  if (ex->ptrs != nullptr) {
    std::free(ex->ptrs->hdr_fmt_one);
    std::free(ex->ptrs->hdr_fmt_two);
    std::free(ex->ptrs->sensor_pos);
    std::free(ex->ptrs->hdr_stage);
    std::free(ex->ptrs);
    ex->ptrs = nullptr;
  }
  std::free(ex->sen_time_off);
  ex->sen_time_off = nullptr;
  std::free(ex->spin_time_off);
  ex->spin_time_off = nullptr;
  std::free(ex->consts);
  ex->consts = nullptr;

  ir_free_sensor_tables(ex);
  ir_free_mode_tables(ex);
  ir_free_pa_information(ex);
  ir_free_spin_src_information(ex);
  ir_free_pot_information(ex);
  ir_close_data_files(ex);
}
