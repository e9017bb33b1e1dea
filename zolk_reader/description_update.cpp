// The description values that may change from one description file of a source to the next:
// the end of the span, the fill value, the companion sources, the sensor statuses, the kinds of
// the tables and their order, the unit codes and the constants.
#include <cstdio>

#include "desc/mube/mube_codes.h"
#include "zolk_reader/description_values.h"
#include "zolk_reader/zolk_internal.h"

namespace {

// The end of the description's time span.
int read_span_end(EX_INFO *ex, const desc_reader &read) {
  const struct {
    int field;
    void *out;
  } values[] = {{MUBE_E_YEAR, &ex->e_year},
                {MUBE_E_DAY, &ex->e_day},
                {MUBE_E_MSEC, &ex->e_msec},
                {MUBE_E_USEC, &ex->e_usec}};
  for (const auto &v : values) {
    const int status = read.value(v.field, v.out);
    if (status != ZOLK_SUCCESS) return status;
  }
  return ZOLK_SUCCESS;
}

// The fill value (a tensor-format source must have one) and the companion sources wanted (a
// tensor-format source may have none).
int read_fill_and_companions(EX_INFO *ex, const desc_reader &read) {
  const bool tensor = ex->header_format == HEADER_TENSOR;
  int status = read.value(MUBE_FILL_FLAG, &ex->fill_flag);
  if (status != ZOLK_SUCCESS) return status;
  if (ex->fill_flag == 1) {
    if ((status = read.value(MUBE_FILL, &ex->fill)) != ZOLK_SUCCESS) return status;
  } else if (tensor) {
    return UPDATE_TENSOR_NO_FILL;
  }

  const struct {
    int field;
    uint8_t *wanted;
    int refused_for_tensor;
  } companions[] = {{MUBE_PA_DEFINED, &ex->pitch_wanted, UPDATE_TENSOR_PITCH},
                    {MUBE_SPIN_DEFINED, &ex->spin_wanted, UPDATE_TENSOR_SPIN},
                    {MUBE_POT_DEFINED, &ex->pot_wanted, UPDATE_TENSOR_POTENTIAL}};
  for (const auto &c : companions) {
    if ((status = read.value(c.field, c.wanted)) != ZOLK_SUCCESS) return status;
    if (*c.wanted != 0 && tensor) return c.refused_for_tensor;
  }
  return ZOLK_SUCCESS;
}

// An expand flag makes sense only for tables over raw values, sweep steps, calibration sets and
// raw mode values; on any other table it is cleared, with a notice.
void correct_expand_flag(EX_INFO *ex, uint8_t t) {
  const int8_t var = ir_table_var(ex, t);
  const bool computed_values =
      var == TBL_VAR_PROCESSED || var == TBL_VAR_POTENTIAL || var == TBL_VAR_PROCESSED_MODE;
  if (!computed_values || ex->tbl_expands[t] == 0) return;
  std::printf("\nTBL_EXPAND flag for table %d has been changed to 0.", t);
  std::printf("\nMUBE file should be corrected.\n");
  ex->tbl_expands[t] = 0;
}

// Each table's type, variable and expand flag.
int read_table_kinds(EX_INFO *ex, const desc_reader &read) {
  for (uint8_t t = 0; t < ex->n_tbls; ++t) {
    const struct {
      int field;
      uint8_t *out;
    } values[] = {{MUBE_TBL_TYPE, &ex->tbl_types[t]},
                  {MUBE_TBL_VAR, &ex->tbl_vars[t]},
                  {MUBE_TBL_EXPAND, &ex->tbl_expands[t]}};
    for (const auto &v : values) {
      const int status = read.value(v.field, v.out, t);
      if (status != ZOLK_SUCCESS) return status;
    }
    correct_expand_flag(ex, t);
  }
  return ZOLK_SUCCESS;
}

// The ordinary tables come first, so that their numbers are the first table numbers: no text or
// mode table may come before the last ordinary one.
int check_table_order(const EX_INFO *ex) {
  int last_ordinary = -1;
  for (int t = 0; t < ex->n_tbls; ++t) {
    if (ir_ordinary_table(ex, t)) last_ordinary = t;
  }
  for (int t = 0; t < last_ordinary; ++t) {
    if (!ir_ordinary_table(ex, t)) return ONCE_TABLE_ORDER;
  }
  return ZOLK_SUCCESS;
}

// The constant count, phi_method (0 when the description has none) and the unit codes of the
// timing values.
int read_units(EX_INFO *ex, const desc_reader &read) {
  int status = read.value(MUBE_N_CONSTS, &ex->n_consts);
  if (status != ZOLK_SUCCESS) return status;
  status = ir_read_mube(read.times(), &ex->phi_method, MUBE_PHI_METHOD, 0, 0, 1);
  if (status == MUBE_NOT_FOUND) {
    ex->phi_method = 0;
  } else if (status != ZOLK_SUCCESS) {
    return ir_mube_rval(status, IR_UPDATE_RVAL);
  }
  const struct {
    int field;
    uint8_t *out;
  } units[] = {{MUBE_DATA_LAT_UNITS, &ex->data_lat_units},
               {MUBE_SWP_RESET_UNITS, &ex->swp_reset_units},
               {MUBE_SEN_RESET_UNITS, &ex->sen_reset_units}};
  for (const auto &u : units) {
    if ((status = read.value(u.field, u.out)) != ZOLK_SUCCESS) return status;
  }
  return ZOLK_SUCCESS;
}

}  // namespace

int ir_read_zox_update(int16_t byear, int16_t bday, int32_t bsec, int32_t bns, int16_t eyear,
                       int16_t eday, int32_t esec, int32_t ens) {
  EX_INFO *ex = ginfo.cur_ex;
  ir_new_layout(ex);
  const desc_times times = ir_desc_times(byear, bday, bsec, bns, eyear, eday, esec, ens);
  const desc_reader read(times, IR_UPDATE_RVAL);

  int status = read_span_end(ex, read);
  if (status == ZOLK_SUCCESS) status = read_fill_and_companions(ex, read);
  if (status == ZOLK_SUCCESS) {
    status = read.list(MUBE_SEN_STATUS, ex->sen_status, sizeof(uint8_t), 0, 0, ex->n_sensors);
  }
  if (status == ZOLK_SUCCESS) status = read_table_kinds(ex, read);
  if (status == ZOLK_SUCCESS) status = check_table_order(ex);
  if (status == ZOLK_SUCCESS) status = read_units(ex, read);
  if (status != ZOLK_SUCCESS) return status;
  return ir_get_constants(times);
}
