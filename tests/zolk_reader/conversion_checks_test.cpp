// Tests of what convert_to_units checks before it converts: the data type, the entry list, the
// conversion buffers, the source and the public-call marker. Nothing is written on a refusal.
#include "conversion_fixture.h"

namespace conversion_test {
namespace {

class ConversionChecks : public Conversion {
 protected:
  void SetUp() override {
    src.set_sweep(4, 3);
    src.set_sensors({0}, {8});
    src.set_tables({0, 0, 0}, {0, 0, 0});
    src.add_combination({look_up({10, 20, 30, 40}), look_up({1, 2, 3, 4}), polynomial({1, 2})},
                        {0});
    reader_fixture::set_data(zd, {0, 1, 2});
  }
};

TEST_F(ConversionChecks, EntryListsAndDataTypes) {
  struct Case {
    const char *what;
    Entries entries;
    int8_t type;
    int expected;
  };
  const Case cases[] = {
      {"type 10", {}, 10, CONVERT_BAD_DATA_TYPE},
      {"type 127", {{0, 0}}, 127, CONVERT_BAD_DATA_TYPE},
      {"table past n_tbls", {{3, 0}}, 1, CONVERT_BAD_TABLE},
      {"table past n_tbls on 2001", {{0, 1000}, {5, 2001}}, 1, CONVERT_BAD_TABLE},
      {"table past n_tbls on FTXXO", {{0, 1000}, {0, 3000}, {4, 31002}}, 1, CONVERT_BAD_TABLE},
      {"negative table on a table code", {{-1, 0}}, 1, CONVERT_BAD_TABLE},
      {"type 5 still checks tables", {{3, 0}}, 5, CONVERT_BAD_TABLE},
      {"2000", {{0, 2000}}, 1, CONVERT_NO_OPERATION},
      {"FTXX0", {{0, 1000}, {0, 3000}, {0, 13000}}, 1, CONVERT_NO_OPERATION},
      {"negative code", {{0, -1}}, 1, CONVERT_NO_OPERATION},
      {"10000", {{0, 10000}}, 1, CONVERT_NO_OPERATION},
      {"100000", {{0, 100000}}, 1, CONVERT_NO_OPERATION},
      {"first error in list order", {{0, 2000}, {3, 0}}, 1, CONVERT_NO_OPERATION},
      {"2001 alone", {{0, 2001}}, 1, CONVERT_NO_INTERMEDIATE},
      {"2001 with buffer 3 only", {{0, 3000}, {0, 30001}, {0, 2001}}, 1, CONVERT_NO_INTERMEDIATE},
      {"reads unwritten buffer 3", {{0, 1000}, {0, 31002}}, 1, CONVERT_NO_ADVANCED},
      {"written after it is read", {{0, 1000}, {0, 31002}, {0, 3000}}, 1, ZOLK_SUCCESS},
      {"from buffer 2", {{0, 1000}, {0, 21001}}, 1, CONVERT_RESERVED_BUFFER},
      {"to buffer 2", {{0, 1000}, {0, 12001}}, 1, CONVERT_RESERVED_BUFFER},
      {"same buffers 1", {{0, 1000}, {0, 11001}}, 1, CONVERT_SAME_BUFFERS},
      {"same buffers 3", {{0, 3000}, {0, 33001}}, 1, CONVERT_SAME_BUFFERS},
      {"buffers 1 and 3", {{0, 1000}, {0, 3000}, {0, 31002}}, 1, ZOLK_SUCCESS},
      {"combination entry's table unused", {{-1, 2001}, {0, 1000}}, 1, ZOLK_SUCCESS},
      {"type 0", {{0, 1000}, {0, 2001}}, 0, ZOLK_SUCCESS},
      {"type -1", {}, -1, ZOLK_SUCCESS},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The output is filled with 7s, so any value the call writes shows up.
    std::vector<float> out(3, 7);
    EXPECT_EQ(convert(c.entries, out, {c.type}), c.expected);
    // Refused calls, and the types 0 and -1 that succeed, must leave every output value at 7.
    if (c.expected != ZOLK_SUCCESS || c.type <= 0) {
      EXPECT_EQ(out, std::vector<float>(3, 7)) << "output written";
    }
    // The public-call marker must be back at 0 after each call, whether it succeeded or was
    // refused.
    EXPECT_EQ(ginfo.in_call, 0);
  }
}

TEST_F(ConversionChecks, SourceNeverOpened) {
  std::vector<float> out(3, 7);
  const int8_t table = 0;
  const int32_t code = 0;
  // No source was ever opened under src.key() + 1, and no public call is in progress.
  EXPECT_EQ(convert_to_units(src.key() + 1, "", 0, zd, 0, 1, 0, 1, &table, &code, out.data(), 0, 0),
            CONVERT_NEVER_OPENED);
  EXPECT_EQ(out, std::vector<float>(3, 7));
  EXPECT_EQ(ginfo.in_call, 0);
}

TEST_F(ConversionChecks, InsideAPublicCallTheCurrentSourceIsUsed) {
  src.source();  // current
  // With the marker set, the key that was never opened is not refused. The current source converts
  // the data {0, 1, 2} through table 0's look-up {10, 20, 30, 40}, giving 10, 20, 30.
  ginfo.in_call = 1;
  std::vector<float> out(3);
  const int8_t table = 0;
  const int32_t code = 0;
  EXPECT_EQ(convert_to_units(src.key() + 1, "", 0, zd, 0, 1, 0, 1, &table, &code, out.data(), 0, 0),
            ZOLK_SUCCESS);
  EXPECT_EQ(out, (std::vector<float>{10, 20, 30}));
  EXPECT_EQ(ginfo.in_call, 1);  // the outer call clears it
  ginfo.in_call = 0;
}

TEST_F(ConversionChecks, BuffersThatCannotGrowRefuseBeforeWriting) {
  src.set_sweep(64, 3);  // 9 x 64 floats: more than the initial scratch space
  std::vector<float> out(3, 7);
  // Allocation fails from the first request on; -1 below turns the failures off again.
  ir_fail_allocation_after(0);
  EXPECT_EQ(convert({{0, 1000}, {0, 2001}}, out, {}), CONVERT_NO_BUFFER_SPACE);
  ir_fail_allocation_after(-1);
  EXPECT_EQ(out, std::vector<float>(3, 7));

  // With neither sweep steps nor values the buffers have no size, and the call is refused without
  // any allocation failing.
  src.set_sweep(0, 3);  // no sweep and no values: no buffers at all
  reader_fixture::set_data(zd, {});
  EXPECT_EQ(convert({{0, 1000}, {0, 2001}}, out, {}), CONVERT_NO_BUFFER_SPACE);
}

TEST_F(ConversionChecks, BuffersHoldEveryValueDeliveredEvenPastTheSweepLength) {
  std::vector<uint32_t> data(600);
  for (size_t i = 0; i < data.size(); ++i) data[i] = i % 4;
  // Values 0 to 3 repeat, so the 600 samples run far past the 4 steps of the sweep.
  reader_fixture::set_data(zd, data);  // 600 samples on a 4-step sweep
  const std::vector<float> out = sensor_values({{0, 1000}, {1, 3000}, {0, 31002}, {0, 2001}});
  for (size_t i = 0; i < data.size(); ++i) {
    // Each value d should come out as d + 9(d + 1); for example, d = 3 gives 39. ASSERT stops at
    // the first mismatch and reports its index.
    ASSERT_EQ(out[i], data[i] + 9.0f * (data[i] + 1)) << i;
  }
  // The scratch space must have grown to at least 9 × 600 floats, which is 21600 bytes with 4-byte
  // floats.
  EXPECT_GE(ir_tmp_bytes, 9 * 600 * sizeof(float));
}

}  // namespace
}  // namespace conversion_test
