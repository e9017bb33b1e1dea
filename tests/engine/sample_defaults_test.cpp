// The bundled sample installation read as the window reads it, over its default dBase
// catalogue: every analyser source gives a new data item its sensor, units and extra rows from
// its KEBO description, its sensors are found by group and component as the job files name
// them, and the label defaults come from the first description the catalogue lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue/config/config_hierarchy.h"
#include "catalogue/db/db.h"
#include "desc/kebo/kebo_codes.h"
#include "desc/kebo/kebo_read.h"
#include "desc/mube/mube.h"
#include "engine/data_item.h"
#include "engine/pds_data.h"
#include "tools/fixtures/sample_installation.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

using namespace zolk::fixtures;

class SampleDefaults : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new ScratchDir;
    WriteSampleInstallation(scratch_->path());
    setenv("ORMAK_HOME", scratch_->path().c_str(), 1);
    setenv("HOME", scratch_->path().c_str(), 1);
    unsetenv("ORMAK_CONFIG");
    unsetenv("ORMAK_DATA");
    unsetenv("ORMAK_DB_TYPE");
    CfgResetForTests();
    CfgInit();
    dbInitialize();
  }
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }

  static DataKey KeyOf(const char *vinst) {
    return dbGetDataKey("DEMO", "ORBITER", "PLASMA", "ESA", vinst);
  }

  static ScratchDir *scratch_;
};

ScratchDir *SampleDefaults::scratch_ = nullptr;

// One analyser source: its sensors' component names, in order, and what a new item of it gets.
struct SourceCase {
  const char *vinst;
  std::vector<std::string> components;
  int scanUnit;  // -1: no scan
  uint8_t rows;  // the extra rows offered
};
const SourceCase kSources[] = {
    {"ELEC",
     {"Electrons 0 deg", "Electrons 45 deg", "Electrons 90 deg", "Electrons 135 deg"},
     1,
     0},
    {"IONS", {"Ions sunward", "Ions anti-sunward"}, -1, ANCILLARY_CALIBRATION},
    {"PAD", {"Electrons along z", "Electrons along x"}, -1, ANCILLARY_PITCH_ANGLE},
};

TEST_F(SampleDefaults, ANewItemTakesTheFirstSensorOfTheFirstGroupItsUnitsAndRows) {
  for (const SourceCase &c : kSources) {
    SCOPED_TRACE(c.vinst);
    const DataKey key = KeyOf(c.vinst);
    ASSERT_NE(key, 0u);
    Att_Data item;
    ASSERT_EQ(item.InferFromKebo(key), 1);
    EXPECT_EQ(item.getGroup(), 1);
    EXPECT_EQ(item.getComponent(), 1);
    EXPECT_EQ(item.getKeboSensor(), 0);
    EXPECT_EQ(item.getDataUnit(), 1);
    EXPECT_EQ(item.getScanUnit(), c.scanUnit);
    EXPECT_EQ(item.getMask(), c.rows);
  }
}

TEST_F(SampleDefaults, EverySensorIsAComponentOfTheFirstGroupNamedAsTheSensor) {
  for (const SourceCase &c : kSources) {
    SCOPED_TRACE(c.vinst);
    const DataKey key = KeyOf(c.vinst);
    char names[2][40] = {};
    KeboText groups[2] = {{names[0], sizeof names[0]}, {names[1], sizeof names[1]}};
    ASSERT_EQ(ReadKebo(key, "", KDT_GROUP, -1, -1, KW_NAMES, groups, sizeof groups), 1);
    EXPECT_STREQ(names[0], "Flux");
    int count = 0;
    ASSERT_EQ(ReadKebo(key, "", KDT_GROUP, 0, -1, KW_GROUP_NUM_SENSORS, &count, sizeof count), 1);
    ASSERT_EQ(count, static_cast<int>(c.components.size()));
    for (int component = 0; component < count; ++component) {
      int sensor = -1;
      ASSERT_EQ(Att_Data::DetermineKeboSensor(key, 0, component, &sensor), 1);
      EXPECT_EQ(sensor, component);
      char name[40] = "";
      ASSERT_EQ(ReadKebo(key, "", KDT_SENSOR, sensor, -1, KW_COMPONENT, name, sizeof name), 1);
      EXPECT_EQ(name, c.components[static_cast<size_t>(component)]);
    }
  }
}

TEST_F(SampleDefaults, TheLabelDefaultsComeFromTheFirstDescription) {
  for (const SourceCase &c : kSources) {
    SCOPED_TRACE(c.vinst);
    short year = 0, day = 0;
    int msec = -1;
    ASSERT_EQ(get_first_mube_times(KeyOf(c.vinst), &year, &day, &msec), 1);
    EXPECT_EQ(year, 2004);
    EXPECT_EQ(day, 1);
    EXPECT_EQ(msec, 0);
    PDS_Data values;
    const int status = values.InferValues(KeyOf(c.vinst));
    CloseMUBE();  // the description read stays open until the conversion's end
    ASSERT_EQ(status, 1);
    EXPECT_STREQ(values.getProdFullName(), "A. Archivist");
    EXPECT_STREQ(values.getProdId(), "PLASMA TEAM");
  }
}

}  // namespace
