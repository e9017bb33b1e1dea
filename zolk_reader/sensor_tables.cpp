// The ordinary tables of each sensor combination: their formats, sizes and values, read for the
// combination's first sensor, and the release of the combinations.
#include "desc/mube/mube_codes.h"
#include "zolk_reader/sensor_tables.h"
#include "zolk_reader/zolk_internal.h"

namespace {

enum : uint8_t { SIGNED_DATA = 1 };
// A look-up table over words of more bits would hold more values than a table can index.
constexpr uint8_t LARGEST_INDEXED_BITS = 30;

bool make_table_arrays(SENSOR_COMBO *combo, size_t n) {
  combo->n_tbls = static_cast<uint8_t>(n);
  combo->tbl_ptr = ir_zeroed_array<float *>(n);
  combo->tbl_count = ir_zeroed_array<int32_t>(n);
  combo->tbl_lowest = ir_zeroed_array<int32_t>(n);
  combo->tbl_expand = ir_zeroed_array<uint8_t>(n);
  combo->tbl_var = ir_zeroed_array<int8_t>(n);
  combo->tbl_format = ir_zeroed_array<int32_t>(n);
  return combo->tbl_ptr && combo->tbl_count && combo->tbl_lowest && combo->tbl_expand &&
         combo->tbl_var && combo->tbl_format;
}

void free_combo(SENSOR_COMBO *combo, uint8_t n_critical) {
  std::free(combo->values);
  std::free(combo->tbl_ptr);
  std::free(combo->tbl_count);
  std::free(combo->tbl_lowest);
  std::free(combo->tbl_expand);
  std::free(combo->tbl_var);
  std::free(combo->tbl_format);
  if (combo->crit != nullptr) {
    for (uint8_t j = 0; j < n_critical; ++j) std::free(combo->crit[j].offsets);
  }
  std::free(combo->crit);
  *combo = SENSOR_COMBO{};
}

// Each ordinary table's variable, format for the sensor and expand flag.
int read_formats(const EX_INFO *ex, int16_t sensor, SENSOR_COMBO *combo, const desc_times &times) {
  const desc_reader read(times, IR_GET_TBL_INFO_RVAL);
  for (int16_t t = 0; t < combo->n_tbls; ++t) {
    const int8_t var = ir_table_var(ex, t);
    const uint8_t type = ex->tbl_types[t];
    int8_t format = 0;
    const int status = read.value(MUBE_TBL_FMT, &format, t, sensor);
    if (status != ZOLK_SUCCESS) return status;
    if (format == 0 && type == TBL_TYPE_PER_STEP && var >= 0) return TBL_INFO_FORMAT_0_TYPE_2;
    if (format == 0 && type == TBL_TYPE_PLAIN && var == TBL_VAR_PROCESSED) {
      return TBL_INFO_FORMAT_0_PROCESSED;
    }
    combo->tbl_var[t] = var;
    combo->tbl_format[t] = format;
    if (format <= 0) {
      combo->tbl_expand[t] = 1;
    } else {
      combo->tbl_expand[t] = type == TBL_TYPE_PER_STEP ? 0 : ex->tbl_expands[t];
    }
  }
  return ZOLK_SUCCESS;
}

// 2^bits, or TBL_INFO_NO_VALUES when a table of that many values could not be indexed.
int64_t values_per_word(uint8_t bits) {
  if (bits > LARGEST_INDEXED_BITS) return TBL_INFO_NO_VALUES;
  return int64_t{1} << bits;
}

// The number of values of combination table t, or a negative code. A table of format 0, or an
// expanded one, holds one value per source value (per sweep step too for a format-0 table of
// type 2 over a calibration set); any other holds its format's values, per sweep step when it
// is not of type 0.
int64_t table_size(const EX_INFO *ex, const SENSOR_COMBO *combo, int t) {
  const int32_t format = combo->tbl_format[t];
  const int8_t var = combo->tbl_var[t];
  if (var < 0 && -var - 1 >= ex->n_cal_sets) return TBL_SIZE_NO_CAL_SET;
  if (format < 0) return 0;
  const int64_t swp_len = std::max<int16_t>(ex->swp_len, 0);
  const int64_t per_step = ex->tbl_types[t] != TBL_TYPE_PLAIN ? swp_len : 1;
  const int64_t stored = format * per_step;

  if (format > 0 && !combo->tbl_expand[t]) return var <= TBL_VAR_POTENTIAL ? stored : 0;
  if (var < 0) {
    const int64_t values = values_per_word(ex->cal_word_len[-var - 1]);
    return format == 0 && values > 0 ? values * per_step : values;
  }
  switch (var) {
    case TBL_VAR_RAW:
      return values_per_word(combo->max_tdw_len);
    case TBL_VAR_SWEEP_STEP:
      return swp_len;
    case TBL_VAR_POTENTIAL:
      return format == 0 ? swp_len : stored;
    case TBL_VAR_PROCESSED:
      return format == 0 ? 0 : stored;
    default:
      return 0;
  }
}

}  // namespace

int ir_tbl_size(int16_t c, int64_t *size) {
  const EX_INFO *ex = ginfo.cur_ex;
  SENSOR_COMBO *combo = &ex->combos[c];
  *size = 0;
  for (int t = 0; t < combo->n_tbls; ++t) {
    const int64_t count = table_size(ex, combo, t);
    if (count < 0) return static_cast<int>(count);
    if (count > INT32_MAX) return TBL_INFO_NO_VALUES;
    combo->tbl_count[t] = static_cast<int32_t>(count);
    *size += count;
  }
  if (*size > INT32_MAX) return TBL_INFO_NO_VALUES;
  return ZOLK_SUCCESS;
}

int ir_get_tbl_info(int16_t sensor, int16_t c, const desc_times &times) {
  const EX_INFO *ex = ginfo.cur_ex;
  SENSOR_COMBO *combo = &ex->combos[c];
  size_t n_ordinary = 0;
  for (int t = 0; t < ex->n_tbls; ++t) n_ordinary += ir_ordinary_table(ex, t) ? 1 : 0;
  if (n_ordinary == 0) return ZOLK_SUCCESS;

  if (!make_table_arrays(combo, n_ordinary)) return TBL_INFO_NO_ARRAYS;
  int status = read_formats(ex, sensor, combo, times);
  if (status != ZOLK_SUCCESS) return status;
  int64_t size = 0;
  if ((status = ir_tbl_size(c, &size)) != ZOLK_SUCCESS) return status;
  if (size > 0) {
    combo->values = ir_zeroed_array<float>(static_cast<size_t>(size));
    if (combo->values == nullptr) return TBL_INFO_NO_VALUES;
  }

  float *next = combo->values;
  for (uint8_t t = 0; t < combo->n_tbls; ++t) {
    const int32_t format = combo->tbl_format[t];
    if (format < 0) continue;
    const int32_t count = combo->tbl_count[t];
    const table_request request{sensor, t, combo->tbl_expand[t], static_cast<int8_t>(format), next,
                                count,  -1};
    if ((status = ir_get_new_tbl(request, times)) != ZOLK_SUCCESS) return status;
    combo->tbl_ptr[t] = next;
    next += count;
    // An expanded table over a signed sensor's raw values is addressed from its middle, so that
    // raw value -count/2 finds its first entry.
    if (ex->sen_d_type[sensor] == SIGNED_DATA && combo->tbl_var[t] == TBL_VAR_RAW && format > 0 &&
        combo->tbl_expand[t]) {
      combo->tbl_ptr[t] += count / 2;
      combo->tbl_lowest[t] = -(count / 2);
    }
  }
  return ZOLK_SUCCESS;
}

void ir_free_sensor_tables(EX_INFO *ex) {
  if (ex->combos != nullptr) {
    for (int16_t c = 0; c < ex->n_combos; ++c) free_combo(&ex->combos[c], ex->combo_tbls);
  }
  std::free(ex->combos);
  ex->combos = nullptr;
  ex->n_combos = 0;
  ex->combo_tbls = 0;
  std::free(ex->combo_of);
  ex->combo_of = nullptr;
}
