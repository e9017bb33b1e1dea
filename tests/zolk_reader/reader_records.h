// Test helper: builds in memory what the reader's conversions read, without description or
// data files: the description values of one source (its EX_INFO), its sensor combinations and
// mode rows with their tables, and the values of a sensor read (ZOX_DATA).
//
// A ReaderRecords initialises the reader and creates the source on construction and releases
// the reader on destruction. The arrays it puts into the records are malloc'd, so the reader's
// release frees them; the tables of combinations and mode rows stay the helper's own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zolk_reader/table_records.h"
#include "zolk_reader/zolk.h"

namespace reader_fixture {

// One table of a sensor combination or a mode row.
struct Table {
  std::vector<float> values;  // none: the table does not apply (count 0, no pointer)
  uint8_t expand = 1;         // 1 look-up, 0 polynomial coefficients
  int var = 0;                // tbl_var (mode rows: 4 raw, 5 processed)
  int32_t lowest = 0;         // look-up index of values[0] (e.g. -128 for signed 8-bit words)
  uint8_t number = 0;         // mode rows: the description table number
};

class ReaderRecords {
 public:
  explicit ReaderRecords(uint32_t key = 1, const char *exten = "", int16_t version = 0);
  ~ReaderRecords();
  ReaderRecords(const ReaderRecords &) = delete;
  ReaderRecords &operator=(const ReaderRecords &) = delete;

  // The source's triple, and its record (located again, and made current, on every call).
  uint32_t key() const { return key_; }
  const char *exten() const { return exten_.c_str(); }
  int16_t version() const { return version_; }
  EX_INFO &source();

  void set_sweep(int16_t swp_len, uint8_t smp_id);
  // Per sensor: d_type and tdw_len; n_sensors is their number.
  void set_sensors(const std::vector<uint8_t> &d_types, const std::vector<uint8_t> &tdw_lens);
  // Per description table: tbl_type and tbl_var; n_tbls is their number.
  void set_tables(const std::vector<uint8_t> &types, const std::vector<int> &vars);
  // Per calibration set: d_type, word_len and use; n_cal_sets is their number.
  void set_cal_sets(const std::vector<uint8_t> &d_types, const std::vector<uint8_t> &word_lens,
                    const std::vector<int16_t> &uses);
  // Adds a combination whose tables are description tables 0, 1, ... and gives it to the
  // sensors named (the others keep theirs, or -1).
  void add_combination(const std::vector<Table> &tables, const std::vector<int16_t> &sensors);
  // The mode rows, one list of tables per row; n_status is their number.
  void set_modes(const std::vector<std::vector<Table>> &rows);

  // A new registered sensor record.
  ZOX_DATA *new_read();

 private:
  struct OwnedTables;
  void relink();

  uint32_t key_;
  std::string exten_;
  int16_t version_;
  std::vector<std::unique_ptr<OwnedTables>> combo_tables_;
  std::vector<std::unique_ptr<OwnedTables>> mode_tables_;
  std::vector<SENSOR_COMBO> combos_;
  std::vector<MODE_INFO> modes_;
};

// The values of one read, each replacing what the record held, with its count and capacity.
void set_data(ZOX_DATA *zd, const std::vector<uint32_t> &values);         // num_sample
void set_steps(ZOX_DATA *zd, const std::vector<int32_t> &steps);          // n_hdr_vals
void set_status_bytes(ZOX_DATA *zd, const std::vector<uint32_t> &bytes);  // n_hdr_bytes
// cal_data and the per-set counts (n_cal is their sum).
void set_cal(ZOX_DATA *zd, const std::vector<uint32_t> &values, const std::vector<int16_t> &counts);
void set_potential(ZOX_DATA *zd, const std::vector<float> &values);  // n_potential
void set_pitch(ZOX_DATA *zd, const std::vector<float> &values);      // n_pitch
void set_angles(ZOX_DATA *zd, const std::vector<float> &start, const std::vector<float> &stop);

}  // namespace reader_fixture
