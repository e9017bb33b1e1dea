// The reading of one description table into memory for one sensor (or mode row): values read
// as they stand, read and converted, or computed from the table's polynomial coefficients.
#include "desc/mube/mube_codes.h"
#include "zolk_reader/description_values.h"
#include "zolk_reader/units.h"
#include "zolk_reader/zolk_internal.h"

namespace {

static_assert(sizeof(float) == sizeof(int32_t), "table values are read as 32-bit words");

enum : uint8_t { SIGNED_DATA = 1 };
constexpr int32_t OFFSET_FROM_DESCRIPTION = -1;

// Where the row's values begin in the table: the request's offset, else the description's
// offset for the row; when that is unset too, 0 for a table with critical actions (which set
// the offset as the data go). The window of n values from there must lie within the table.
int window_start(const table_request &request, int32_t n, const desc_reader &read,
                 int32_t *offset) {
  *offset = request.offset;
  int status;
  if (*offset == OFFSET_FROM_DESCRIPTION) {
    status = read.value(MUBE_TBL_OFF, offset, request.table, request.row);
    if (status != ZOLK_SUCCESS) return status;
  }
  if (*offset == OFFSET_FROM_DESCRIPTION) {
    int32_t critical_size = 0;
    status = read.value(MUBE_CRIT_ACT_SZ, &critical_size, request.table);
    if (status != ZOLK_SUCCESS) return status;
    if (critical_size == 0) return NEW_TBL_BAD_OFFSET;
    *offset = 0;
  }
  int32_t table_size = 0;
  status = read.value(MUBE_TBL_ELE_SZ, &table_size, request.table);
  if (status != ZOLK_SUCCESS) return status;
  if (*offset < 0 || static_cast<int64_t>(*offset) + n > table_size) return NEW_TBL_BAD_OFFSET;
  return ZOLK_SUCCESS;
}

// The table's scale size: 0 no scales, negative one scale for the row, positive one scale per
// value.
int read_scale_size(const table_request &request, const desc_reader &read, int32_t *size) {
  return read.value(MUBE_TBL_SCA_SZ, size, request.table);
}

// The scales of n values from offset into scales (one per value, all equal for a negative
// scale size); 0 scales when the size is 0.
int read_scales(const table_request &request, int32_t scale_size, int32_t offset, int32_t n,
                int8_t *scales, const desc_reader &read) {
  std::memset(scales, 0, static_cast<size_t>(n));
  if (scale_size == 0) return ZOLK_SUCCESS;
  if (scale_size > 0) return read.list(MUBE_TBL_SCA, scales, 1, request.table, offset, n);
  const int status = read.value(MUBE_TBL_SCA, &scales[0], request.table, request.row);
  for (int32_t i = 1; i < n; ++i) scales[i] = scales[0];
  return status;
}

// out[i] = words[i] x 10^scales[i]; out may be words.
void scale_words(const int32_t *words, const int8_t *scales, int32_t n, float *out) {
  for (int32_t i = 0; i < n; ++i) {
    int32_t word;
    std::memcpy(&word, &words[i], sizeof word);
    out[i] = static_cast<float>(word) * ir_tento(scales[i]);
  }
}

// Reads n values with their scales into the scratch space, laid out as n words, `between`
// bytes, then n scales, and converts them into out.
int read_scaled_values(const table_request &request, int32_t offset, int32_t n, float *out,
                       size_t between, const desc_reader &read) {
  const size_t count = static_cast<size_t>(n);
  int32_t *words = static_cast<int32_t *>(ir_tmp_space);
  int8_t *scales = reinterpret_cast<int8_t *>(words + count) + between;
  std::memset(words, 0, count * sizeof(int32_t));
  int32_t scale_size = 0;
  int status = read.list(MUBE_TBL, words, sizeof(int32_t), request.table, offset, n);
  if (status == ZOLK_SUCCESS) status = read_scale_size(request, read, &scale_size);
  if (status == ZOLK_SUCCESS) status = read_scales(request, scale_size, offset, n, scales, read);
  if (status != ZOLK_SUCCESS) return status;
  scale_words(words, scales, n, out);
  return ZOLK_SUCCESS;
}

// A table kept as the description stores it: n words, scaled in place when the table has scales.
int read_stored_tbl(const table_request &request, const desc_times &times) {
  const EX_INFO *ex = ginfo.cur_ex;
  const desc_reader read(times, IR_GET_NEW_RVAL);
  int64_t wanted = request.format;
  if (ex->tbl_types[request.table] == TBL_TYPE_PER_STEP) wanted *= ex->swp_len;
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(wanted, request.count));
  if (n <= 0) return ZOLK_SUCCESS;

  int32_t offset = 0;
  int32_t scale_size = 0;
  int status = window_start(request, n, read, &offset);
  if (status == ZOLK_SUCCESS) status = read_scale_size(request, read, &scale_size);
  if (status == ZOLK_SUCCESS) {
    status = read.list(MUBE_TBL, request.dest, sizeof(int32_t), request.table, offset, n);
  }
  if (status != ZOLK_SUCCESS || scale_size == 0) return status;

  if (!ir_grow_tmp_space(static_cast<size_t>(n))) return NEW_TBL_NO_SCRATCH;
  int8_t *scales = static_cast<int8_t *>(ir_tmp_space);
  status = read_scales(request, scale_size, offset, n, scales, read);
  if (status != ZOLK_SUCCESS) return status;
  scale_words(reinterpret_cast<const int32_t *>(request.dest), scales, n, request.dest);
  return ZOLK_SUCCESS;
}

}  // namespace

int ir_get_new_tbl(const table_request &request, const desc_times &times) {
  if (request.format == 0) return ir_read_in_tbl(request, times);
  if (request.format > 0 && request.expand) return ir_create_tbl(request, times);
  if (request.expand || request.format < 0) return ZOLK_SUCCESS;
  return read_stored_tbl(request, times);
}

int ir_read_in_tbl(const table_request &request, const desc_times &times) {
  const desc_reader read(times, IR_READ_IN_RVAL);
  const int32_t n = request.count;
  if (n <= 0) return ZOLK_SUCCESS;
  // A word and a scale per value.
  if (!ir_grow_tmp_space(static_cast<size_t>(n) * 5)) return READ_IN_NO_SCRATCH;
  int32_t offset = 0;
  const int status = window_start(request, n, read, &offset);
  if (status != ZOLK_SUCCESS) return status;
  return read_scaled_values(request, offset, n, request.dest, 0, read);
}

int ir_create_tbl(const table_request &request, const desc_times &times) {
  const EX_INFO *ex = ginfo.cur_ex;
  const desc_reader read(times, IR_CREATE_RVAL);
  const int32_t n_coefficients = request.format;
  if (request.count <= 0 || n_coefficients <= 0) return ZOLK_SUCCESS;
  // A word, a float and a scale per coefficient.
  const size_t count = static_cast<size_t>(n_coefficients);
  if (!ir_grow_tmp_space(count * 9)) return CREATE_NO_SCRATCH;
  int32_t offset = 0;
  int status = window_start(request, n_coefficients, read, &offset);
  if (status != ZOLK_SUCCESS) return status;
  float *coefficients = static_cast<float *>(ir_tmp_space) + count;
  status = read_scaled_values(request, offset, n_coefficients, coefficients, count * sizeof(float),
                              read);
  if (status != ZOLK_SUCCESS) return status;

  // Over the raw values of a signed sensor the table runs from -count/2.
  const bool signed_raw = ir_table_var(ex, request.table) == TBL_VAR_RAW && request.row >= 0 &&
                          request.row < ex->n_sensors && ex->sen_d_type[request.row] == SIGNED_DATA;
  const int32_t first_x = signed_raw ? -(request.count / 2) : 0;
  for (int32_t i = 0; i < request.count; ++i) {
    request.dest[i] = ir_poly_expand(static_cast<float>(first_x + i), coefficients, n_coefficients);
  }
  return ZOLK_SUCCESS;
}
