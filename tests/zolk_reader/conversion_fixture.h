// The fixture of the convert_to_units tests: one source with a sensor read, and a call that
// takes its entry list as {table, code} pairs.
#pragma once

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "reader_records.h"
#include "zolk_reader/units.h"
#include "zolk_reader/zolk_internal.h"

namespace conversion_test {

using reader_fixture::Table;
using Entries = std::vector<std::pair<int, int32_t>>;  // {table number, operator code}

const float FILL = ZOLK_FILL_VALUE;

// A look-up table and a polynomial (coefficients in order of power).
inline Table look_up(std::vector<float> values, int var = 0) { return {std::move(values), 1, var}; }
inline Table polynomial(std::vector<float> c, int var = 0) { return {std::move(c), 0, var}; }

// The arguments of a call besides the entries.
struct Call {
  int8_t type = 1;
  int16_t sensor = 0;
  uint8_t cal_set = 0;
  uint8_t fill_flag = 0;
  int32_t fill = 0;
};

class Conversion : public ::testing::Test {
 protected:
  // Converts with the entries into out (sized by the caller).
  int convert(const Entries &entries, std::vector<float> &out, Call call) {
    std::vector<int8_t> tables;
    std::vector<int32_t> codes;
    for (const auto &entry : entries) {
      tables.push_back(static_cast<int8_t>(entry.first));
      codes.push_back(entry.second);
    }
    return convert_to_units(src.key(), src.exten(), src.version(), zd, call.sensor, call.type,
                            call.cal_set, static_cast<uint8_t>(entries.size()), tables.data(),
                            codes.data(), out.data(), call.fill_flag, call.fill);
  }

  // Sensor data (type 1) of sensor 0 converted into num_sample values.
  std::vector<float> sensor_values(const Entries &entries, Call call = {}) {
    std::vector<float> out(zd->num_sample, -1);
    EXPECT_EQ(convert(entries, out, call), ZOLK_SUCCESS);
    return out;
  }

  // The first n values of conversion buffer b.
  static std::vector<float> buffer(int b, int n) {
    return std::vector<float>(ir_buffer(b), ir_buffer(b) + n);
  }

  reader_fixture::ReaderRecords src;
  ZOX_DATA *zd = src.new_read();
};

}  // namespace conversion_test
