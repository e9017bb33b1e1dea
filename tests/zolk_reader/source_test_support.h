// A test fixture that opens, positions and reads the installation's source ABC through the
// reader's public calls, and builders of its records.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "tests/zolk_reader/source_installation.h"
#include "zolk_reader/files_internal.h"

namespace zolksrc {

// A request_time.
struct When {
  int16_t year;
  int16_t day;
  int32_t sec;
  int32_t nsec = 0;
};

class SourceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Install(); }
  void SetUp() override;
  void TearDown() override;

  int Open(const When &begin, const When &end, char mode = 0);
  int Position(const When &begin, const When &end);
  int Read(int16_t sensor, char advance, char full = 1);
  int Reset(const When &begin, const When &end);

  int16_t version_ = 0;
  ZOX_DATA *rec_ = nullptr;
};

// The header of ABC's usual layout: sensors 0 .. n-1, steps 0 .. m-1, one second per sample.
zolk::fixtures::ZolkHeaderRecord Header(int16_t year, int16_t day, int n = 2, int m = 4);

// A value that tells where it was written: record, set, sensor position and step.
uint32_t Mark(int record, int set, int q, int s);

// A record at time_ms whose sets (count sets, n sensors by m steps) all refer to header_offset
// and hold Mark values.
zolk::fixtures::ZolkDataRecord MarkedRecord(int record, uint32_t time_ms, int32_t header_offset,
                                            int sets = 2, int n = 2, int m = 4);

// Mark values of one sensor's sweep.
std::vector<uint32_t> Marks(int record, int set, int q, int m = 4);

std::vector<uint32_t> Values(const ZOX_DATA *rec);

}  // namespace zolksrc
