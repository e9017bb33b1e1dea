// The KEBO list queries: group lists (stated, derived and stored, derived again after the file
// changes, not stored after a failure), flags with defaults, calibration sensor sets, scan unit
// lists with gaps, and the engine's unit helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "desc/kebo/kebo_lists.h"
#include "desc/kebo/kebo_read.h"
#include "tests/desc/kebo/kebo_test_support.h"

namespace {

using kebo_test::KeboInstallation;
using kebo_test::StoredInts;
using zolk::fixtures::KeboInstrumentDesc;
using zolk::fixtures::KeboItemDesc;
using zolk::fixtures::KeboSensorDesc;
using zolk::fixtures::KeboUnitDesc;

// Builds a sensor whose component name is its own name plus "c", so a component answer can be
// checked against the sensor it came from, e.g. "S2" gives "S2c".
KeboSensorDesc NamedSensor(const std::string &name, std::optional<int> group) {
  KeboSensorDesc sensor;
  sensor.name = name;
  sensor.component = name + "c";
  sensor.group = group;
  return sensor;
}

// An instrument whose sensors carry the given group numbers (nullopt: no group_num).
KeboInstrumentDesc Grouped(const std::vector<std::optional<int>> &groups) {
  // Sensors are named "S<index>" by position, so a name in an answer shows which index was picked.
  // Every instrument built here is named "GRP", which lets a later Rewrite land on the same file
  // as the first Add.
  KeboInstrumentDesc in;
  in.vinst = "GRP";
  for (size_t i = 0; i < groups.size(); ++i) {
    in.sensors.push_back(NamedSensor("S" + std::to_string(i), groups[i]));
  }
  return in;
}

// Group names as strings, read through slots of 16 characters.
std::vector<std::string> SensorNames(DataKey key, int group, int *status) {
  // Eight zero-filled slots of 16 characters each, so a slot that the answer leaves alone reads
  // back as an empty string. The count is asked for first and only the first `count` slots are
  // turned into strings; the tests keep groups to three sensors or fewer.
  std::vector<std::vector<char>> texts(8, std::vector<char>(16, '\0'));
  std::vector<KeboText> slots;
  for (auto &text : texts) slots.push_back({text.data(), text.size()});
  int count = 0;
  *status = GroupNumberSensors(key, "", group, &count);
  if (*status != 1) return {};
  *status = GroupSenNames(key, "", group, slots.data(), slots.size());
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.emplace_back(texts[i].data());
  return names;
}

// The installation member's constructor points the KEBO cache at this test's scratch directory and
// empties the cache, and its destructor empties the cache again, so no loaded or stored list
// carries over from one test to the next.
class KeboListsTest : public testing::Test {
 protected:
  KeboInstallation installation_;
};

// No sensor carries a group number, so group 4 can only be answered from its stated list {2, 0}.
// Names come back in stated order, S2 before S0, not sorted by index.
TEST_F(KeboListsTest, AStatedGroupIsAnsweredWithoutTheSensorsGroupNumbers) {
  KeboInstrumentDesc in = Grouped({std::nullopt, std::nullopt, std::nullopt});
  in.stated_groups[4] = {2, 0};
  const DataKey key = installation_.Add(in);
  int status = 0;
  EXPECT_EQ(SensorNames(key, 4, &status), (std::vector<std::string>{"S2", "S0"}));
  EXPECT_EQ(status, 1);
  char a[8], b[8];
  KeboText components[2] = {{a, sizeof a}, {b, sizeof b}};
  // Type 0, number 4 names the group. The size is the byte size of the two-slot KeboText array,
  // which gives room for two component names.
  EXPECT_EQ(ReadKebo(key, "", 0, 4, 0, KW_GROUP_COMP_NAMES, components, sizeof components), 1);
  EXPECT_STREQ(a, "S2c");
  EXPECT_STREQ(b, "S0c");
}

// Every sensor is in group 0, so deriving the group would give three members. The stated list {1,
// -1, 2} stops at -1 instead, so only sensor 1 counts and sensor 2 is never reached.
TEST_F(KeboListsTest, AStatedGroupEndsAtMinusOne) {
  KeboInstrumentDesc in = Grouped({0, 0, 0});
  in.stated_groups[0] = {1, -1, 2};
  const DataKey key = installation_.Add(in);
  int count = 0;
  EXPECT_EQ(GroupNumberSensors(key, "", 0, &count), 1);
  EXPECT_EQ(count, 1);
}

// Group numbers {1, 0, 1, 1} derive group 1 as sensors 0, 2 and 3. The first answer stores that
// list under "Group1", and later answers read it from the store.
TEST_F(KeboListsTest, ADerivedGroupIsStoredAndDerivedAgainAfterTheFileChanges) {
  const DataKey key = installation_.Add(Grouped({1, 0, 1, 1}));
  // Gives the file a known modification time so that the Rewrite below, dated 100 seconds later,
  // is seen as newer.
  installation_.Date(key, 1000000);
  // StoredInts loads the key itself, so this checks the loaded store before any group query has
  // run.
  EXPECT_TRUE(StoredInts(key, "Group1").empty());
  int status = 0;
  EXPECT_EQ(SensorNames(key, 1, &status), (std::vector<std::string>{"S0", "S2", "S3"}));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(StoredInts(key, "Group1"), (std::vector<int>{0, 2, 3}));
  // The stored list answers from now on.
  int count = 0;
  EXPECT_EQ(GroupNumberSensors(key, "", 1, &count), 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(StoredInts(key, "Group1"), (std::vector<int>{0, 2, 3}));

  // Moves the sensor groups to {1, 1, 0, 0} with a later date. The next query reloads the file,
  // finds no stored list, and derives and stores {0, 1} in its place.
  installation_.Rewrite(key, Grouped({1, 1, 0, 0}), 1000100);
  EXPECT_EQ(SensorNames(key, 1, &status), (std::vector<std::string>{"S0", "S1"}));
  EXPECT_EQ(StoredInts(key, "Group1"), (std::vector<int>{0, 1}));
}

// Sensor 2 has no group number, so group 1 cannot be fully derived. The query fails with -526,
// leaves `count` at its starting -5, and stores nothing, so a partial list is never kept.
TEST_F(KeboListsTest, AGroupDerivedOnlyPartlyIsNotStored) {
  const DataKey key = installation_.Add(Grouped({1, 1, std::nullopt, 1}));
  int count = -5;
  EXPECT_EQ(GroupNumberSensors(key, "", 1, &count), -526);
  EXPECT_EQ(count, -5);
  EXPECT_TRUE(StoredInts(key, "Group1").empty());
}

// Both sensors are in group 0. Group 3 has no members, and that is answered as count 0 with status
// 1, not as an error.
TEST_F(KeboListsTest, AnEmptyGroupAnswersZero) {
  const DataKey key = installation_.Add(Grouped({0, 0}));
  int count = -1;
  EXPECT_EQ(ReadKebo(key, "", 0, 3, 0, KW_GROUP_NUM_SENSORS, &count, sizeof count), 1);
  EXPECT_EQ(count, 0);
}

// Group 1 holds sensors 0 and 2. Their mube numbers are written in sensor order, 20 and then 22,
// and the third slot keeps -9, which shows that only two entries were written.
TEST_F(KeboListsTest, ItemNumbersOfAGroupOrOfEveryMode) {
  KeboInstrumentDesc in = Grouped({1, 0, 1});
  in.sensors[0].kebo_num = 10;
  in.sensors[2].kebo_num = 12;
  in.sensors[0].mube_num = 20;
  in.sensors[2].mube_num = 22;
  const DataKey key = installation_.Add(in);
  int numbers[4] = {-9, -9, -9, -9};
  EXPECT_EQ(ReadKebo(key, "", KDT_SENSOR, 1, 0, KW_DT_MUBE_NUMS, numbers, sizeof numbers), 1);
  EXPECT_EQ(numbers[0], 20);
  EXPECT_EQ(numbers[1], 22);
  EXPECT_EQ(numbers[2], -9);
  // Nothing is stored by this query, and a sensor without the number fails it.
  EXPECT_TRUE(StoredInts(key, "Group1").empty());
  EXPECT_EQ(DTKeboNums(key, "", KDT_SENSOR, 0, numbers, 4), -589);
}

// Each case stores one character as both the calibration source and flow_into. The expected values
// show that the source keeps V, s, A and a and turns anything else, or nothing, into 'V'.
// flow_into keeps N, y and n and turns anything else, such as 'V' or 'Q', into 'Y'.
TEST_F(KeboListsTest, FlagsHaveDefaults) {
  struct Case {
    std::optional<char> stored;
    char cal_source, flow_into;
  } cases[] = {
      {'V', 'V', 'Y'}, {'s', 's', 'Y'}, {'A', 'A', 'Y'}, {'a', 'a', 'Y'},          {'N', 'V', 'N'},
      {'y', 'V', 'y'}, {'n', 'V', 'n'}, {'Q', 'V', 'Y'}, {std::nullopt, 'V', 'Y'},
  };
  int number = 0;
  for (const Case &c : cases) {
    KeboInstrumentDesc in;
    // A distinct vinst for each case gives every case its own file and data key.
    in.vinst = "FLAGS" + std::to_string(number++);
    KeboItemDesc cal;
    cal.source = c.stored;
    in.cal_sets = {cal};
    in.flow_into = c.stored;
    const DataKey key = installation_.Add(in);
    char flag = 0;
    EXPECT_EQ(ReadKebo(key, "", KDT_CAL, 0, 0, KW_SOURCE, &flag, 1), 1);
    // value_or('-') only labels the absent case in the failure message.
    EXPECT_EQ(flag, c.cal_source) << "stored " << c.stored.value_or('-');
    EXPECT_EQ(ReadKebo(key, "", 0, 0, 0, KW_FLOW_INTO, &flag, 1), 1);
    EXPECT_EQ(flag, c.flow_into) << "stored " << c.stored.value_or('-');
  }
}

// The key "without" has no KEBO file at all, yet both flag queries still answer 1, giving
// moments-defined as 0 and the source as its default 'V'. Whatever the loader prints for the
// missing file is captured and thrown away.
TEST_F(KeboListsTest, FlagQueriesNeverFail) {
  KeboInstrumentDesc in;
  in.vinst = "MOM";
  // Any Moments struct is enough: one float field makes moments-defined answer 1.
  in.extra_fields = {
      zolk::fixtures::StructField("Moments", {zolk::fixtures::FloatField("moment_mass", 2.0f)})};
  const DataKey with = installation_.Add(in);
  const DataKey without = installation_.AddWithoutFile("NONE");
  int defined = -1;
  EXPECT_EQ(ReadKebo(with, "", 0, 0, 0, KW_MOMENTS_DEFINED, &defined, sizeof defined), 1);
  EXPECT_EQ(defined, 1);
  char flag = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ReadKebo(without, "", 0, 0, 0, KW_MOMENTS_DEFINED, &defined, sizeof defined), 1);
  EXPECT_EQ(ReadKebo(without, "", KDT_CAL, 0, 0, KW_SOURCE, &flag, 1), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(defined, 0);
  EXPECT_EQ(flag, 'V');
}

// Set 0's based-on list is {-1}, which stands for every sensor, so its count is the sensor count,
// 4, even though number_cal_sensors says 1.
TEST_F(KeboListsTest, CalibrationSetsOfEverySensorOrOfTheirOwn) {
  KeboInstrumentDesc in = Grouped({0, 0, 0, 0});
  KeboItemDesc all, own, single;
  all.based_on_sensors = {-1};
  all.number_cal_sensors = 1;
  own.based_on_sensors = {3, 1, 7};  // longer than its count
  own.number_cal_sensors = 2;
  single.based_on_sensors = {2};
  single.number_cal_sensors = 1;
  in.cal_sets = {all, own, single};
  const DataKey key = installation_.Add(in);

  int count = 0;
  EXPECT_EQ(ReadKebo(key, "", KDT_CAL, 0, 0, KW_NUM_SETS, &count, sizeof count), 1);
  EXPECT_EQ(count, 4);
  int sensors[5] = {-9, -9, -9, -9, -9};
  EXPECT_EQ(ReadKebo(key, "", KDT_CAL, 0, 0, KW_CAL_BASED_ON_SENSOR, sensors, sizeof sensors), 1);
  // The list for set 0 is the sensor indices 0 to 3 in order, and the fifth slot keeps -9.
  EXPECT_EQ(std::vector<int>(sensors, sensors + 5), (std::vector<int>{0, 1, 2, 3, -9}));

  // The "every sensor" form stays inside the caller's array.
  int two[3] = {-9, -9, -9};
  // With room for 2, the every-sensor list writes only 0 and 1. The third slot keeps -9.
  EXPECT_EQ(CalSenSets(key, "", 0, two, 2), 1);
  EXPECT_EQ(std::vector<int>(two, two + 3), (std::vector<int>{0, 1, -9}));

  // Set 1 answers its stated count of 2, so the third stored entry, 7, is never read.
  EXPECT_EQ(CalNSets(key, "", 1, &count), 1);
  EXPECT_EQ(count, 2);
  int own_sensors[2];
  EXPECT_EQ(CalSenSets(key, "", 1, own_sensors, count), 1);
  EXPECT_EQ(own_sensors[0], 3);
  EXPECT_EQ(own_sensors[1], 1);

  EXPECT_EQ(CalNSets(key, "", 2, &count), 1);
  EXPECT_EQ(count, 1);
  // Only three sets exist (indices 0 to 2), so set 3 fails with -594.
  EXPECT_EQ(CalNSets(key, "", 3, &count), -594);
}

// An instrument whose unit 0 has the given table applications.
KeboInstrumentDesc WithTables(const std::string &vinst, std::optional<int> tables,
                              std::vector<int> flags, std::vector<int> opers) {
  // Leaves num_tables absent when `tables` is nullopt, and gives the flags and opers lists as
  // written. Only unit 0 is defined.
  KeboInstrumentDesc in;
  in.vinst = vinst;
  KeboUnitDesc unit;
  unit.num_tables = tables;
  unit.tbl_app_flags = flags;
  unit.tbl_app_opers = opers;
  in.units[0] = unit;
  return in;
}

// A unit with zero tables answers 1 with a table count of 0 and writes nothing to either array.
TEST_F(KeboListsTest, TableApplicationsOfAUnit) {
  const DataKey none = installation_.Add(WithTables("NONE", 0, {}, {}));
  char tables = 'x';
  char flags[2] = {'x', 'x'};
  int opers[2] = {-9, -9};
  EXPECT_EQ(get_tbl_app_oper(none, "", KDT_UNIT, 0, 0, &tables, flags, opers, 2), 1);
  EXPECT_EQ(tables, 0);
  EXPECT_EQ(flags[0], 'x');
  EXPECT_EQ(opers[0], -9);

  const DataKey two = installation_.Add(WithTables("TWO", 2, {1, 258, 3}, {1001, 2002, 3003}));
  char three_flags[3] = {'x', 'x', 'x'};
  int three_opers[3] = {-9, -9, -9};
  // Type KDT_SENSOR with number 5 still answers unit 0 through the sub-number. Flags are written
  // as chars, so 258 comes back as 2, its low byte. Only num_tables (2) entries are written, so
  // the third flag and oper keep their sentinels.
  EXPECT_EQ(get_tbl_app_oper(two, "", KDT_SENSOR, 5, 0, &tables, three_flags, three_opers, 3), 1);
  EXPECT_EQ(tables, 2);
  EXPECT_EQ(std::vector<char>(three_flags, three_flags + 3), (std::vector<char>{1, 2, 'x'}));
  EXPECT_EQ(std::vector<int>(three_opers, three_opers + 3), (std::vector<int>{1001, 2002, -9}));

  // More tables than the caller's arrays hold: refused, nothing written.
  tables = 'x';
  // Two tables but room for only 1 fails with -568, and neither the count nor the arrays are
  // touched.
  EXPECT_EQ(get_tbl_app_oper(two, "", KDT_UNIT, 0, 0, &tables, flags, opers, 1), -568);
  EXPECT_EQ(tables, 'x');
  EXPECT_EQ(flags[0], 'x');
}

// The unit has flags but no opers, and that fails with -569. Sub-number 1 names a unit the
// instrument does not define, and that gives -568.
TEST_F(KeboListsTest, TableApplicationsFailWithTheMissingField) {
  const DataKey key = installation_.Add(WithTables("BAD", 2, {1, 2}, {}));
  char tables = 0;
  char flags[2];
  int opers[2];
  EXPECT_EQ(get_tbl_app_oper(key, "", KDT_UNIT, 0, 0, &tables, flags, opers, 2), -569);
  EXPECT_EQ(get_tbl_app_oper(key, "", KDT_UNIT, 0, 1, &tables, flags, opers, 2), -568);
}

// An instrument with one sensor on scan 0, whose units are given.
KeboInstrumentDesc SweepWith(std::vector<std::optional<int>> unit_indexes) {
  KeboInstrumentDesc in;
  in.vinst = "SWP";
  KeboSensorDesc sensor;
  sensor.scan = 0;
  sensor.unit_numbers = {4, 2};
  in.sensors = {sensor};
  zolk::fixtures::KeboScanDesc scan;
  for (const auto &index : unit_indexes) {
    zolk::fixtures::KeboScanUnitDesc unit;
    unit.units_index = index;
    scan.units.push_back(unit);
  }
  in.scans = {scan};
  return in;
}

// max_swp_units hands back an array that the caller must free with std::free. It holds the
// units_index values in scan order, 5, 7, 6.
TEST_F(KeboListsTest, UnitListsOfASweepAndOfARecord) {
  const DataKey key = installation_.Add(SweepWith({5, 7, 6}));
  int max = -9, count = 0;
  int *units = nullptr;
  EXPECT_EQ(max_swp_units(key, "", 0, &max, &units, &count), 1);
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::vector<int>(units, units + 3), (std::vector<int>{5, 7, 6}));
  // `max` is 6 even though 7 is larger, so the value is read from the final entry, not computed as
  // a maximum.
  EXPECT_EQ(max, 6);  // the last unit
  std::free(units);

  int status = 0;
  // The sensor's own unit numbers {4, 2} come back in a malloc'd array. Asking for sensor 1, which
  // does not exist, returns nullptr and sets status to -538.
  int *sensor_units = max_data_units(key, "", KDT_SENSOR, 0, &status, &count);
  ASSERT_NE(sensor_units, nullptr);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(std::vector<int>(sensor_units, sensor_units + count), (std::vector<int>{4, 2}));
  std::free(sensor_units);

  EXPECT_EQ(max_data_units(key, "", KDT_SENSOR, 1, &status, &count), nullptr);
  EXPECT_EQ(status, -538);
}

// A scan with no units still answers 1 with count 0 and `max` -1. It also returns a non-null
// array, which still has to be freed.
TEST_F(KeboListsTest, ASweepWithoutUnitsNamesNoUnit) {
  const DataKey key = installation_.Add(SweepWith({}));
  int max = -9, count = -9;
  int *units = nullptr;
  EXPECT_EQ(max_swp_units(key, "", 0, &max, &units, &count), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(max, -1);
  EXPECT_NE(units, nullptr);
  std::free(units);
}

// Unit 1 of scan 0 has no units_index, no var_units and no bin_location.
TEST_F(KeboListsTest, AGapInTheUnitsEndsOrDefaults) {
  KeboInstrumentDesc in = SweepWith({5, std::nullopt, 6});
  in.scans[0].units[0].var_units = 11;
  in.scans[0].units[2].var_units = 13;
  in.scans[0].units[0].bin_location = 'C';
  const DataKey key = installation_.Add(in);
  int units[3] = {-9, -9, -9};
  // The unit list stops at the gap: 5 is written, the call fails with -558, and the slots after it
  // keep -9.
  EXPECT_EQ(SweepUnitNums(key, "", 0, units, 3), -558);
  EXPECT_EQ(std::vector<int>(units, units + 3), (std::vector<int>{5, -9, -9}));
  // Var units do not stop at the gap. The missing value is written as 0, giving {11, 0, 13}.
  EXPECT_EQ(SweepVarUnitNums(key, "", 0, units, 3), 1);
  EXPECT_EQ(std::vector<int>(units, units + 3), (std::vector<int>{11, 0, 13}));
  char formats[3] = {'x', 'x', 'x'};
  // Formats come from bin_location. Units without one, the gap and the last unit alike, are
  // written as 0.
  EXPECT_EQ(ScanVarUnitFmts(key, "", 0, formats, 3), 1);
  EXPECT_EQ(std::vector<char>(formats, formats + 3), (std::vector<char>{'C', 0, 0}));
  int max = -9, count = 0;
  int *array = nullptr;
  // On the gap, max_swp_units fails with -558, leaves the array pointer null, and leaves `max`
  // untouched, so there is nothing to free.
  EXPECT_EQ(max_swp_units(key, "", 0, &max, &array, &count), -558);
  EXPECT_EQ(array, nullptr);
  EXPECT_EQ(max, -9);
  // A sensor without a scan ends a sweep question with its code.
  EXPECT_EQ(SweepNUnits(key, "", 1, &count), -580);
}

// With num_bin_sets 0, the bin index for any sensor number, 42 here, answers 0 with status 1.
TEST_F(KeboListsTest, BinIndexWithoutBinSetsReadsNoSensor) {
  KeboInstrumentDesc in;
  in.vinst = "BIN";
  in.extra_fields = {zolk::fixtures::IntField("num_bin_sets", 0)};
  const DataKey key = installation_.Add(in);
  int index = -9;
  EXPECT_EQ(ReadKebo(key, "", 0, 42, 0, KW_BIN_INDEX, &index, sizeof index), 1);
  EXPECT_EQ(index, 0);
}

}  // namespace
