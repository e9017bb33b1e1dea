// Test helper: in-memory description values, tables and sensor reads for the reader.
#include "reader_records.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "zolk_reader/zolk_internal.h"

namespace reader_fixture {

namespace {

// A malloc'd copy of values (null when there are none), replacing *array.
template <typename T>
void replace_array(T *&array, const std::vector<T> &values) {
  // Frees the previous array first, so calling this again on the same field releases the old
  // block. No values leave the field null. The copy is made with malloc so the reader's own
  // release can free it.
  std::free(array);
  array = nullptr;
  if (values.empty()) return;
  array = static_cast<T *>(std::malloc(values.size() * sizeof(T)));
  if (array == nullptr) throw std::bad_alloc();
  std::memcpy(array, values.data(), values.size() * sizeof(T));
}

template <typename T>
std::vector<T> narrowed(const std::vector<int> &values) {
  // Converts each int to T as written; for an unsigned T a value out of range wraps, so 300
  // becomes 44 for uint8_t.
  return std::vector<T>(values.begin(), values.end());
}

}  // namespace

// The per-table arrays of one combination or mode row.
struct ReaderRecords::OwnedTables {
  std::vector<std::vector<float>> values;
  std::vector<float *> ptrs;
  std::vector<int32_t> counts, lowest, formats;
  std::vector<uint8_t> expand, mode_vars, numbers;
  std::vector<int8_t> vars;

  // One entry per table goes into each parallel array, so index i refers to tables[i] in every
  // array. A combination or mode row keeps pointers to these arrays' data, so an OwnedTables must
  // not change once built; the unique_ptr holders keep it at a fixed address.
  explicit OwnedTables(const std::vector<Table> &tables) {
    for (const Table &t : tables) {
      values.push_back(t.values);
      counts.push_back(static_cast<int32_t>(t.values.size()));
      lowest.push_back(t.lowest);
      // Every table's format is 0.
      formats.push_back(0);
      expand.push_back(t.expand);
      // The same var is kept signed for combinations (tbl_var) and unsigned for mode rows.
      vars.push_back(static_cast<int8_t>(t.var));
      mode_vars.push_back(static_cast<uint8_t>(t.var));
      numbers.push_back(t.number);
    }
    // Offsets each pointer by lowest so that ptr[lowest] is values[0]. For example, with lowest
    // -128, ptr[-128] is values[0] and ptr[-127] is values[1]. An empty table gets a null pointer,
    // and its count is 0.
    for (size_t i = 0; i < tables.size(); ++i) {
      ptrs.push_back(values[i].empty() ? nullptr : values[i].data() - lowest[i]);
    }
  }
};

ReaderRecords::ReaderRecords(uint32_t key, const char *exten, int16_t version)
    : key_(key), exten_(exten), version_(version) {
  init_zolk();
  // The last argument 1 asks the look-up to create the record; any other status throws.
  if (ir_locate_ex(key_, exten, version_, 1) != ZOLK_SUCCESS) {
    throw std::runtime_error("cannot create the source record");
  }
}

// combos and modes point into this object's vectors, not into malloc'd memory, so they are
// detached first. If the source cannot be located, the reader is released anyway.
ReaderRecords::~ReaderRecords() {
  // The tables are the helper's: unlink them before the reader frees its records.
  if (ir_locate_ex(key_, exten_.c_str(), version_, 0) == ZOLK_SUCCESS) {
    ginfo.cur_ex->combos = nullptr;
    ginfo.cur_ex->n_combos = 0;
    ginfo.cur_ex->modes = nullptr;
    ginfo.cur_ex->n_status = 0;
  }
  free_experiment_info();
}

EX_INFO &ReaderRecords::source() {
  // Locating again makes this source ginfo.cur_ex, so every setter below writes to this source.
  if (ir_locate_ex(key_, exten_.c_str(), version_, 0) != ZOLK_SUCCESS) {
    throw std::runtime_error("the source record is gone");
  }
  return *ginfo.cur_ex;
}

void ReaderRecords::set_sweep(int16_t swp_len, uint8_t smp_id) {
  EX_INFO &ex = source();
  ex.swp_len = swp_len;
  ex.smp_id = smp_id;
}

void ReaderRecords::set_sensors(const std::vector<uint8_t> &d_types,
                                const std::vector<uint8_t> &tdw_lens) {
  EX_INFO &ex = source();
  ex.n_sensors = static_cast<int16_t>(d_types.size());
  replace_array(ex.sen_d_type, d_types);
  replace_array(ex.sen_tdw_len, tdw_lens);
  // Resets every sensor to no combination (-1). Calling this after add_combination drops those
  // assignments, so sensors must be set first.
  replace_array(ex.combo_of, std::vector<int16_t>(d_types.size(), -1));
}

void ReaderRecords::set_tables(const std::vector<uint8_t> &types, const std::vector<int> &vars) {
  EX_INFO &ex = source();
  ex.n_tbls = static_cast<uint8_t>(types.size());
  replace_array(ex.tbl_types, types);
  replace_array(ex.tbl_vars, narrowed<uint8_t>(vars));
}

void ReaderRecords::set_cal_sets(const std::vector<uint8_t> &d_types,
                                 const std::vector<uint8_t> &word_lens,
                                 const std::vector<int16_t> &uses) {
  EX_INFO &ex = source();
  ex.n_cal_sets = static_cast<uint8_t>(d_types.size());
  replace_array(ex.cal_d_type, d_types);
  replace_array(ex.cal_word_len, word_lens);
  // cal_block holds the uses followed by as many zero counts, in one malloc'd block. For uses {3,
  // 5} the block is {3, 5, 0, 0}; cal_use points at it and cal_count at block + 2. With no uses,
  // both pointers are null.
  std::vector<int16_t> block(uses);
  block.resize(2 * uses.size(), 0);
  replace_array(ex.cal_block, block);
  ex.cal_use = ex.cal_block;
  ex.cal_count = ex.cal_block != nullptr ? ex.cal_block + uses.size() : nullptr;
}

void ReaderRecords::add_combination(const std::vector<Table> &tables,
                                    const std::vector<int16_t> &sensors) {
  combo_tables_.push_back(std::make_unique<OwnedTables>(tables));
  OwnedTables &owned = *combo_tables_.back();
  SENSOR_COMBO combo{};
  combo.tbl_ptr = owned.ptrs.data();
  combo.tbl_count = owned.counts.data();
  combo.tbl_lowest = owned.lowest.data();
  combo.tbl_expand = owned.expand.data();
  combo.tbl_var = owned.vars.data();
  combo.tbl_format = owned.formats.data();
  combo.n_tbls = static_cast<uint8_t>(tables.size());
  // push_back may move combos_, so relink below points ex.combos at the current storage again.
  combos_.push_back(combo);

  EX_INFO &ex = source();
  for (int16_t sensor : sensors) {
    // Sensor numbers are checked against the n_sensors set by set_sensors. The combination's index
    // is its position in combos_.
    if (sensor < 0 || sensor >= ex.n_sensors) throw std::out_of_range("no such sensor");
    ex.combo_of[sensor] = static_cast<int16_t>(combos_.size() - 1);
  }
  relink();
}

void ReaderRecords::set_modes(const std::vector<std::vector<Table>> &rows) {
  // Replaces all earlier mode rows; relink then points ex.modes at the new ones.
  mode_tables_.clear();
  modes_.clear();
  for (const std::vector<Table> &row : rows) {
    mode_tables_.push_back(std::make_unique<OwnedTables>(row));
    OwnedTables &owned = *mode_tables_.back();
    MODE_INFO mode{};
    mode.tbl_ptr = owned.ptrs.data();
    mode.tbl_count = owned.counts.data();
    mode.tbl_expand = owned.expand.data();
    mode.tbl_var = owned.mode_vars.data();
    mode.tbl_format = owned.formats.data();
    mode.tbl_num = owned.numbers.data();
    mode.n_tbls = static_cast<uint8_t>(row.size());
    modes_.push_back(mode);
  }
  relink();
}

void ReaderRecords::relink() {
  EX_INFO &ex = source();
  // An empty list is given to the reader as null with count 0. The counts are narrowed to the
  // record's field widths.
  ex.combos = combos_.empty() ? nullptr : combos_.data();
  ex.n_combos = static_cast<int16_t>(combos_.size());
  ex.modes = modes_.empty() ? nullptr : modes_.data();
  ex.n_status = static_cast<uint8_t>(modes_.size());
}

ZOX_DATA *ReaderRecords::new_read() {
  ZOX_DATA *zd = nullptr;
  // Any status other than success is reported as bad_alloc.
  if (create_zox_data_structure(&zd) != ZOLK_SUCCESS) throw std::bad_alloc();
  return zd;
}

void set_data(ZOX_DATA *zd, const std::vector<uint32_t> &values) {
  replace_array(zd->data, values);
  // The count is narrowed to 16 bits, while the capacity keeps the full size.
  zd->num_sample = static_cast<uint16_t>(values.size());
  zd->data_cap = values.size();
}

void set_steps(ZOX_DATA *zd, const std::vector<int32_t> &steps) {
  replace_array(zd->hdr_vals, steps);
  zd->n_hdr_vals = static_cast<int32_t>(steps.size());
  zd->hdr_vals_cap = steps.size();
}

void set_status_bytes(ZOX_DATA *zd, const std::vector<uint32_t> &bytes) {
  replace_array(zd->hdr_bytes, bytes);
  zd->n_hdr_bytes = static_cast<uint8_t>(bytes.size());
  zd->hdr_bytes_cap = bytes.size();
}

void set_cal(ZOX_DATA *zd, const std::vector<uint32_t> &values,
             const std::vector<int16_t> &counts) {
  replace_array(zd->cal_data, values);
  replace_array(zd->cal_counts, counts);
  // n_cal is the sum of the per-set counts, not the number of values; for counts {1, 2, 1, 3} it
  // is 7.
  int32_t total = 0;
  for (int16_t c : counts) total += c;
  zd->n_cal = total;
  zd->cal_data_cap = values.size();
}

void set_potential(ZOX_DATA *zd, const std::vector<float> &values) {
  replace_array(zd->potential, values);
  zd->n_potential = static_cast<uint16_t>(values.size());
  zd->potential_cap = values.size();
}

void set_pitch(ZOX_DATA *zd, const std::vector<float> &values) {
  replace_array(zd->pitch, values);
  zd->n_pitch = static_cast<uint16_t>(values.size());
  zd->pitch_cap = values.size();
}

void set_angles(ZOX_DATA *zd, const std::vector<float> &start, const std::vector<float> &stop) {
  // start and stop share one malloc'd block owned through start_az, and stop_az points into it.
  // For start {95, 185} and stop {185, 275}, the block is {95, 185, 185, 275} and stop_az is
  // start_az + 2.
  std::vector<float> block(start);
  block.insert(block.end(), stop.begin(), stop.end());
  replace_array(zd->start_az, block);
  zd->stop_az = zd->start_az != nullptr ? zd->start_az + start.size() : nullptr;
  // n_angles and angle_cap come from start alone.
  zd->n_angles = static_cast<uint16_t>(start.size());
  zd->angle_cap = start.size();
}

}  // namespace reader_fixture
