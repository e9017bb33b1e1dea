// Setting a companion source up from its primary's description: its data key from the
// section's hierarchy names, the tables that convert its values, and the opening of the
// companion instance with one record per sensor.
#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/db/db.h"
#include "desc/mube/mube_codes.h"
#include "zolk_reader/companion_averaging.h"

// Returns at the first name the reader cannot give, and *key is written only when the catalogue
// finds the five names.
int ir_companion_data_key(const desc_reader &read, const int fields[5], uint32_t *key) {
  std::string names[5];
  for (int i = 0; i < 5; ++i) {
    const char *text = nullptr;
    const int status = read.value(fields[i], &text);
    if (status != ZOLK_SUCCESS) return status;
    // The text belongs to the open description: it is copied, never cut in place.
    names[i] = text != nullptr ? text : "";
    // find answers npos when there is no blank, so min keeps the whole name; "ALPHA BETA" becomes
    // "ALPHA", and a name starting with a blank becomes empty.
    names[i].resize(std::min(names[i].size(), names[i].find(' ')));
  }
  DataKey found = 0;
  const int status = get_data_key(names[0].c_str(), names[1].c_str(), names[2].c_str(),
                                  names[3].c_str(), names[4].c_str(), &found);
  if (status != ZOLK_SUCCESS) return status;
  *key = found;
  return ZOLK_SUCCESS;
}

int ir_companion_section_key(const desc_reader &read, int present_field, const int names[5],
                             uint32_t *key) {
  *key = 0;
  char present = 0;
  const int status = read.value(present_field, &present);
  // With no section flagged, or a failed read, this answers the read's status with *key left 0, so
  // an absent section answers 1 and key 0.
  if (status != ZOLK_SUCCESS || !present) return status;
  return ir_companion_data_key(read, names, key);
}

int ir_companion_tables(const desc_reader &read, mube_rval_base base, int count_field,
                        int tbls_field, int opers_field, int no_memory, COMPANION_SOURCE *src) {
  // The arrays from an earlier set-up are freed first; num_tbls stays 0 until the very end, so a
  // failure on any later step leaves no partial table list counted.
  std::free(src->tbls);
  std::free(src->opers);
  src->tbls = nullptr;
  src->opers = nullptr;
  src->num_tbls = 0;
  int16_t count = 0;
  int status = read.value(count_field, &count);
  // A count of zero or below answers the reader's status with no tables.
  if (status != ZOLK_SUCCESS || count <= 0) return status;
  if (count > UINT8_MAX) return ir_mube_rval(MUBE_TOO_LONG, base);

  const size_t n = size_t(count);
  src->tbls = static_cast<int8_t *>(ir_malloc(n));
  src->opers = static_cast<int32_t *>(ir_malloc(n * sizeof(int32_t)));
  if (src->tbls == nullptr || src->opers == nullptr) return no_memory;
  // Table numbers arrive as 16-bit values in a scratch list so that out-of-range ones can be
  // mapped below, for instance 200 or -5 to -1.
  std::vector<int16_t> numbers(n);
  status = read.list(tbls_field, numbers.data(), sizeof(int16_t), 0, 0, count);
  if (status == ZOLK_SUCCESS) {
    status = read.list(opers_field, src->opers, sizeof(int32_t), 0, 0, count);
  }
  if (status != ZOLK_SUCCESS) return status;
  for (size_t i = 0; i < n; ++i) {
    src->tbls[i] = numbers[i] >= 0 && numbers[i] <= INT8_MAX ? int8_t(numbers[i]) : int8_t(-1);
  }
  src->num_tbls = uint8_t(count);
  return ZOLK_SUCCESS;
}

int ir_open_companion(uint32_t key, const char *exten, int16_t version, const request_time &begin,
                      const request_time &end, const int16_t *sensors, ZOX_DATA **records, int n,
                      uint8_t role, int non_scalar) {
  // Stops at the first sensor that cannot be selected or given a record; records made before it
  // stay in records.
  int status = ir_file_setup(key, exten, version, begin, end);
  for (int i = 0; i < n && status == ZOLK_SUCCESS; ++i) {
    status = select_sensor(key, exten, version, sensors[i]);
    if (status == ZOLK_SUCCESS) status = create_zox_data_structure(&records[i]);
  }
  if (status != ZOLK_SUCCESS) return status;
  if (ir_locate_ex(key, exten, version, 0) != ZOLK_SUCCESS) return LOCATE_EX_NOT_FOUND;
  EX_INFO *companion = ginfo.cur_ex;
  // Only a scalar companion (smp_id 2) is accepted.
  if (companion->smp_id != 2) return non_scalar;
  companion->mode_version = companion->version;
  companion->mode_role = role;
  // During an experiment reset the positioned mark is cleared, so that file_pos positions the
  // instance again.
  if (ir_inside_reset_exp) companion->positioned = 0;
  return ZOLK_SUCCESS;
}

int ir_companion_open(COMPANION_SOURCE *src, const request_time &begin, const request_time &end,
                      int non_scalar) {
  // Sized by PITCH_COMPONENTS, so n_components must not exceed it.
  int16_t sensors[PITCH_COMPONENTS];
  ZOX_DATA *records[PITCH_COMPONENTS] = {};
  for (int c = 0; c < src->n_components; ++c) sensors[c] = src->comp[c].sensor;
  const int status = ir_open_companion(src->data_key, src->exten, src->version, begin, end, sensors,
                                       records, src->n_components, src->mode_role, non_scalar);
  // Copied back even on failure: records made before it are kept, and the rest stay nullptr.
  for (int c = 0; c < src->n_components; ++c) src->comp[c].record = records[c];
  return status;
}
