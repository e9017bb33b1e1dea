// A source whose MUBE descriptions the tests write: an installation with one instrument and a
// dBase catalogue that lists a description of the source for each of two days, a plain
// description to vary, and the reader's record of the source made current.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/fixtures/desc_text_writer.h"
#include "tools/fixtures/mube_description_writer.h"
#include "zolk_reader/zolk_internal.h"

namespace desc_test {

using zolk::fixtures::MubeConstantDesc;
using zolk::fixtures::MubeDescription;
using zolk::fixtures::MubeTableDesc;

// The first of the two days the descriptions cover (each one day, from its midnight).
constexpr int16_t YEAR = 2004;
constexpr int16_t DAY = 10;

// A plain description of day DAY: 3 sensors (sensor 1 signed, 12 bits; the others 8 bits), one
// calibration set of 10-bit words, two statuses of 3 and 4 states, 4 sweep steps, no tables, no
// constants.
MubeDescription PlainDescription();

// A table of type 0 over raw values, with the format and offset per sensor (3 sensors) and the
// values, without scales.
MubeTableDesc RawTable(std::vector<int8_t> format, std::vector<int32_t> offset,
                       std::vector<int32_t> values);

class DescribedSource : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Writes d (its counts set from its lists) as the source's text description of the day it
  // begins and makes the source's record current; ex() is that record.
  void Describe(MubeDescription d);
  // Writes d's declarations without the top-level field `left_out`.
  void DescribeWithout(MubeDescription d, const std::string &left_out);
  EX_INFO *ex() const { return ginfo.cur_ex; }

  // The reader's routines over the second hour of DAY, or of another day.
  int ReadOnce();
  int ReadOnceOn(int16_t day);
  int ReadUpdateOn(int16_t day);
  int SensorCombo();
  int CheckCritical();
  int ModeInfo();
};

}  // namespace desc_test
