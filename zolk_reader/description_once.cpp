// The description values read once per open of a source: the layout of its records, its sensors,
// calibration sets and tables, with the arrays sized by them, and the checks of a tensor-format
// description.
#include "desc/mube/mube_codes.h"
#include "zolk_reader/description_values.h"
#include "zolk_reader/files_internal.h"
#include "zolk_reader/zolk_internal.h"

namespace {

enum : int16_t { TENSOR_RANK_LOWEST = 1, TENSOR_RANK_HIGHEST = ZOLK_MAX_RANK };

// header_format, and for a tensor format its rank and the length of each rank.
int read_header_format(EX_INFO *ex, const desc_reader &read) {
  int status = read.value(MUBE_HEADER_FORMAT, &ex->header_format);
  if (status != ZOLK_SUCCESS) return status;
  if (ex->header_format != HEADER_PLAIN && ex->header_format != HEADER_TENSOR) {
    return ONCE_BAD_HEADER_FORMAT;
  }
  if (ex->header_format != HEADER_TENSOR) return ZOLK_SUCCESS;

  if ((status = read.value(MUBE_TENSOR_RANK, &ex->rank)) != ZOLK_SUCCESS) return status;
  if (ex->rank < TENSOR_RANK_LOWEST || ex->rank > TENSOR_RANK_HIGHEST) return ONCE_BAD_RANK;
  status = read.list(MUBE_TENSOR_RANK_LENGTHS, ex->rank_lengths, sizeof(int32_t), 0, 0, ex->rank);
  if (status != ZOLK_SUCCESS) return status;
  for (int16_t i = 0; i < ex->rank; ++i) {
    if (ex->rank_lengths[i] < 1) return ONCE_BAD_RANK_LENGTH;
  }
  return ZOLK_SUCCESS;
}

// smp_id, max_packing and the counts of calibration sets, tables and statuses.
int read_counts(EX_INFO *ex, const desc_reader &read) {
  const struct {
    int field;
    void *out;
  } counts[] = {{MUBE_SMP_ID, &ex->smp_id},         {MUBE_MAX_PACKING, &ex->max_packing},
                {MUBE_N_CAL_SETS, &ex->n_cal_sets}, {MUBE_DA_METHOD, &ex->da_method},
                {MUBE_N_TBLS, &ex->n_tbls},         {MUBE_N_STATUS, &ex->n_status}};
  for (const auto &count : counts) {
    const int status = read.value(count.field, count.out);
    if (status != ZOLK_SUCCESS) return status;
  }
  return ZOLK_SUCCESS;
}

// One per-calibration-set byte array, read from the description.
int read_cal_array(uint8_t *&array, int field, int no_memory, uint8_t n_cal_sets,
                   const desc_reader &read) {
  if (!ir_replace_array(array, n_cal_sets)) return no_memory;
  return read.list(field, array, sizeof(uint8_t), 0, 0, n_cal_sets);
}

// The calibration sets' targets, word lengths, scopes and data types, and the block holding
// their use and count values.
int read_cal_sets(EX_INFO *ex, const desc_reader &read) {
  const uint8_t n = ex->n_cal_sets;
  const struct {
    uint8_t *&array;
    int field;
    int no_memory;
  } arrays[] = {{ex->cal_target, MUBE_CAL_TARGET, ONCE_NO_CAL_TARGET},
                {ex->cal_word_len, MUBE_CAL_WLEN, ONCE_NO_CAL_WORD_LEN},
                {ex->cal_scope, MUBE_CAL_SCOPE, ONCE_NO_CAL_SCOPE},
                {ex->cal_d_type, MUBE_CAL_D_TYPE, ONCE_NO_CAL_D_TYPE}};
  for (const auto &a : arrays) {
    const int status = read_cal_array(a.array, a.field, a.no_memory, n, read);
    if (status != ZOLK_SUCCESS) return status;
  }

  ex->cal_use = ex->cal_count = nullptr;
  if (!ir_replace_array(ex->cal_block, 2 * static_cast<size_t>(n))) return ONCE_NO_CAL_BLOCK;
  if (n == 0) return ZOLK_SUCCESS;
  ex->cal_use = ex->cal_block;
  ex->cal_count = ex->cal_block + n;
  return read.list(MUBE_CAL_USE, ex->cal_use, sizeof(int16_t), 0, 0, n);
}

// The sensor count, sweep length, record layout and the data record buffer. A record length
// comes from the description unchecked: one shorter than the record's fixed words is refused
// (no record of it can be read), and one larger than the playback data file is refused before
// a buffer of that size is allocated, the file's size kept for the message. A file that holds a
// terminating piece alone (the data lost, or continued in the next file, from its start) is no
// such file: positioning meets the piece there, and the buffer holds only the record's fixed
// words, all that is read of a piece.
int read_record_layout(EX_INFO *ex, const desc_reader &read) {
  const struct {
    int field;
    void *out;
  } values[] = {{MUBE_N_SENSORS, &ex->n_sensors},
                {MUBE_SWP_LEN, &ex->swp_len},
                {MUBE_NANO_DEFINED, &ex->nano_defined},
                {MUBE_DATA_LEN, &ex->ptrs->data_len}};
  for (const auto &v : values) {
    const int status = read.value(v.field, v.out);
    if (status != ZOLK_SUCCESS) return status;
  }
  ex->data_rec = nullptr;
  ex->data_buf_len = 0;
  ex->refused_data_file_bytes = -1;
  ex->refused_fixed_words_bytes = -1;
  if (ir_record_shorter_than_fixed_words(ex)) {
    ex->refused_fixed_words_bytes = ir_first_set_offset(ex);
    return ONCE_NO_DATA_RECORD;
  }
  int32_t buffer_bytes = ex->ptrs->data_len;
  int64_t file_bytes = 0;
  switch (ir_data_file_content(ex, &file_bytes)) {
    case DATA_FILE_NOTHING:
      ex->refused_data_file_bytes = file_bytes;
      return ONCE_NO_DATA_RECORD;
    case DATA_FILE_END_PIECE:
      buffer_bytes = std::min(buffer_bytes, ir_first_set_offset(ex));
      break;
    case DATA_FILE_RECORDS:
      break;
  }
  if (!ir_replace_array(ex->data_buf, static_cast<size_t>(buffer_bytes))) {
    return ONCE_NO_DATA_RECORD;
  }
  ex->data_buf_len = buffer_bytes;
  ex->data_rec = ex->data_buf;
  return ZOLK_SUCCESS;
}

// sen_mode and the three flags derived from it.
int read_sensor_mode(EX_INFO *ex, const desc_reader &read) {
  const int status = read.value(MUBE_SEN_MODE, &ex->sen_mode);
  if (status != ZOLK_SUCCESS) return status;
  ex->sen_mode_bits[0] = static_cast<uint8_t>(1 - ex->sen_mode / 4);
  ex->sen_mode_bits[1] = static_cast<uint8_t>(1 - (ex->sen_mode % 4) / 2);
  ex->sen_mode_bits[2] = static_cast<uint8_t>(1 - ex->sen_mode % 2);
  return ZOLK_SUCCESS;
}

// The sensors' data types and word lengths, and the largest word length of the source.
int read_sensor_words(EX_INFO *ex, const desc_reader &read) {
  if (ex->n_sensors <= 0) {
    ir_replace_array(ex->sen_d_type, 0);
    return ONCE_NO_D_TYPE;
  }
  const size_t n = static_cast<size_t>(ex->n_sensors);
  if (!ir_replace_array(ex->sen_d_type, n)) return ONCE_NO_D_TYPE;
  int status = read.list(MUBE_D_TYPE, ex->sen_d_type, sizeof(uint8_t), 0, 0, ex->n_sensors);
  if (status != ZOLK_SUCCESS) return status;
  if (!ir_replace_array(ex->sen_tdw_len, n)) return ONCE_NO_TDW_LEN;
  status = read.list(MUBE_TDW_LEN, ex->sen_tdw_len, sizeof(uint8_t), 0, 0, ex->n_sensors);
  if (status != ZOLK_SUCCESS) return status;

  uint8_t largest = 0;
  for (size_t s = 0; s < n; ++s) largest = std::max(largest, ex->sen_tdw_len[s]);
  for (uint8_t c = 0; c < ex->n_cal_sets; ++c) largest = std::max(largest, ex->cal_word_len[c]);
  ex->max_tdw_len = largest;
  return ZOLK_SUCCESS;
}

// The per-table arrays (filled by ir_read_zox_update), the spin time offsets and the sensor
// status array (filled by ir_read_zox_update).
int make_table_and_sensor_arrays(EX_INFO *ex, const desc_reader &read) {
  if (!ir_replace_array(ex->tbl_types, ex->n_tbls)) return ONCE_NO_TBL_TYPE;
  if (!ir_replace_array(ex->tbl_vars, ex->n_tbls)) return ONCE_NO_TBL_VAR;
  if (!ir_replace_array(ex->tbl_expands, ex->n_tbls)) return ONCE_NO_TBL_EXPAND;

  const size_t n = static_cast<size_t>(ex->n_sensors);
  if (!ir_replace_array(ex->spin_time_off, n)) return ONCE_NO_SPIN_TIME_OFF;
  const int status =
      read.list(MUBE_SPIN_TIME_OFF, ex->spin_time_off, sizeof(int32_t), 0, 0, ex->n_sensors);
  if (status != ZOLK_SUCCESS) return status;
  if (!ir_replace_array(ex->sen_status, n)) return ONCE_NO_SEN_STATUS;
  return ZOLK_SUCCESS;
}

// A tensor-format description describes one value set per record and nothing to convert.
int check_tensor_description(const EX_INFO *ex) {
  if (ex->header_format != HEADER_TENSOR) return ZOLK_SUCCESS;
  if (ex->n_tbls != 0) return ONCE_TENSOR_TABLES;
  if (ex->n_cal_sets != 0) return ONCE_TENSOR_CAL_SETS;
  if (ex->max_nss != 1) return ONCE_TENSOR_MAX_NSS;
  if (ex->smp_id != 3) return ONCE_TENSOR_SMP_ID;
  if (ex->da_method != 0) return ONCE_TENSOR_DA_METHOD;
  if (ex->swp_len != 1) return ONCE_TENSOR_SWP_LEN;
  if (ex->sen_mode != 3 && ex->sen_mode != 7) return ONCE_TENSOR_SEN_MODE;
  return ZOLK_SUCCESS;
}

}  // namespace

int ir_read_zox_once(int16_t byear, int16_t bday, int32_t bsec, int32_t bns, int16_t eyear,
                     int16_t eday, int32_t esec, int32_t ens) {
  EX_INFO *ex = ginfo.cur_ex;
  ir_new_layout(ex);
  const desc_times times = ir_desc_times(byear, bday, bsec, bns, eyear, eday, esec, ens);
  const desc_reader read(times, IR_ONCE_RVAL);

  // Their counts are about to be read again.
  ir_free_sensor_tables(ex);
  ir_free_mode_tables(ex);

  int status = read.value(MUBE_MAX_NSS, &ex->max_nss);
  using step = int (*)(EX_INFO *, const desc_reader &);
  for (step next : {read_header_format, read_counts, read_cal_sets, read_record_layout,
                    read_sensor_mode, read_sensor_words, make_table_and_sensor_arrays}) {
    if (status == ZOLK_SUCCESS) status = next(ex, read);
  }
  if (status == ZOLK_SUCCESS) status = check_tensor_description(ex);
  if (status == ZOLK_SUCCESS) {
    status = ir_read_zox_update(byear, bday, bsec, bns, eyear, eday, esec, ens);
  }
  // A description read in part counts as unread, so that the next open reads it afresh.
  if (status != ZOLK_SUCCESS) ex->max_tdw_len = DESCRIPTION_UNREAD;
  return status;
}
