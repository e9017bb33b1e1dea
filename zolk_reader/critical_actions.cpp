// Critical actions: tables whose read position follows an instrument status byte. The offsets
// per state come from the description; each new header record may move a table to the offset of
// its status byte's new state.
#include "desc/mube/mube_codes.h"
#include "zolk_reader/sensor_tables.h"
#include "zolk_reader/zolk_internal.h"

namespace {

constexpr int32_t NO_OFFSET = -1;

// The governing status byte of a critical record in the current header record, or -1 when the
// header has no such byte.
int status_byte(const EX_INFO *ex, const CRITICAL_INFO &record) {
  const PTR_REC *ptrs = ex->ptrs;
  if (ptrs == nullptr || ptrs->status_bytes == nullptr || ptrs->n_status_bytes == nullptr) {
    return -1;
  }
  if (record.status >= *ptrs->n_status_bytes) return -1;
  return ptrs->status_bytes[record.status];
}

// Re-reads the record's table into its place in the combination at the offset of state b.
int apply_state(SENSOR_COMBO *combo, CRITICAL_INFO *record, int b, int16_t sensor,
                const desc_times &times) {
  if (b == record->last_status) return ZOLK_SUCCESS;
  // A state the description gives no offset for is refused, never read beyond the offsets.
  if (b >= record->n_states || record->offsets[b] == NO_OFFSET) {
    return CRITICAL_STATE_WITHOUT_OFFSET;
  }
  const int32_t offset = record->offsets[b];
  if (offset == record->last_offset) return ZOLK_SUCCESS;
  record->last_status = static_cast<int16_t>(b);
  record->last_offset = offset;

  const uint8_t t = record->table;
  if (t >= combo->n_tbls) return CRITICAL_TABLE_NOT_FOUND;
  const int32_t format = combo->tbl_format[t];
  if (format < 0) return ZOLK_SUCCESS;
  const table_request request{sensor,
                              t,
                              combo->tbl_expand[t],
                              static_cast<int8_t>(format),
                              combo->tbl_ptr[t] + combo->tbl_lowest[t],
                              combo->tbl_count[t],
                              offset};
  return ir_get_new_tbl(request, times);
}

}  // namespace

int ir_get_critical_info(uint8_t t, int j, int16_t sensor, int16_t c, const desc_times &times) {
  const EX_INFO *ex = ginfo.cur_ex;
  CRITICAL_INFO *record = &ex->combos[c].crit[j];
  const desc_reader read(times, IR_GET_CRIT_RVAL);
  int status = read.value(MUBE_CRIT_STATUS, &record->status, t, sensor);
  if (status != ZOLK_SUCCESS) return status;
  int16_t states = 0;
  if ((status = read.value(MUBE_STATES, &states, 0, record->status)) != ZOLK_SUCCESS) {
    return status;
  }
  record->n_states = std::max<int16_t>(states, 0);
  std::free(record->offsets);
  record->offsets = ir_zeroed_array<int32_t>(static_cast<size_t>(record->n_states));
  if (record->offsets == nullptr) return CRITICAL_NO_OFFSETS;
  for (int32_t i = 0; i < record->n_states; ++i) record->offsets[i] = NO_OFFSET;

  int16_t first = 0;
  if ((status = read.value(MUBE_CRIT_OFF, &first, t, sensor)) != ZOLK_SUCCESS) return status;
  int32_t size = 0;
  if ((status = read.value(MUBE_CRIT_ACT_SZ, &size, t)) != ZOLK_SUCCESS) return status;
  // Only the states whose offsets the description's list holds get one.
  const int32_t n = std::min<int32_t>(record->n_states, size - first);
  if (first < 0 || n <= 0) return ZOLK_SUCCESS;
  return read.list(MUBE_CRIT_ACTION, record->offsets, sizeof(int32_t), t, first, n);
}

int ir_check_critical_status(int16_t byear, int16_t bday, int32_t bsec, int32_t bns, int16_t eyear,
                             int16_t eday, int32_t esec, int32_t ens) {
  EX_INFO *ex = ginfo.cur_ex;
  if (ex->combo_tbls == 0) return ZOLK_SUCCESS;
  IrPublicCall call;
  const desc_times times = ir_desc_times(byear, bday, bsec, bns, eyear, eday, esec, ens);

  for (int16_t s = 0; s < ex->n_sensors && ex->combo_of != nullptr; ++s) {
    const int16_t c = ex->combo_of[s];
    if (c < 0 || c >= ex->n_combos || ex->combos[c].crit == nullptr) continue;
    SENSOR_COMBO *combo = &ex->combos[c];
    for (int j = 0; j < ex->combo_tbls; ++j) {
      CRITICAL_INFO *record = &combo->crit[j];
      if (record->status == NO_STATUS) continue;
      const int b = status_byte(ex, *record);
      // A status number beyond the header's status bytes is refused, never read past them.
      if (b < 0) return CRITICAL_STATUS_NOT_IN_HEADER;
      const int status = apply_state(combo, record, b, s, times);
      if (status != ZOLK_SUCCESS) return status;
    }
  }
  return ZOLK_SUCCESS;
}
