// The conversions of a sensor's data values (type 1) and of the sweep steps (type 2): the raw
// values are decoded into the output, then every entry applies a table or a combination.
#include <algorithm>

#include "zolk_reader/conversion_steps.h"
#include "zolk_reader/zolk_internal.h"

namespace {

enum : int8_t { VAR_RAW = 0, VAR_BUILT = 1, VAR_STEPS = 2, VAR_POTENTIAL = 3 };

// The count of values a table step covers: always the output's, or the length of the step's
// source (never more than the output's), which the combinations and tables that follow use too.
enum class StepCount { OUTPUT, SOURCE };

// A table's source for these conversions and the number of values the source covers.
struct Step {
  TableSource source;
  int32_t length;
};

// The source a table's variable names; false when the table is skipped. n_built is the number
// of values being built (the output's).
bool variable_source(int8_t var, int16_t sensor, const ZOX_DATA *zd, const float *dest,
                     int32_t n_built, Step *step) {
  const EX_INFO *ex = ginfo.cur_ex;
  switch (var) {
    case VAR_RAW:
      step->source = {zd->data,
                      0,
                      zd->data ? ir_delivered(zd->num_sample, zd->data_cap) : 0,
                      ir_sensor_kind(sensor),
                      1,
                      1};
      step->length = zd->num_sample;
      return true;
    case VAR_BUILT:
      step->source = ir_float_source(dest, n_built);
      step->length = n_built;
      return true;
    case VAR_STEPS:
      step->source = {
          zd->hdr_vals,       0, zd->hdr_vals ? ir_delivered(zd->n_hdr_vals, zd->hdr_vals_cap) : 0,
          ZOLK_KIND_UNSIGNED, 1, 1};
      step->length = std::max(zd->n_hdr_vals, 0);
      return true;
    case VAR_POTENTIAL:
      if (zd->n_potential == 0) return false;
      step->source = {zd->potential,
                      0,
                      zd->potential ? ir_delivered(zd->n_potential, zd->potential_cap) : 0,
                      0,
                      0,
                      1};
      step->length = zd->n_potential;
      return true;
    default:
      if (var > 0) return false;
      {
        const int set = -var - 1;
        const int16_t use = ex->cal_use != nullptr && set < ex->n_cal_sets ? ex->cal_use[set] : 0;
        step->source = ir_cal_source(zd, set, 0, use > 0 ? use : zd->num_sample);
        step->length = zd->num_sample;
      }
      return true;
  }
}

// Applies the num_tbls entries to out, which holds n_out values: a combination over the
// current count, a table of the sensor from the source its variable names into its
// destination. A table over raw or built values feeds `repeat` values from each word.
void apply_entries(int16_t sensor, uint8_t num_tbls, const int8_t *tbls, const int32_t *opers,
                   float *out, int32_t n_out, int32_t repeat, StepCount count, ZOX_DATA *zd) {
  int32_t n = n_out;
  const uint8_t bits = ir_sensor_bits(sensor);
  for (int i = 0; i < num_tbls; ++i) {
    const OperCode op = ir_decode_oper(opers[i]);
    if (op.kind == OperCode::COMBINE_INTER || op.kind == OperCode::COMBINE_BUFFERS) {
      ir_apply_combination(op, out, n, zd);
      continue;
    }
    TableView table;
    if (op.kind != OperCode::TABLE || !ir_sensor_table(sensor, tbls[i], &table)) continue;
    float *dest = ir_destination(op.buffer, out);
    Step step;
    if (!variable_source(table.var, sensor, zd, dest, n_out, &step)) continue;
    if (table.var >= 0) step.source.repeat = repeat;
    if (count == StepCount::SOURCE) n = std::min(step.length, n_out);
    ir_apply_table(op, table, step.source, dest, n, bits, zd);
  }
}

}  // namespace

void ir_convert_sensor_data(int16_t sensor, uint8_t num_tbls, const int8_t *tbls,
                            const int32_t *opers, float *out, uint8_t fill_flag, int32_t fill,
                            ZOX_DATA *zd) {
  const EX_INFO *ex = ginfo.cur_ex;
  const int32_t n = zd->num_sample;
  const int32_t have = zd->data != nullptr ? ir_delivered(n, zd->data_cap) : 0;
  ir_transfer_data(out, zd->data, have, ir_sensor_kind(sensor), ir_sensor_bits(sensor), 0);
  std::fill(out + have, out + n, ZOLK_FILL_VALUE);

  const int32_t repeat = ex->smp_id == 2 && n != 1 ? n : 1;
  apply_entries(sensor, num_tbls, tbls, opers, out, n, repeat, StepCount::OUTPUT, zd);

  if (!fill_flag) return;
  for (int32_t i = 0; i < have; ++i) {
    if (static_cast<int32_t>(zd->data[i]) == fill) out[i] = ZOLK_FILL_VALUE;
  }
}

void ir_convert_sweep_data(int16_t sensor, uint8_t num_tbls, const int8_t *tbls,
                           const int32_t *opers, float *out, ZOX_DATA *zd) {
  const int32_t n_out = std::max(zd->n_hdr_vals, 0);
  const int32_t have = zd->hdr_vals != nullptr ? ir_delivered(n_out, zd->hdr_vals_cap) : 0;
  ir_transfer_data(out, reinterpret_cast<const uint32_t *>(zd->hdr_vals), have, ZOLK_KIND_UNSIGNED,
                   0, 0);
  std::fill(out + have, out + n_out, ZOLK_FILL_VALUE);
  apply_entries(sensor, num_tbls, tbls, opers, out, n_out, 1, StepCount::SOURCE, zd);
}
