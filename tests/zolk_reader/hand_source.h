// A source made by hand for tests of the record-level routines: its EX_INFO filled as a
// description would fill it, opened on a header and a data file written by the ZOLK writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/fixtures/zolk_writer.h"
#include "zolk_reader/files_internal.h"

namespace handsrc {

struct CalSet {
  int16_t use = 0;
  uint8_t scope = 1;
  uint8_t target = 1;
};

// The description values the record routines read.
struct Description {
  int16_t n_sensors = 2;
  int16_t swp_len = 3;
  int16_t max_packing = 1;
  int16_t max_nss = 1;
  int32_t data_len = 64;
  uint8_t nano_defined = 0;
  uint8_t smp_id = 0;
  uint8_t sen_mode = 3;
  uint8_t da_method = 0;
  uint8_t word_len = 8;  // max_tdw_len
  uint8_t header_format = 1;
  int16_t rank = -1;
  std::vector<int32_t> rank_lengths;
  uint8_t phi_method = 0;
  uint8_t lat_units = 250, swp_reset_units = 250, sen_reset_units = 250;  // microseconds
  std::vector<CalSet> cal_sets;
  std::vector<float> consts;          // 4 (6 with phi_method 1) blocks of n_sensors
  std::vector<int32_t> time_offsets;  // per sensor
  std::vector<int32_t> spin_time_offsets;
  int16_t btime_sec = 0;  // negative: real-time mode
};

// The writer's record layout of a description.
zolk::fixtures::ZolkRecordLayout LayoutOf(const Description &description);

// Creates the source (key 1, extension "", version 0) and opens the two files.
EX_INFO *Open(const Description &description, const std::string &header_path,
              const std::string &data_path);

// Reads the header record at the header file's position and the next data record, and puts
// the cursors on its first sensor set with the header applied. Answers the first status other
// than 1.
int LoadNextRecord();

// Decodes the current sensor set for the sensor at list position p (sensor number `sensor`)
// into rec: sizes rec, fills the times, data and calibration values and the angles.
int Decode(int32_t p, int16_t sensor, char full, ZOX_DATA *rec);

std::vector<uint32_t> Data(const ZOX_DATA *rec);
std::vector<uint32_t> CalData(const ZOX_DATA *rec);

}  // namespace handsrc
