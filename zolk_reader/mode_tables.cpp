// The mode (status) records of a source: for each status row, the tables over its raw or
// processed mode values, read for that row.
#include "desc/mube/mube_codes.h"
#include "zolk_reader/description_values.h"
#include "zolk_reader/table_records.h"
#include "zolk_reader/zolk_internal.h"

namespace {

// The per-table arrays of a record with n mode tables; false when memory fails.
bool make_table_arrays(MODE_INFO *mode, size_t n) {
  // All arrays start zeroed, so tbl_ptr stays null until ir_get_mode_tbl assigns a slice. When one
  // allocation fails, the others still stay in the record for free_mode.
  mode->n_tbls = static_cast<uint8_t>(n);
  mode->tbl_ptr = ir_zeroed_array<float *>(n);
  mode->tbl_count = ir_zeroed_array<int32_t>(n);
  mode->tbl_format = ir_zeroed_array<int32_t>(n);
  mode->tbl_expand = ir_zeroed_array<uint8_t>(n);
  mode->tbl_var = ir_zeroed_array<uint8_t>(n);
  mode->tbl_num = ir_zeroed_array<uint8_t>(n);
  return mode->tbl_ptr && mode->tbl_count && mode->tbl_format && mode->tbl_expand &&
         mode->tbl_var && mode->tbl_num;
}

// Resets the record to MODE_INFO{}, so its pointers are null and n_tbls is 0 afterwards.
void free_mode(MODE_INFO *mode) {
  std::free(mode->values);
  std::free(mode->tbl_ptr);
  std::free(mode->tbl_count);
  std::free(mode->tbl_format);
  std::free(mode->tbl_expand);
  std::free(mode->tbl_var);
  std::free(mode->tbl_num);
  *mode = MODE_INFO{};
}

// Each mode table's number, variable, format for the row and expand flag.
int read_formats(const EX_INFO *ex, int16_t row, MODE_INFO *mode, const desc_times &times) {
  // j advances only for mode tables, in order of t. Entry j therefore matches the j-th mode table,
  // which is the order the arrays were sized for.
  const desc_reader read(times, IR_GET_MODE_TBL_RVAL);
  uint8_t j = 0;
  for (int t = 0; t < ex->n_tbls; ++t) {
    if (!ir_mode_table(ex, t)) continue;
    int8_t format = 0;
    const int status = read.value(MUBE_TBL_FMT, &format, static_cast<int16_t>(t), row);
    if (status != ZOLK_SUCCESS) return status;
    const uint8_t type = ex->tbl_types[t];
    // Format 0 is refused for per-step tables and for plain tables over processed mode values.
    if (format == 0 && type == TBL_TYPE_PER_STEP) return MODE_FORMAT_0_TYPE_2;
    if (format == 0 && type == TBL_TYPE_PLAIN && ir_table_var(ex, t) == TBL_VAR_PROCESSED_MODE) {
      return MODE_FORMAT_0_PROCESSED;
    }
    mode->tbl_num[j] = static_cast<uint8_t>(t);
    mode->tbl_var[j] = ex->tbl_vars[t];
    mode->tbl_format[j] = format;
    // A zero or negative format always expands. A positive one never expands a per-step table and
    // otherwise takes the description's expand flag.
    if (format <= 0) {
      mode->tbl_expand[j] = 1;
    } else {
      mode->tbl_expand[j] = type == TBL_TYPE_PER_STEP ? 0 : ex->tbl_expands[t];
    }
    ++j;
  }
  return ZOLK_SUCCESS;
}

}  // namespace

// Counts come from the row's state count, the format and swp_len. For example, with 4 states, a
// format-0 table counts 4, and a non-expanded per-step table of format 3 with swp_len 10 counts
// 30. A negative format counts 0.
int ir_mode_tbl_size(int16_t row, int64_t *size, const desc_times &times) {
  const EX_INFO *ex = ginfo.cur_ex;
  MODE_INFO *mode = &ex->modes[row];
  const desc_reader read(times, IR_MODE_TBL_SIZE_RVAL);
  int16_t states = 0;
  const int status = read.value(MUBE_STATES, &states, 0, row);
  if (status != ZOLK_SUCCESS) return status;

  *size = 0;
  for (uint8_t j = 0; j < mode->n_tbls; ++j) {
    const int32_t format = mode->tbl_format[j];
    int64_t count = 0;
    if (format == 0 || (format > 0 && mode->tbl_expand[j])) {
      // A negative state count is taken as 0.
      count = std::max<int16_t>(states, 0);  // one value per state of the row's status
    } else if (format > 0) {
      count = format;
      // Only non-plain tables repeat their format values once per sweep step.
      if (ex->tbl_types[mode->tbl_num[j]] != TBL_TYPE_PLAIN) {
        count *= std::max<int16_t>(ex->swp_len, 0);
      }
    }
    mode->tbl_count[j] = static_cast<int32_t>(count);
    *size += count;
  }
  return ZOLK_SUCCESS;
}

// Works in a fixed order: arrays, formats, sizes, one block for all values, and then one
// consecutive slice per table, filled by ir_get_new_tbl.
int ir_get_mode_tbl(int16_t row, const desc_times &times) {
  const EX_INFO *ex = ginfo.cur_ex;
  MODE_INFO *mode = &ex->modes[row];
  size_t n_mode_tables = 0;
  for (int t = 0; t < ex->n_tbls; ++t) n_mode_tables += ir_mode_table(ex, t) ? 1 : 0;
  // A row without mode tables keeps null arrays and n_tbls 0.
  if (n_mode_tables == 0) return ZOLK_SUCCESS;

  // On any failure below, what was already allocated stays in the row until ir_free_mode_tables.
  if (!make_table_arrays(mode, n_mode_tables)) return MODE_NO_TABLE_INFO;
  int status = read_formats(ex, row, mode, times);
  if (status != ZOLK_SUCCESS) return status;
  int64_t size = 0;
  if ((status = ir_mode_tbl_size(row, &size, times)) != ZOLK_SUCCESS) return status;
  // The total must fit an int32_t count, or no values are allocated.
  if (size > INT32_MAX) return MODE_NO_VALUES;
  if (size > 0) {
    mode->values = ir_zeroed_array<float>(static_cast<size_t>(size));
    if (mode->values == nullptr) return MODE_NO_VALUES;
  }

  float *next = mode->values;
  for (uint8_t j = 0; j < mode->n_tbls; ++j) {
    // Negative-format tables have count 0 and get neither a slice nor a read.
    if (mode->tbl_format[j] < 0) continue;
    mode->tbl_ptr[j] = next;
    const table_request request{row,
                                mode->tbl_num[j],
                                mode->tbl_expand[j],
                                static_cast<int8_t>(mode->tbl_format[j]),
                                next,
                                mode->tbl_count[j],
                                -1};
    if ((status = ir_get_new_tbl(request, times)) != ZOLK_SUCCESS) return status;
    // Slices follow each other in j order, so together they cover exactly size values.
    next += mode->tbl_count[j];
  }
  return ZOLK_SUCCESS;
}

// Replaces any earlier mode records with one record per status row. It stops at the first row that
// fails, and earlier rows stay filled.
int ir_get_mode_info(int16_t byear, int16_t bday, int32_t bsec, int32_t bns, int16_t eyear,
                     int16_t eday, int32_t esec, int32_t ens) {
  EX_INFO *ex = ginfo.cur_ex;
  const desc_times times = ir_desc_times(byear, bday, bsec, bns, eyear, eday, esec, ens);
  ir_free_mode_tables(ex);
  if (ex->n_status == 0) return ZOLK_SUCCESS;
  ex->modes = ir_zeroed_array<MODE_INFO>(ex->n_status);
  if (ex->modes == nullptr) return MODE_NO_RECORDS;
  for (int16_t row = 0; row < ex->n_status; ++row) {
    const int status = ir_get_mode_tbl(row, times);
    if (status != ZOLK_SUCCESS) return status;
  }
  return ZOLK_SUCCESS;
}

// Frees the mode records with their tables.
void ir_free_mode_tables(EX_INFO *ex) {
  if (ex->modes != nullptr) {
    // Rows are freed up to the current n_status.
    for (int16_t row = 0; row < ex->n_status; ++row) free_mode(&ex->modes[row]);
  }
  std::free(ex->modes);
  ex->modes = nullptr;
}
