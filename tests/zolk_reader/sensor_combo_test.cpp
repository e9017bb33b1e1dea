// Sensor combinations over text MUBE descriptions: the grouping of the wanted sensors, the tables
// each combination reads (stored, read in, computed, centred for signed sensors), their sizes,
// and the critical actions that move a table with the instrument's status bytes.
#include <cstring>

#include <gtest/gtest.h>

#include "tests/zolk_reader/description_fixture.h"
#include "zolk_reader/sensor_tables.h"

namespace {

using namespace desc_test;

// The fixture builds on DescribedSource: Describe loads a text description into the current
// record, and ReadOnce reads it before SensorCombo groups the sensors.
class SensorCombos : public DescribedSource {
 protected:
  // Describes d, reads it and marks the wanted sensors (3 of them).
  void Open(const MubeDescription &d, std::vector<uint8_t> wanted = {1, 1, 1}) {
    Describe(d);
    ASSERT_EQ(ReadOnce(), ZOLK_SUCCESS);
    // sensor_sel is malloc'd because the record owns it and frees it on release. There is one byte
    // per sensor, and 1 means wanted.
    ex()->sensor_sel = static_cast<uint8_t *>(std::malloc(wanted.size()));
    std::memcpy(ex()->sensor_sel, wanted.data(), wanted.size());
  }

  std::vector<int16_t> CombinationOf() const {
    // Holds one entry per sensor: the index of its combination, or -1 if the sensor is not wanted.
    return std::vector<int16_t>(ex()->combo_of, ex()->combo_of + ex()->n_sensors);
  }

  // Values n of combination c's table t.
  std::vector<float> Values(int c, int t, int n) const {
    // tbl_ptr may point into the middle of the values for a signed sensor, so index 0 here is that
    // table's zero.
    const float *values = ex()->combos[c].tbl_ptr[t];
    return std::vector<float>(values, values + n);
  }
  // The same values as the 32-bit words the description stores.
  std::vector<int32_t> Words(int c, int t, int n) const {
    std::vector<int32_t> words(static_cast<size_t>(n));
    // memcpy reads the float slots' bits as integers, since unscaled stored tables keep the
    // description's raw 32-bit words.
    std::memcpy(words.data(), ex()->combos[c].tbl_ptr[t], words.size() * sizeof(int32_t));
    return words;
  }
};

TEST_F(SensorCombos, SensorsSharingEverythingMakeOneCombination) {
  MubeDescription d = PlainDescription();
  // Format 2 at offset 1 over {3, 4, 5} gives a two-value window of {4, 5}. Sensor 1 is not
  // wanted, so it gets -1 and its 12-bit width is ignored.
  d.tables = {RawTable({2, 2, 2}, {1, 1, 1}, {3, 4, 5})};
  Open(d, {1, 0, 1});
  ASSERT_EQ(SensorCombo(), ZOLK_SUCCESS);
  EXPECT_EQ(ex()->n_combos, 1);
  EXPECT_EQ(CombinationOf(), (std::vector<int16_t>{0, -1, 0}));
  EXPECT_EQ(ex()->combo_tbls, 0);
  const SENSOR_COMBO &combo = ex()->combos[0];
  EXPECT_EQ(combo.n_tbls, 1);
  EXPECT_EQ(combo.max_tdw_len, 8);  // the unwanted 12-bit sensor does not count
  EXPECT_EQ(combo.tbl_count[0], 2);
  EXPECT_EQ(combo.tbl_expand[0], 0);
  // Stored without scales: the words as the description holds them.
  EXPECT_EQ(Words(0, 0, 2), (std::vector<int32_t>{4, 5}));
}

TEST_F(SensorCombos, SensorsAreGroupedByTheirOffsets) {
  MubeDescription d = PlainDescription();
  // Offsets 10, 20, 10 separate sensor 1 from sensors 0 and 2. Scales act as powers of ten, so 110
  // with scale -1 gives 11, and 120 with scale 0 stays 120.
  MubeTableDesc table = RawTable({1, 1, 1}, {10, 20, 10}, std::vector<int32_t>(30));
  table.values[10] = 110;
  table.values[20] = 120;
  table.sca_sz = -3;  // one scale per sensor
  table.scale = {-1, 0, -1};
  d.tables = {RawTable({-1, -1, -1}, {0, 0, 0}, {0}), table};
  Open(d);
  ASSERT_EQ(SensorCombo(), ZOLK_SUCCESS);
  EXPECT_EQ(ex()->n_combos, 2);
  EXPECT_EQ(CombinationOf(), (std::vector<int16_t>{0, 1, 0}));
  EXPECT_EQ(ex()->combos[0].tbl_ptr[0], nullptr);  // negative format: no values
  EXPECT_FLOAT_EQ(Values(0, 1, 1)[0], 11.0f);      // scale of sensor 0: -1
  EXPECT_FLOAT_EQ(Values(1, 1, 1)[0], 120.0f);     // scale of sensor 1: 0
  EXPECT_EQ(ex()->combos[1].max_tdw_len, 12);
}

// A table whose read position follows status 1 (4 states): per state 2 values at 0, 2, 4, 6.
MubeTableDesc CriticalTable(std::vector<int8_t> status) {
  // crit_table gives the read offset for each of status 1's four states. State 2 reads at offset
  // 4, which is {30, 31}.
  MubeTableDesc table = RawTable({2, 2, 2}, {-1, -1, -1}, {10, 11, 20, 21, 30, 31, 40, 41});
  table.crit_act_sz = 4;
  table.crit_status = std::move(status);
  table.crit_offset = {0, 0, 0};
  table.crit_table = {0, 2, 4, 6};
  return table;
}

TEST_F(SensorCombos, TwoCriticalTablesGiveEachWantedSensorItsOwnCombination) {
  MubeDescription d = PlainDescription();
  // With two critical tables, each wanted sensor gets a combination of its own even though the
  // sensors are described alike. combo_tbls counts both tables, and crit[1] of the second
  // combination refers to table 1.
  d.tables = {CriticalTable({1, 1, 1}), CriticalTable({1, 1, 1})};
  Open(d, {1, 0, 1});
  ASSERT_EQ(SensorCombo(), ZOLK_SUCCESS);
  EXPECT_EQ(ex()->combo_tbls, 2);
  EXPECT_EQ(ex()->n_combos, 2);
  EXPECT_EQ(CombinationOf(), (std::vector<int16_t>{0, -1, 1}));
  EXPECT_EQ(ex()->combos[1].crit[1].table, 1);
}

TEST_F(SensorCombos, SensorsAreGroupedByTheirCriticalStatus) {
  MubeDescription d = PlainDescription();
  // Sensor 1 follows status 0 while the others follow status 1, which splits them. last_offset and
  // last_status stay -1 until the first check.
  d.tables = {CriticalTable({1, 0, 1})};
  Open(d);
  ASSERT_EQ(SensorCombo(), ZOLK_SUCCESS);
  EXPECT_EQ(CombinationOf(), (std::vector<int16_t>{0, 1, 0}));
  const CRITICAL_INFO &record = ex()->combos[1].crit[0];
  EXPECT_EQ(record.status, 0);
  EXPECT_EQ(record.n_states, 3);  // status 0 has 3 states
  EXPECT_EQ(record.last_offset, -1);
  EXPECT_EQ(record.last_status, -1);
  // The table reads at 0 until a status byte moves it.
  EXPECT_EQ(Words(0, 0, 2), (std::vector<int32_t>{10, 11}));
}

class CriticalActions : public SensorCombos {
 protected:
  // The status pointers are aimed at this fixture's members after the combinations are built.
  // TearDown clears them before the base fixture releases the record.
  void SetUp() override {
    SensorCombos::SetUp();
    MubeDescription d = PlainDescription();
    d.tables = {CriticalTable({1, 1, 1})};
    Open(d);
    ASSERT_EQ(SensorCombo(), ZOLK_SUCCESS);
    ex()->ptrs->status_bytes = status_bytes;
    ex()->ptrs->n_status_bytes = &n_status_bytes;
  }
  void TearDown() override {
    ex()->ptrs->status_bytes = nullptr;
    ex()->ptrs->n_status_bytes = nullptr;
    SensorCombos::TearDown();
  }

  // The header record's status bytes: status 1 is in state `state`.
  int CheckWithState(uint8_t state) {
    // Byte 1 holds the state of status 1, which the critical table follows.
    status_bytes[1] = state;
    return CheckCritical();
  }

  uint8_t status_bytes[2] = {0, 0};
  uint8_t n_status_bytes = 2;
};

TEST_F(CriticalActions, TableIsReReadOnlyWhenItsStatusByteChanges) {
  ASSERT_EQ(CheckWithState(2), ZOLK_SUCCESS);
  EXPECT_EQ(Words(0, 0, 2), (std::vector<int32_t>{30, 31}));
  EXPECT_EQ(ex()->combos[0].crit[0].last_status, 2);
  EXPECT_EQ(ex()->combos[0].crit[0].last_offset, 4);
  EXPECT_EQ(ginfo.in_call, 0);

  // The same byte reads nothing: a mark in the table stays.
  ex()->combos[0].tbl_ptr[0][0] = -1.0f;
  ASSERT_EQ(CheckWithState(2), ZOLK_SUCCESS);
  EXPECT_EQ(Values(0, 0, 1)[0], -1.0f);

  ASSERT_EQ(CheckWithState(3), ZOLK_SUCCESS);
  EXPECT_EQ(Words(0, 0, 2), (std::vector<int32_t>{40, 41}));
  ASSERT_EQ(CheckWithState(0), ZOLK_SUCCESS);
  EXPECT_EQ(Words(0, 0, 2), (std::vector<int32_t>{10, 11}));
}

TEST_F(CriticalActions, StatusAndStateOutsideWhatIsKnownAreRefused) {
  // States run from 0 to 3, so 4 has no offset. With only one status byte, status 1 is not in the
  // header. In both cases in_call returns to 0.
  EXPECT_EQ(CheckWithState(4), CRITICAL_STATE_WITHOUT_OFFSET);  // status 1 has 4 states
  n_status_bytes = 1;
  EXPECT_EQ(CheckWithState(1), CRITICAL_STATUS_NOT_IN_HEADER);
  EXPECT_EQ(ginfo.in_call, 0);
}

TEST_F(SensorCombos, CriticalTableOutsideTheCombinationsTablesIsRefused) {
  MubeDescription d = PlainDescription();
  MubeTableDesc text = CriticalTable({0, 0, 0});
  // Type 1 puts the critical table outside the combination's tables, so the check cannot find it.
  text.type = 1;
  d.tables = {RawTable({1, 1, 1}, {0, 0, 0}, {1}), text};
  Open(d);
  ASSERT_EQ(SensorCombo(), ZOLK_SUCCESS);
  uint8_t status_bytes[1] = {1};
  uint8_t n_status_bytes = 1;
  ex()->ptrs->status_bytes = status_bytes;
  ex()->ptrs->n_status_bytes = &n_status_bytes;
  EXPECT_EQ(CheckCritical(), CRITICAL_TABLE_NOT_FOUND);
  ex()->ptrs->status_bytes = nullptr;
  ex()->ptrs->n_status_bytes = nullptr;
}

TEST_F(SensorCombos, FormatZeroIsRefusedWhereTheTableCannotBeReadIn) {
  const struct {
    int8_t type;
    int8_t var;
    int status;
  } cases[] = {{2, 0, TBL_INFO_FORMAT_0_TYPE_2},
               {2, 2, TBL_INFO_FORMAT_0_TYPE_2},
               {0, 1, TBL_INFO_FORMAT_0_PROCESSED},
               {2, -1, ZOLK_SUCCESS}};
  // Format 0 with type 2 is refused for var 0 and var 2, and with type 0 and var 1 it is refused
  // as processed. When refused, combos stays null. Each case frees and re-initialises so it starts
  // from an empty registry.
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.type} << "/" << int{c.var});
    MubeDescription d = PlainDescription();
    MubeTableDesc table = RawTable({0, 0, 0}, {0, 0, 0}, std::vector<int32_t>(4096));
    table.type = c.type;
    table.var = c.var;
    d.tables = {table};
    Open(d);
    EXPECT_EQ(SensorCombo(), c.status);
    if (c.status != ZOLK_SUCCESS) {
      EXPECT_EQ(ex()->combos, nullptr);
    }
    free_experiment_info();
    init_zolk();
  }
}

TEST_F(SensorCombos, ExpandedRawTableOfASignedSensorIsAddressedFromItsMiddle) {
  MubeDescription d = PlainDescription();
  d.sensors[1].tdw_len = 8;
  // The table holds 1 + 2x. For the 8-bit signed sensor, 256 entries start at -128 with tbl_ptr at
  // values + 128: x = -128 gives -255, 0 gives 1, and 127 gives 255. For an unsigned sensor, x
  // runs from 0, so entry 255 is 511.
  MubeTableDesc table = RawTable({2, 2, 2}, {0, 0, 0}, {1, 2});  // 1 + 2x
  table.expand = 1;
  d.tables = {table};

  Open(d, {0, 1, 0});  // the signed sensor alone
  ASSERT_EQ(SensorCombo(), ZOLK_SUCCESS);
  const SENSOR_COMBO &centred = ex()->combos[0];
  EXPECT_EQ(centred.tbl_count[0], 256);
  EXPECT_EQ(centred.tbl_lowest[0], -128);
  EXPECT_EQ(centred.tbl_ptr[0], centred.values + 128);
  EXPECT_EQ(centred.tbl_ptr[0][-128], -255.0f);
  EXPECT_EQ(centred.tbl_ptr[0][0], 1.0f);
  EXPECT_EQ(centred.tbl_ptr[0][127], 255.0f);

  free_experiment_info();
  init_zolk();
  Open(d, {1, 0, 0});  // an unsigned sensor
  ASSERT_EQ(SensorCombo(), ZOLK_SUCCESS);
  const SENSOR_COMBO &plain = ex()->combos[0];
  EXPECT_EQ(plain.tbl_lowest[0], 0);
  EXPECT_EQ(plain.tbl_ptr[0], plain.values);
  EXPECT_EQ(plain.tbl_ptr[0][255], 511.0f);
}

TEST_F(SensorCombos, FormatZeroTableIsReadInAsScaledFloats) {
  MubeDescription d = PlainDescription();
  MubeTableDesc table = RawTable({0, 0, 0}, {1, 1, 1}, {9, 15, 25, 35, 45});
  // Four values are read from offset 1, and each is scaled by ten to the power of the scale at its
  // position: 15×1, 25×0.1, 35×10 and 45×1.
  table.var = 2;  // one value per sweep step: 4
  table.sca_sz = 5;
  table.scale = {0, 0, -1, 1, 0};
  d.tables = {table};
  Open(d);
  ASSERT_EQ(SensorCombo(), ZOLK_SUCCESS);
  EXPECT_EQ(ex()->combos[0].tbl_count[0], 4);
  EXPECT_EQ(Values(0, 0, 4), (std::vector<float>{15.0f, 2.5f, 350.0f, 45.0f}));
}

TEST_F(SensorCombos, WindowOutsideTheTableIsRefused) {
  const struct {
    const char *what;
    std::vector<int32_t> offset;
  } cases[] = {{"past the end", {1, 1, 1}},
               {"negative", {-5, -5, -5}},
               {"unset, no critical action", {-1, -1, -1}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    MubeDescription d = PlainDescription();
    d.tables = {RawTable({3, 3, 3}, c.offset, {1, 2, 3})};
    Open(d);
    EXPECT_EQ(SensorCombo(), NEW_TBL_BAD_OFFSET);
    free_experiment_info();
    init_zolk();
  }
}

TEST_F(SensorCombos, TableOverAnUndescribedCalibrationSetIsRefused) {
  MubeDescription d = PlainDescription();  // one calibration set
  MubeTableDesc table = RawTable({1, 1, 1}, {0, 0, 0}, {1});
  // var -2 asks for a calibration set the plain description lacks.
  table.var = -2;
  d.tables = {table};
  Open(d);
  EXPECT_EQ(SensorCombo(), TBL_SIZE_NO_CAL_SET);
}

TEST_F(SensorCombos, NoWantedSensorGivesNoCombination) {
  Open(PlainDescription(), {0, 0, 0});
  // With no wanted sensor the call fails before allocating, so combo_of stays null.
  EXPECT_EQ(SensorCombo(), COUNT_NO_SENSOR);
  EXPECT_EQ(ex()->n_combos, 0);
  EXPECT_EQ(ex()->combo_of, nullptr);
}

// Table sizes by format, variable, expand flag and type, for words of 8 bits (A = 256),
// calibration words of 10 bits (C = 1024) and sweeps of 4 steps.
TEST_F(SensorCombos, TableSizes) {
  const struct {
    int8_t format;
    int8_t var;
    uint8_t expand;
    uint8_t type;
    int32_t count;
  } cases[] = {
      {0, 0, 1, 0, 256},   {0, -1, 1, 0, 1024}, {0, -1, 1, 2, 4096}, {0, 2, 1, 0, 4},
      {0, 3, 1, 0, 4},     {3, 0, 1, 0, 256},   {3, 0, 0, 0, 3},     {3, 0, 0, 2, 12},
      {3, -1, 1, 0, 1024}, {3, -1, 0, 2, 12},   {3, 2, 1, 0, 4},     {3, 2, 0, 0, 3},
      {3, 1, 0, 2, 12},    {3, 3, 0, 0, 3},     {-1, 0, 1, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << int{c.format} << ", var " << int{c.var}
                                    << ", expand " << int{c.expand} << ", type " << int{c.type});
    MubeDescription d = PlainDescription();
    MubeTableDesc table =
        RawTable({c.format, c.format, c.format}, {0, 0, 0}, std::vector<int32_t>(4096));
    table.var = c.var;
    table.expand = c.expand;
    table.type = c.type;
    d.tables = {table};
    // Output is captured only to keep the expand report off the console. Counts are checked only
    // when combinations were built.
    testing::internal::CaptureStdout();  // an expand flag on variable 1 or 3 is reported
    Open(d, {1, 0, 0});
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(SensorCombo(), ZOLK_SUCCESS);
    if (ex()->combos != nullptr) {
      EXPECT_EQ(ex()->combos[0].tbl_count[0], c.count);
    }
    free_experiment_info();
    init_zolk();
  }
}

TEST_F(SensorCombos, LookUpTableOverWideWordsIsRefused) {
  MubeDescription d = PlainDescription();
  d.sensors[0].tdw_len = 32;
  // Format 0 with var 0 sizes a table by word values, which is 256 for 8 bits, and a 32-bit word
  // is refused with TBL_INFO_NO_VALUES.
  d.tables = {RawTable({0, 0, 0}, {0, 0, 0}, {1})};
  Open(d, {1, 0, 0});
  EXPECT_EQ(SensorCombo(), TBL_INFO_NO_VALUES);
}

}  // namespace
