// Defaults of a job's records from the source's descriptions: a new item's attributes from
// the KEBO description and the label values from the catalogue, MUBE and KEBO descriptions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desc/mube/mube.h"
#include "engine/data_item.h"
#include "engine/pds_data.h"
#include "tests/engine/job_installation.h"
#include "tools/fixtures/desc_text_writer.h"

namespace {

using namespace zolk::fixtures;

// Builds a sensor whose KEBO and MUBE numbers are both number and whose component text is its
// name; it always sweeps scan 0, and units lists, in order, the unit numbers its data rows choose
// from.
KeboSensorDesc Sensor(const char *name, int number, int group, std::vector<int> units) {
  KeboSensorDesc sensor;
  sensor.name = name;
  sensor.component = name;
  sensor.kebo_num = number;
  sensor.mube_num = number;
  sensor.group = group;
  sensor.scan = 0;
  sensor.unit_numbers = std::move(units);
  return sensor;
}

// A scan unit entry that points at unit number unit; Instrument gives scan 0 the units 7 and 8
// this way.
KeboScanUnitDesc ScanUnit(int unit) {
  KeboScanUnitDesc scanUnit;
  scanUnit.units_index = unit;
  return scanUnit;
}

// Two groups: "Ions" holds sensors 0 and 2 (stated), "Electrons" sensor 1; every sensor
// sweeps scan 0, whose units are 7 and 8.
KeboInstrumentDesc Instrument(const std::string &vinst, int mask, int instrumentDep) {
  KeboInstrumentDesc in;
  in.vinst = vinst;
  in.experiment = "E1";
  in.data_type_mask = mask;
  in.group_names = {"Ions", "Electrons"};
  in.stated_groups[0] = {0, 2};
  in.sensors = {Sensor("H+", 0, 0, {3, 5}), Sensor("e-", 1, 1, {1, 2, 4}),
                Sensor("He+", 2, 0, {6})};
  in.scans = {{{}, {ScanUnit(7), ScanUnit(8)}}};
  in.extra_fields = {IntField("instrument_dep", instrumentDep)};
  return in;
}

// Writes three KEBO descriptions once for the whole suite; they differ only in data type mask and
// instrument_dep, so each test picks its case by the virtual instrument it names, and "ABF" has no
// KEBO file at all.
class DescriptionDefaults : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    jobtest::Install();
    jobtest::WriteKebo(Instrument("ABC", 0x24, 1));
    jobtest::WriteKebo(Instrument("ABD", 0xff, 2));
    jobtest::WriteKebo(Instrument("ABE", 0x1b, 0));
  }
};

TEST_F(DescriptionDefaults, NewItemTakesTheFirstSensorItsLastUnitsAndTheOfferedRows) {
  Att_Data item;
  item.setLowCut(1.0f);
  // InferFromKebo fills the item from ABC's description with 1-based rows: group row 1 is "Ions",
  // data unit row 2 is the last of H+'s units {3, 5}, so its value is 5, and scan unit row 2 is
  // the last of scan 0's units {7, 8}, so its value is 8.
  ASSERT_EQ(item.InferFromKebo(jobtest::KeyOf("ABC")), 1);
  EXPECT_EQ(item.getGroup(), 1);
  EXPECT_EQ(item.getComponent(), 1);
  EXPECT_EQ(item.getKeboSensor(), 0);
  EXPECT_EQ(item.getDataUnit(), 2);
  EXPECT_EQ(item.getDataVal2(), 5);
  EXPECT_EQ(item.getScanUnit(), 2);
  EXPECT_EQ(item.getScanVal2(), 8);
  EXPECT_EQ(item.getAncillary(), ANCILLARY_PITCH_ANGLE | ANCILLARY_CALIBRATION);  // mask 0x24
  EXPECT_EQ(item.getMask(), 12);
  // The cut-offs are reset to the widest range, even though a low cut of 1.0 was set before the
  // call.
  EXPECT_EQ(item.getLowCut(), -3.0e38f);
  EXPECT_EQ(item.getUpCut(), 3.0e38f);
}

TEST_F(DescriptionDefaults, ExtraRowsAreTheAncillaryBitsOfTheMaskAndNoScanWithoutBitZero) {
  struct Case {
    const char *vinst;
    int rows;
  } cases[] = {{"ABD", 15}, {"ABE", 0}};  // masks 0xff and 0x1b
  for (const Case &c : cases) {
    Att_Data item;
    ASSERT_EQ(item.InferFromKebo(jobtest::KeyOf(c.vinst)), 1) << c.vinst;
    EXPECT_EQ(item.getAncillary(), c.rows) << c.vinst;
    EXPECT_EQ(item.getMask(), c.rows) << c.vinst;
    EXPECT_EQ(item.getScanUnit(), -1) << c.vinst;
    EXPECT_EQ(item.getScanVal2(), -1) << c.vinst;
  }
}

TEST_F(DescriptionDefaults, WithoutAKeboFileTheSensorIsUnknown) {
  Att_Data item;
  // -588 is the status when the virtual instrument has no KEBO file; the item still gets group row
  // 1, but no sensor (-1) and data unit row 0.
  EXPECT_EQ(item.InferFromKebo(jobtest::KeyOf("ABF")), -588);
  EXPECT_EQ(item.getGroup(), 1);
  EXPECT_EQ(item.getKeboSensor(), -1);
  EXPECT_EQ(item.getDataUnit(), 0);
}

TEST_F(DescriptionDefaults, SensorsByGroupAndComponentAreCheckedAgainstTheGroup) {
  const DataKey key = jobtest::KeyOf("ABC");
  struct Case {
    // Group and component are 0-based here: group 0 holds the stated sensors {0, 2}, so component
    // 1 gives sensor 2; a component past the group's size, a negative component or a missing group
    // gives ATT_BAD_SENSOR_ROW.
    int group, component, status, sensor;
  } cases[] = {
      {0, 0, 1, 0},
      {0, 1, 1, 2},
      {1, 0, 1, 1},
      {0, 2, ATT_BAD_SENSOR_ROW, -1},
      {1, 1, ATT_BAD_SENSOR_ROW, -1},
      {0, -1, ATT_BAD_SENSOR_ROW, -1},
      {5, 0, ATT_BAD_SENSOR_ROW, -1},
  };
  for (const Case &c : cases) {
    // 99 matches no expected answer, so each case shows that the sensor was written, on failure as
    // well (-1).
    int sensor = 99;
    EXPECT_EQ(Att_Data::DetermineKeboSensor(key, c.group, c.component, &sensor), c.status)
        << c.group << "/" << c.component;
    EXPECT_EQ(sensor, c.sensor) << c.group << "/" << c.component;
  }
}

TEST_F(DescriptionDefaults, UnitRowsAreCheckedAgainstTheSensorsUnits) {
  const DataKey key = jobtest::KeyOf("ABC");
  Att_Data item;
  ASSERT_EQ(item.InferFromKebo(key), 1);
  std::vector<int> units;
  int dataType = 0, record = 0;
  // SetupDunits lists the units of the item's sensor (H+ has 3 and 5) and reports data type 1 and
  // record 0 for it.
  ASSERT_EQ(item.SetupDunits(&units, key, &dataType, &record), 1);
  EXPECT_EQ(units, (std::vector<int>{3, 5}));
  EXPECT_EQ(dataType, 1);
  EXPECT_EQ(record, 0);
  ASSERT_EQ(item.SetupSunits(&units, key), 1);
  EXPECT_EQ(units, (std::vector<int>{7, 8}));

  item.setDataUnit(1);
  item.setScanUnit(1);
  // Rows are 1-based: data row 1 and scan row 1 pick the first units, 3 and 7.
  ASSERT_EQ(item.SetupUnitValues(key), 1);
  EXPECT_EQ(item.getDataVal2(), 3);
  EXPECT_EQ(item.getScanVal2(), 7);
  struct Case {
    int dataUnit, scanUnit, status;
  } cases[] = {{0, 1, ATT_BAD_UNIT_ROW},
               {3, 1, ATT_BAD_UNIT_ROW},
               {2, 3, ATT_BAD_UNIT_ROW},
               {2, -1, 1},
               {2, 0, ATT_BAD_UNIT_ROW}};
  // Row 0 fails, and so do rows past the lists' ends (data row 3 of two units, scan row 3 of two);
  // a scan row of -1 means no scan and passes.
  for (const Case &c : cases) {
    item.setDataUnit(static_cast<int16_t>(c.dataUnit));
    item.setScanUnit(static_cast<int16_t>(c.scanUnit));
    EXPECT_EQ(item.SetupUnitValues(key), c.status) << c.dataUnit << "/" << c.scanUnit;
  }
}

// A one-sensor MUBE description for mission M1 that runs from day 123 to day 124 of 2004, with
// contact as its list of contacts.
MubeDescription DescriptionWithContact(std::vector<std::string> contact) {
  MubeDescription d;
  d.mission = "M1";
  d.s_year = 2004;
  d.s_day = 123;
  d.s_msec = 3600500;
  d.e_year = 2004;
  d.e_day = 124;
  d.e_msec = 0;
  d.contact = std::move(contact);
  MubeSensorDesc sensor;
  sensor.name = "S0";
  d.sensors = {sensor};
  MubeSetCounts(&d);
  return d;
}

// Each test installs a catalogue that holds a description; TearDown closes the MUBE reader and
// puts the dBase catalogue back, so the next test starts as the suite set it up.
class LabelDefaults : public DescriptionDefaults {
 protected:
  void TearDown() override {
    CloseMUBE();
    jobtest::UseDBase();
  }
};

TEST_F(LabelDefaults, ProducerFromTheFirstContactAndTheKeboExperiment) {
  jobtest::UseSqliteWithDescription("ABC", DescriptionWithContact({"Jane Doe   ", "Other"}));
  PDS_Data labels;
  labels.setTargetName("Mars");
  // The producer name is the first contact with its trailing blanks cut, the producer id is the
  // KEBO experiment E1 followed by " TEAM", and the target name is reset to "N/A" over the value
  // set before.
  EXPECT_EQ(labels.InferValues(jobtest::KeyOf("ABC")), 1);
  EXPECT_STREQ(labels.getProdFullName(), "Jane Doe");
  EXPECT_STREQ(labels.getProdId(), "E1 TEAM");
  EXPECT_STREQ(labels.getTargetName(), "N/A");
}

TEST_F(LabelDefaults, BlankContactGivesNotAvailable) {
  // A contact made only of blanks yields "N/A", while the producer id still comes from ABD's
  // experiment.
  jobtest::UseSqliteWithDescription("ABD", DescriptionWithContact({"   "}));
  PDS_Data labels;
  EXPECT_EQ(labels.InferValues(jobtest::KeyOf("ABD")), 1);
  EXPECT_STREQ(labels.getProdFullName(), "N/A");
  EXPECT_STREQ(labels.getProdId(), "E1 TEAM");
}

TEST_F(LabelDefaults, WithoutACataloguedDescriptionOnlyTheSourceValuesAreReset) {
  PDS_Data labels;
  labels.setProdFullName("Somebody");
  labels.setMissionName("Mars Express");
  labels.setDescription("kept");
  // -1 reports that the dBase catalogue holds no description; the producer and mission values
  // taken from the source become "N/A", while the description, which is not one of them, is kept.
  EXPECT_EQ(labels.InferValues(jobtest::KeyOf("ABC")), -1);  // the dBase catalogue
  EXPECT_STREQ(labels.getProdFullName(), "N/A");
  EXPECT_STREQ(labels.getMissionName(), "N/A");
  EXPECT_STREQ(labels.getDescription(), "kept");
}

}  // namespace
