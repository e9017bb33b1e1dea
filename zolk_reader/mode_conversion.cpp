// The conversion of one mode (status) byte of the header (type 4) through the tables of its
// mode row.
#include "zolk_reader/conversion_steps.h"
#include "zolk_reader/table_records.h"
#include "zolk_reader/zolk_internal.h"

namespace {

enum : uint8_t { TABLE_NOT_APPLIED = 1, RAW_MODE_VAR = 4, PROCESSED_MODE_VAR = 5 };

// The position of table t among the mode row's tables, or -1.
int find_mode_table(const MODE_INFO *mode, int8_t t) {
  if (mode == nullptr) return -1;
  for (int q = 0; q < mode->n_tbls; ++q) {
    if (mode->tbl_num[q] == static_cast<uint8_t>(t)) return q;
  }
  return -1;
}

}  // namespace

// Converts the header's mode byte mode_number into out[0] by applying each operator in order.
// Combination operators act on the value so far, table operators map it through the matching table
// of the mode row, and other kinds are skipped. On success it answers ZOLK_SUCCESS; otherwise it
// answers the first failure code, and out may then be partly converted.
int ir_convert_mode_data(int16_t mode_number, uint8_t num_tbls, const int8_t *tbls,
                         const int32_t *opers, float *out, ZOX_DATA *zd) {
  const EX_INFO *ex = ginfo.cur_ex;
  // With no header byte array the count is 0, so the check below rejects every mode_number.
  const int32_t n_bytes =
      zd->hdr_bytes != nullptr ? ir_delivered(zd->n_hdr_bytes, zd->hdr_bytes_cap) : 0;
  // The check comes before the read, so only delivered bytes are ever read.
  if (mode_number < 0 || mode_number >= n_bytes) return CONVERT_MODE_BAD_NUMBER;
  out[0] = static_cast<float>(zd->hdr_bytes[mode_number]);

  const MODE_INFO *mode =
      ex->modes != nullptr && mode_number < ex->n_status ? &ex->modes[mode_number] : nullptr;
  for (int i = 0; i < num_tbls; ++i) {
    const OperCode op = ir_decode_oper(opers[i]);
    if (op.kind == OperCode::COMBINE_INTER || op.kind == OperCode::COMBINE_BUFFERS) {
      ir_apply_combination(op, out, 1, zd);
      continue;
    }
    if (op.kind != OperCode::TABLE) continue;
    const int8_t t = tbls[i];
    const int q = find_mode_table(mode, t);
    // A table named by an operator but absent from the row ends the conversion.
    if (q < 0) return CONVERT_MODE_NO_TABLE;
    if (ex->tbl_types == nullptr || ex->tbl_vars == nullptr) continue;
    if (ex->tbl_types[t] == TABLE_NOT_APPLIED) continue;
    if (ex->tbl_vars[t] != RAW_MODE_VAR && ex->tbl_vars[t] != PROCESSED_MODE_VAR) {
      return CONVERT_MODE_BAD_VARIABLE;
    }
    // Tables with no values, such as those of negative format, which ir_get_mode_tbl gives no
    // slice, leave the value unchanged.
    if (mode->tbl_count[q] <= 0 || mode->tbl_ptr[q] == nullptr) continue;

    float *dest = ir_destination(op.buffer, out);
    const TableView table{mode->tbl_ptr[q],
                          mode->tbl_count[q],
                          0,
                          mode->tbl_expand[q],
                          static_cast<int8_t>(mode->tbl_var[q]),
                          ex->tbl_types[t]};
    // Raw-variable tables read the header byte itself, with the bytes from mode_number onward as
    // their range. Processed ones read the value already converted into dest.
    const TableSource source =
        mode->tbl_var[q] == RAW_MODE_VAR
            ? TableSource{zd->hdr_bytes,      mode_number, n_bytes - mode_number,
                          ZOLK_KIND_UNSIGNED, 1,           1}
            : ir_float_source(dest, 1);
    ir_apply_table(op, table, source, dest, 1, 0, zd);
  }
  return ZOLK_SUCCESS;
}
