// The grouping of a source's wanted sensors into combinations that share their table offsets
// and critical status, so that each distinct case reads its tables once.
#include <vector>

#include "desc/mube/mube_codes.h"
#include "zolk_reader/sensor_tables.h"
#include "zolk_reader/zolk_internal.h"

namespace {

// What the grouping learns from the description, per table and sensor; freed on every way out.
struct combo_scratch {
  size_t n_sensors = 0;
  int32_t *offsets = nullptr;         // table t, sensor s at [t * n_sensors + s]
  uint8_t *status = nullptr;          // critical status numbers, as offsets; NO_STATUS unread
  uint8_t *critical = nullptr;        // per table: it has critical actions
  uint8_t *offsets_differ = nullptr;  // per table: a wanted sensor has another offset
  uint8_t *status_differs = nullptr;  // per table: a wanted sensor has another status number
  int critical_table = NO_STATUS;     // the first critical table over the data

  ~combo_scratch() {
    for (void *array :
         {static_cast<void *>(offsets), static_cast<void *>(status), static_cast<void *>(critical),
          static_cast<void *>(offsets_differ), static_cast<void *>(status_differs)}) {
      std::free(array);
    }
  }
  int32_t offset(int t, int s) const { return offsets[static_cast<size_t>(t) * n_sensors + s]; }
  uint8_t status_of(int t, int s) const { return status[static_cast<size_t>(t) * n_sensors + s]; }
};

bool wanted(const EX_INFO *ex, int s) {
  return ex->sensor_sel == nullptr || ex->sensor_sel[s] != 0;
}

int make_scratch(const EX_INFO *ex, combo_scratch *scratch) {
  const size_t cells = static_cast<size_t>(ex->n_tbls) * scratch->n_sensors;
  scratch->offsets = ir_zeroed_array<int32_t>(cells);
  scratch->status = ir_zeroed_array<uint8_t>(cells);
  if (scratch->offsets == nullptr || scratch->status == nullptr) return COMBO_NO_OFFSETS;
  std::memset(scratch->status, NO_STATUS, cells);
  scratch->critical = ir_zeroed_array<uint8_t>(ex->n_tbls);
  scratch->offsets_differ = ir_zeroed_array<uint8_t>(ex->n_tbls);
  scratch->status_differs = ir_zeroed_array<uint8_t>(ex->n_tbls);
  if (!scratch->critical || !scratch->offsets_differ || !scratch->status_differs) {
    return COMBO_NO_FLAGS;
  }
  return ZOLK_SUCCESS;
}

// Marks the tables with critical actions and counts them into combo_tbls.
int mark_critical_tables(EX_INFO *ex, combo_scratch *scratch, const desc_reader &read) {
  ex->combo_tbls = 0;
  for (int16_t t = 0; t < ex->n_tbls; ++t) {
    int32_t size = 0;
    const int status = read.value(MUBE_CRIT_ACT_SZ, &size, t);
    if (status != ZOLK_SUCCESS) return status;
    scratch->critical[t] = size != 0;
    if (size != 0) ++ex->combo_tbls;
  }
  return ZOLK_SUCCESS;
}

// The sensors' offsets in every table over the data, the status numbers of the critical ones,
// and which of them differ between the wanted sensors.
int ir_get_sensor_tables(const EX_INFO *ex, combo_scratch *scratch, const desc_times &times) {
  const desc_reader read(times, IR_GET_SENSOR_TABLES_RVAL);
  const size_t n = scratch->n_sensors;
  for (int16_t t = 0; t < ex->n_tbls; ++t) {
    const int8_t var = ir_table_var(ex, t);
    if (var == TBL_VAR_RAW_MODE || var == TBL_VAR_PROCESSED_MODE) continue;
    int status =
        read.list(MUBE_TBL_OFF, &scratch->offsets[t * n], sizeof(int32_t), t, 0, ex->n_sensors);
    if (status != ZOLK_SUCCESS) return status;
    if (!scratch->critical[t]) continue;
    status = read.list(MUBE_CRIT_STATUS, &scratch->status[t * n], 1, t, 0, ex->n_sensors);
    if (status != ZOLK_SUCCESS) return status;
    if (scratch->critical_table == NO_STATUS) scratch->critical_table = t;
  }

  int first = 0;
  while (first < ex->n_sensors && !wanted(ex, first)) ++first;
  for (int16_t t = 0; t < ex->n_tbls; ++t) {
    const int8_t var = ir_table_var(ex, t);
    if (var == TBL_VAR_RAW_MODE || var == TBL_VAR_PROCESSED_MODE) continue;
    for (int s = first + 1; s < ex->n_sensors; ++s) {
      if (!wanted(ex, s)) continue;
      if (scratch->offset(t, s) != scratch->offset(t, first)) scratch->offsets_differ[t] = 1;
      if (scratch->critical[t] && scratch->status_of(t, s) != scratch->status_of(t, first)) {
        scratch->status_differs[t] = 1;
      }
    }
  }
  return ZOLK_SUCCESS;
}

// A sensor's signature: its offsets in the tables whose offsets differ and, when a critical
// status differs, its status number in the critical table.
void signature_of(const EX_INFO *ex, const combo_scratch &scratch, bool by_status, int s,
                  int32_t *signature) {
  size_t k = 0;
  for (int t = 0; t < ex->n_tbls; ++t) {
    if (scratch.offsets_differ[t]) signature[k++] = scratch.offset(t, s);
  }
  if (by_status) signature[k] = scratch.status_of(scratch.critical_table, s);
}

// Numbers the combinations into combo_of and answers their count, or a code.
int ir_count_combo(EX_INFO *ex, const combo_scratch &scratch) {
  std::vector<int> sensors;
  for (int s = 0; s < ex->n_sensors; ++s) {
    if (wanted(ex, s)) sensors.push_back(s);
  }
  if (sensors.empty()) return COUNT_NO_SENSOR;
  for (int s : sensors) ex->combo_of[s] = 0;

  if (ex->combo_tbls >= 2) {
    for (size_t i = 0; i < sensors.size(); ++i) ex->combo_of[sensors[i]] = static_cast<int16_t>(i);
    return static_cast<int>(sensors.size());
  }
  bool by_offsets = false;
  bool by_status = false;
  for (int t = 0; t < ex->n_tbls; ++t) {
    by_offsets = by_offsets || scratch.offsets_differ[t];
    by_status = by_status || scratch.status_differs[t];
  }
  if (!by_offsets && !by_status) return 1;

  // Round after round, the first remaining sensor's signature takes the next number with every
  // remaining sensor that shares it.
  const size_t length = static_cast<size_t>(ex->n_tbls) + 1;
  uint8_t *remaining = ir_zeroed_array<uint8_t>(sensors.size());
  if (remaining == nullptr) return COUNT_NO_SENSOR;
  int32_t *reference = ir_zeroed_array<int32_t>(2 * length);
  if (reference == nullptr) {
    std::free(remaining);
    return COUNT_NO_SIGNATURE;
  }
  int32_t *candidate = reference + length;
  std::memset(remaining, 1, sensors.size());
  int16_t number = 0;
  for (size_t first = 0; first < sensors.size(); ++first) {
    if (!remaining[first]) continue;
    signature_of(ex, scratch, by_status, sensors[first], reference);
    for (size_t i = first; i < sensors.size(); ++i) {
      if (!remaining[i]) continue;
      signature_of(ex, scratch, by_status, sensors[i], candidate);
      if (std::memcmp(reference, candidate, length * sizeof(int32_t)) != 0) continue;
      ex->combo_of[sensors[i]] = number;
      remaining[i] = 0;
    }
    ++number;
  }
  std::free(remaining);
  std::free(reference);
  return number;
}

// The critical records of combination c, one per critical table in table order, still empty.
int make_critical_records(EX_INFO *ex, SENSOR_COMBO *combo, const combo_scratch &scratch) {
  if (ex->combo_tbls == 0) return ZOLK_SUCCESS;
  combo->crit = ir_zeroed_array<CRITICAL_INFO>(ex->combo_tbls);
  if (combo->crit == nullptr) return INIT_NO_CRITICAL;
  int j = 0;
  for (int t = 0; t < ex->n_tbls; ++t) {
    if (!scratch.critical[t]) continue;
    combo->crit[j].table = static_cast<uint8_t>(t);
    combo->crit[j].status = NO_STATUS;
    combo->crit[j].last_offset = -1;
    combo->crit[j].last_status = -1;
    ++j;
  }
  return ZOLK_SUCCESS;
}

// Each combination's word length, critical records and tables, read for its first sensor.
int ir_init_sensor_ptr(EX_INFO *ex, int count, const combo_scratch &scratch,
                       const desc_times &times) {
  for (int16_t c = 0; c < count; ++c) {
    SENSOR_COMBO *combo = &ex->combos[c];
    int first = -1;
    for (int s = 0; s < ex->n_sensors; ++s) {
      if (ex->combo_of[s] != c) continue;
      if (first < 0) first = s;
      combo->max_tdw_len = std::max(combo->max_tdw_len, ex->sen_tdw_len[s]);
    }
    int status = make_critical_records(ex, combo, scratch);
    if (status == ZOLK_SUCCESS) status = ir_get_tbl_info(static_cast<int16_t>(first), c, times);
    if (status != ZOLK_SUCCESS) return status;

    for (int j = 0; j < ex->combo_tbls; ++j) {
      CRITICAL_INFO *record = &combo->crit[j];
      if (scratch.critical_table == NO_STATUS) continue;
      record->status = scratch.status_of(record->table, first);
      if (record->status == NO_STATUS) continue;
      status = ir_get_critical_info(record->table, j, static_cast<int16_t>(first), c, times);
      if (status != ZOLK_SUCCESS) return status;
    }
  }
  return ZOLK_SUCCESS;
}

int build_combinations(EX_INFO *ex, const desc_times &times) {
  const desc_reader read(times, IR_SENSOR_COMBO_RVAL);
  combo_scratch scratch;
  scratch.n_sensors = static_cast<size_t>(std::max<int16_t>(ex->n_sensors, 0));
  int status = make_scratch(ex, &scratch);
  if (status == ZOLK_SUCCESS) status = mark_critical_tables(ex, &scratch, read);
  if (status == ZOLK_SUCCESS) status = ir_get_sensor_tables(ex, &scratch, times);
  if (status != ZOLK_SUCCESS) return status;

  ex->combo_of = ir_zeroed_array<int16_t>(scratch.n_sensors);
  if (ex->combo_of == nullptr) return COMBO_NO_INDEXES;
  for (size_t s = 0; s < scratch.n_sensors; ++s) ex->combo_of[s] = -1;
  const int count = ir_count_combo(ex, scratch);
  if (count < 0) return count;

  ex->combos = ir_zeroed_array<SENSOR_COMBO>(static_cast<size_t>(count));
  if (ex->combos == nullptr) return COMBO_NO_RECORDS;
  ex->n_combos = static_cast<int16_t>(count);
  return ir_init_sensor_ptr(ex, count, scratch, times);
}

}  // namespace

int ir_sensor_combo(int16_t byear, int16_t bday, int32_t bsec, int32_t bns, int16_t eyear,
                    int16_t eday, int32_t esec, int32_t ens) {
  EX_INFO *ex = ginfo.cur_ex;
  ir_free_sensor_tables(ex);
  const int status =
      build_combinations(ex, ir_desc_times(byear, bday, bsec, bns, eyear, eday, esec, ens));
  if (status != ZOLK_SUCCESS) ir_free_sensor_tables(ex);
  return status;
}
