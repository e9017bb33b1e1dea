// The steps the table-driven conversions share: a sensor's tables, the sources of a table, and
// the application of one table code or combination code.
#include "zolk_reader/conversion_steps.h"

#include <algorithm>

#include "zolk_reader/table_records.h"
#include "zolk_reader/zolk_internal.h"

namespace {

// Type 1 marks a table that is not applied; vars 4 and 5 mark tables over mode values, which the
// sensor conversion skips.
enum : uint8_t { TABLE_NOT_APPLIED = 1, RAW_MODE_VAR = 4, PROCESSED_MODE_VAR = 5 };
constexpr uint8_t NO_KIND = 255;  // decodes to no number

// Gives a combination only when both arrays exist and the sensor and its combination index are in
// range; otherwise nullptr, so the table is skipped.
const SENSOR_COMBO *sensor_combo(const EX_INFO *ex, int16_t sensor) {
  if (ex->combos == nullptr || ex->combo_of == nullptr) return nullptr;
  if (sensor < 0 || sensor >= ex->n_sensors) return nullptr;
  const int16_t c = ex->combo_of[sensor];
  return c >= 0 && c < ex->n_combos ? &ex->combos[c] : nullptr;
}

bool sensor_described(const EX_INFO *ex, int16_t sensor) {
  return sensor >= 0 && sensor < ex->n_sensors && ex->sen_d_type != nullptr &&
         ex->sen_tdw_len != nullptr;
}

}  // namespace

// A count of -3 gives 0; a count of 500 with capacity 200 gives 200.
int32_t ir_delivered(int64_t count, size_t capacity) {
  if (count <= 0) return 0;
  return static_cast<int32_t>(std::min<uint64_t>(static_cast<uint64_t>(count), capacity));
}

// The checks run in order: table index and description arrays, then the skipped types, then the
// sensor's combination.
bool ir_sensor_table(int16_t sensor, int8_t t, TableView *view) {
  const EX_INFO *ex = ginfo.cur_ex;
  if (t < 0 || t >= ex->n_tbls || ex->tbl_types == nullptr || ex->tbl_vars == nullptr) {
    return false;
  }
  if (ex->tbl_types[t] == TABLE_NOT_APPLIED || ex->tbl_vars[t] == RAW_MODE_VAR ||
      ex->tbl_vars[t] == PROCESSED_MODE_VAR) {
    return false;
  }
  const SENSOR_COMBO *combo = sensor_combo(ex, sensor);
  if (combo == nullptr || t >= combo->n_tbls) return false;
  if (combo->tbl_count[t] <= 0 || combo->tbl_ptr[t] == nullptr) return false;
  *view = {combo->tbl_ptr[t],
           combo->tbl_count[t],
           combo->tbl_lowest != nullptr ? combo->tbl_lowest[t] : 0,
           combo->tbl_expand[t],
           combo->tbl_var[t],
           ex->tbl_types[t]};
  return true;
}

// Floats being built: start 0, n words, kind 0, raw 0 and repeat 1, so each value feeds one
// destination value.
TableSource ir_float_source(const float *dest, int32_t n) { return {dest, 0, n, 0, 0, 1}; }

int32_t ir_cal_delivered(const ZOX_DATA *zd) {
  return zd->cal_data != nullptr ? ir_delivered(zd->n_cal, zd->cal_data_cap) : 0;
}

// A negative count counts as 0, so it cannot pull the start of a later set backwards.
int32_t ir_cal_set_count(const ZOX_DATA *zd, int set) {
  if (set < 0 || set >= ginfo.cur_ex->n_cal_sets || zd->cal_counts == nullptr) return 0;
  return std::max<int32_t>(zd->cal_counts[set], 0);
}

// The start is the sum of the earlier sets' counts: with counts 4, 6 and 3, set 2 starts at 10.
int32_t ir_cal_set_start(const ZOX_DATA *zd, int set) {
  int32_t start = 0;
  for (int s = 0; s < set; ++s) start += ir_cal_set_count(zd, s);
  return start;
}

TableSource ir_cal_source(const ZOX_DATA *zd, int set, int32_t skip, int32_t repeat) {
  const EX_INFO *ex = ginfo.cur_ex;
  // By default the source points at cal_data with raw words, kind NO_KIND and no words.
  TableSource source{zd->cal_data, 0, 0, NO_KIND, 1, repeat};
  if (set < 0 || set >= ex->n_cal_sets || ex->cal_d_type == nullptr) return source;
  source.kind = ex->cal_d_type[set];
  if (skip < 0) return source;
  source.start = ir_cal_set_start(zd, set) + skip;
  const int32_t in_set = ir_cal_set_count(zd, set) - skip;
  const int32_t in_record = ir_cal_delivered(zd) - source.start;
  // With set 2 starting at 10 and skip 1, start is 11; the set holds 2 more, the record delivered
  // 12, so 1 is left, so n_words is 1. The result is never negative.
  source.n_words = std::max(std::min(in_set, in_record), 0);
  return source;
}

uint8_t ir_sensor_kind(int16_t sensor) {
  const EX_INFO *ex = ginfo.cur_ex;
  return sensor_described(ex, sensor) ? ex->sen_d_type[sensor] : NO_KIND;
}

uint8_t ir_sensor_bits(int16_t sensor) {
  const EX_INFO *ex = ginfo.cur_ex;
  return sensor_described(ex, sensor) ? ex->sen_tdw_len[sensor] : 0;
}

float *ir_destination(uint8_t buffer, float *permanent) {
  return buffer == 0 ? permanent : ir_buffer(buffer);
}

void ir_apply_table(const OperCode &op, const TableView &table, const TableSource &source,
                    float *dest, int32_t n, uint8_t sign_bits, const ZOX_DATA *zd) {
  const EX_INFO *ex = ginfo.cur_ex;
  ZOX_OPER_ARGS args;
  args.dest = dest;
  args.words = source.words;
  args.start = source.start;
  // A null word pointer gives no words, whatever n_words says.
  args.n_words = source.words != nullptr ? source.n_words : 0;
  args.table = table.values;
  args.table_count = table.count;
  args.lowest = table.lowest;
  args.elements = table.count;
  // A type 2 table holds one block per sweep step: a count of 64 with swp_len 16 gives 4 elements;
  // swp_len 0 gives 0 instead of dividing.
  if (table.type == 2) args.elements = ex->swp_len > 0 ? table.count / ex->swp_len : 0;
  args.n = n;
  args.look_up = table.expand;
  args.kind = source.kind;
  args.repeat = source.repeat;
  args.raw = source.raw;
  args.sign_bits = sign_bits;
  args.tbl_type = table.type;
  args.steps = zd->hdr_vals;
  args.n_steps = zd->hdr_vals != nullptr ? ir_delivered(zd->n_hdr_vals, zd->hdr_vals_cap) : 0;
  // The operator is chosen by slot; the code's function, if any, then works on the finished
  // destination.
  ZOX_OPER[op.slot](args);
  if (op.function != 0) ir_zox_ex_func(op.function, dest, n, zd);
}

void ir_apply_combination(const OperCode &op, float *permanent, int32_t n, const ZOX_DATA *zd) {
  // An intermediate combination always writes the permanent buffer from buffer 1; to and from are
  // not used.
  const bool intermediate = op.kind == OperCode::COMBINE_INTER;
  float *dest = intermediate ? permanent : ir_destination(op.to, permanent);
  const float *src = ir_buffer(intermediate ? 1 : op.from);
  COMBINE_OPER[op.slot](dest, src, n);
  if (op.function != 0) ir_zox_ex_func(op.function, dest, n, zd);
}
