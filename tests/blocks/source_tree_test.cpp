// Walking the source tree: the configuration levels, the nodes made below a virtual
// instrument from its KEBO description (data types, groups, components, calibration sets and
// their groups, mode names), made once and asked again after a failure, and the sensor source
// a node gives.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "blocks/zolk_hier.h"
#include "blocks/zolk_levels.h"
#include "catalogue/config/config_hierarchy.h"
#include "desc/kebo/kebo_sources.h"
#include "tests/blocks/source_tree.h"

namespace {

using zolk::fixtures::KeboInstrumentDesc;
using zolk::fixtures::KeboItemDesc;
using zolk::fixtures::KeboSensorDesc;

using Choices = std::vector<std::pair<std::string, int>>;

// The names and numbers of a node list.
Choices Listed(const LinkNode_s *nodes) {
  Choices listed;
  for (; nodes != nullptr; nodes = nodes->next) {
    // Each link's data is a StrHierNode.
    const auto *node = static_cast<const StrHierNode *>(nodes->data);
    listed.emplace_back(node->name, node->number);
  }
  return listed;
}

KeboSensorDesc Sensor(const char *name, const char *component, int group, int keboNumber) {
  KeboSensorDesc sensor;
  sensor.name = name;
  sensor.component = component;
  sensor.group = group;
  sensor.kebo_num = keboNumber;
  return sensor;
}

KeboItemDesc Item(const char *name, int keboNumber) {
  KeboItemDesc item;
  item.name = name;
  item.kebo_num = keboNumber;
  return item;
}

KeboItemDesc CalSet(const char *name, int keboNumber, std::vector<int> sensors) {
  KeboItemDesc set = Item(name, keboNumber);
  // The sensor count is taken from the list, so the two always agree.
  set.number_cal_sensors = static_cast<int>(sensors.size());
  set.based_on_sensors = std::move(sensors);
  return set;
}

// ABC: sensor and mode data, two groups.
KeboInstrumentDesc SensorsAndModes() {
  KeboInstrumentDesc abc;
  abc.vinst = "ABC";
  abc.data_type_mask = 0x12;
  abc.group_names = {"Electrons", "Ions"};
  abc.sensors = {Sensor("E-low", "EL", 0, 0), Sensor("E-high", "EH", 0, 1),
                 Sensor("Ions", "I", 1, 2)};
  abc.modes = {Item("Survey", 0), Item("Burst", 1)};
  return abc;
}

// CAL: calibration data; three groups, calibration sets on one group, on none and across all.
KeboInstrumentDesc Calibrations() {
  KeboInstrumentDesc cal;
  cal.vinst = "CAL";
  cal.data_type_mask = 0x04;
  cal.group_names = {"G0", "G1", "G2"};
  cal.sensors = {Sensor("e", "E1", 0, 0), Sensor("i1", "I1", 1, 1), Sensor("i2", "I2", 1, 2),
                 Sensor("x", "X", 2, 3)};
  // Ions uses sensors 1 and 2, both in group 1. Empty has no sensors. Mixed uses sensors 3, 0 and
  // 2, from groups 2, 0 and 1 in that order.
  cal.cal_sets = {CalSet("Ions", 0, {1, 2}), CalSet("Empty", 1, {}), CalSet("Mixed", 2, {3, 0, 2})};
  return cal;
}

// Counts the KEBO queries: every query asks the installation for the virtual instrument's name.
class CountedKeboQueries {
 public:
  // Copies the current sources and replaces only virtual_name, so every KEBO query is counted and
  // then answered by the installation.
  CountedKeboQueries() : installation_(&CurrentKeboSources()) {
    current_ = this;
    counted_ = *installation_;
    // The lambda reaches the counter through the static current_, so only one counter can be live
    // at a time.
    counted_.virtual_name = [](DataKey key) {
      ++current_->queries;
      return current_->installation_->virtual_name(key);
    };
    SetKeboSources(&counted_);
  }
  ~CountedKeboQueries() {
    // Unhooks the counting sources before current_ is cleared, so no later query reaches a null
    // current_.
    SetKeboSources(nullptr);
    current_ = nullptr;
  }
  int queries = 0;

 private:
  static CountedKeboQueries *current_;
  const KeboSources *installation_;
  KeboSources counted_;
};
CountedKeboQueries *CountedKeboQueries::current_ = nullptr;

class SourceTreeTest : public ::testing::Test {
 protected:
  void SetUp() override { sourcetree::Fresh(); }

  // The child of node named name, asserted to exist.
  static StrHierNode *Child(StrHierNode *node, const char *name) {
    StrHierNode *child = StrHierFindByStr(node, name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
};

TEST_F(SourceTreeTest, ConfigurationLevelsAndTheWayBack) {
  // A null parent means the project level, so SPACE is found there, but M1 is not.
  StrHierNode *project = ZolkNextHier(nullptr, "SPACE");
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(ZolkNextItems(nullptr), CfgProjects());
  EXPECT_EQ(ZolkNextHier(project, "M9"), nullptr);
  EXPECT_EQ(ZolkNextHier(nullptr, "M1"), nullptr);  // no project of that name
  // Configuration levels are numbered from 1 in list order, so ABC through NOK are 1 to 5.
  StrHierNode *instrument = sourcetree::VirtualNode("INS", "ABC")->parent;
  EXPECT_EQ(Listed(ZolkNextItems(instrument)),
            (Choices{{"ABC", 1}, {"ABD", 2}, {"CAL", 3}, {"MOD", 4}, {"NOK", 5}}));
  // ZolkPrevItems lists the level asked for: 0 the projects, 1 the project's satellites, 3 the
  // experiment's instruments.
  EXPECT_EQ(ZolkPrevItems(instrument, 3), instrument->parent->children);
  EXPECT_EQ(ZolkPrevItems(instrument, 0), CfgProjects());
  EXPECT_EQ(ZolkPrevItems(instrument, 1), project->children);
}

TEST_F(SourceTreeTest, DataTypesGroupsComponentsAndModesComeFromKebo) {
  sourcetree::WriteKebo(SensorsAndModes());
  // Asking for ABC by name makes its children from the KEBO file; the data types are numbered by
  // type, not by position.
  StrHierNode *abc = ZolkNextHier(sourcetree::VirtualNode("INS", "ABC")->parent, "ABC");
  ASSERT_NE(abc, nullptr);
  EXPECT_EQ(Listed(abc->children), (Choices{{"Sensor", 1}, {"Mode", 4}}));  // mask 0x12

  StrHierNode *sensor = Child(abc, "Sensor");
  // Groups and components come from the KEBO file, numbered from 0.
  EXPECT_EQ(Listed(ZolkNextItems(sensor)), (Choices{{"Electrons", 0}, {"Ions", 1}}));
  StrHierNode *electrons = Child(sensor, "Electrons");
  EXPECT_EQ(Listed(ZolkNextItems(electrons)), (Choices{{"EL", 0}, {"EH", 1}}));
  StrHierNode *high = Child(electrons, "EH");
  EXPECT_EQ(ZolkLevelOf(high), ZL_SENSOR_COMPONENT);
  // The component is the last level for sensor data, so nothing follows it.
  EXPECT_EQ(ZolkNextItems(high), nullptr);
  EXPECT_EQ(ZolkPrevItems(high, ZL_SENSOR_GROUP), sensor->children);
  EXPECT_EQ(ZolkPrevItems(high, ZL_VIRTUAL), abc->parent->children);

  StrHierNode *mode = Child(abc, "Mode");
  EXPECT_EQ(Listed(ZolkNextItems(mode)), (Choices{{"Survey", 0}, {"Burst", 1}}));
  StrHierNode *burst = Child(mode, "Burst");
  EXPECT_EQ(ZolkNextItems(burst), nullptr);  // the mode name ends the walk

  // A source made from a mode node stores the mode's number and name in the calibration-set item,
  // with data type 4 "Mode" and no sensor group.
  ZolkSensorSourcePtr chosen(ZolkSensorSourceFromStrHier(burst));
  EXPECT_EQ(chosen->source.key, sourcetree::KeyOf(1, 1));
  EXPECT_EQ(chosen->items[ZSS_CAL_SET].value, 1);
  EXPECT_STREQ(chosen->items[ZSS_CAL_SET].text, "Burst");
  EXPECT_EQ(chosen->items[ZSS_DATA_TYPE].value, 4);
  EXPECT_STREQ(chosen->items[ZSS_DATA_TYPE].text, "Mode");
  EXPECT_EQ(chosen->items[ZSS_SENSOR_GROUP].value, -1);
  const char *names[] = {"SPACE", "M1", "E1", "INS", "ABC"};
  // Every configuration level is the first of its list, so each value is 1.
  for (int level = 0; level < ZS_ITEM_COUNT; ++level) {
    EXPECT_STREQ(chosen->source.items[level].text, names[level]);
    EXPECT_EQ(chosen->source.items[level].value, 1);
  }
}

TEST_F(SourceTreeTest, CalibrationSetsListTheGroupsOfTheirSensorsOnce) {
  sourcetree::WriteKebo(Calibrations());
  StrHierNode *cal = sourcetree::VirtualNode("INS", "CAL");
  // CAL has a single data type, Calibration, so the first child is it.
  StrHierNode *type = static_cast<StrHierNode *>(ZolkNextItems(cal)->data);
  EXPECT_EQ(Listed(cal->children), (Choices{{"Calibration", 3}}));
  EXPECT_EQ(Listed(ZolkNextItems(type)), (Choices{{"Ions", 0}, {"Empty", 1}, {"Mixed", 2}}));

  StrHierNode *ions = Child(type, "Ions");
  // Sensors 1 and 2 share group G1, which is listed once.
  EXPECT_EQ(Listed(ZolkNextItems(ions)), (Choices{{"G1", 1}}));  // sensors 1 and 2: group 1
  EXPECT_EQ(Listed(ZolkNextItems(Child(type, "Empty"))),         // no sensors: every group
            (Choices{{"G0", 0}, {"G1", 1}, {"G2", 2}}));
  StrHierNode *mixed = Child(type, "Mixed");
  // Groups come in the order their sensors first appear in the set: sensor 3 (G2), then 0 (G0),
  // then 2 (G1).
  EXPECT_EQ(Listed(ZolkNextItems(mixed)), (Choices{{"G2", 2}, {"G0", 0}, {"G1", 1}}));

  StrHierNode *ionGroup = Child(ions, "G1");
  // The level is 13 for a group under a calibration set.
  EXPECT_EQ(ZolkLevelOf(ionGroup), 13);  // depth 7 under calibration
  // Components are numbered by their position in the group: I1 is 0 and I2 is 1.
  EXPECT_EQ(Listed(ZolkNextItems(ionGroup)), (Choices{{"I1", 0}, {"I2", 1}}));
  // Mixed does not use sensor 1, so only I2 is listed, and it keeps its group position 1.
  EXPECT_EQ(Listed(ZolkNextItems(Child(mixed, "G1"))), (Choices{{"I2", 1}}));  // not sensor 1
}

TEST_F(SourceTreeTest, MadeNodesAreKeptAndAFailedQueryIsAskedAgain) {
  sourcetree::WriteKebo(SensorsAndModes());
  StrHierNode *abc = sourcetree::VirtualNode("INS", "ABC");
  StrHierNode *nok = sourcetree::VirtualNode("INS", "NOK");
  CountedKeboQueries counted;
  LinkNode_s *types = ZolkNextItems(abc);
  ASSERT_NE(types, nullptr);
  // The first walk asks KEBO at least once; asking again returns the same list and makes no
  // further queries.
  const int firstQueries = counted.queries;
  EXPECT_GT(firstQueries, 0);
  EXPECT_EQ(ZolkNextItems(abc), types);
  EXPECT_EQ(ZolkNextHier(abc->parent, "ABC"), abc);
  EXPECT_EQ(counted.queries, firstQueries);  // no second KEBO query

  testing::internal::CaptureStdout();
  // NOK has no KEBO file, so the walk prints the failure and gives no nodes.
  EXPECT_EQ(ZolkNextItems(nok), nullptr);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("KEBO: Can't find KEBO file!"), std::string::npos) << printed;
  KeboInstrumentDesc later = SensorsAndModes();
  later.vinst = "NOK";
  later.data_type_mask = 0x04;
  sourcetree::WriteKebo(later);
  // The failure was not kept: once the file exists, the next walk reads it and lists Calibration.
  EXPECT_EQ(Listed(ZolkNextItems(nok)), (Choices{{"Calibration", 3}}));
  // Deleted so later tests find no NOK file.
  sourcetree::RemoveKebo("NOK");
}

TEST_F(SourceTreeTest, SensorSourceOfANodeSetsItsLevelsOnly) {
  // With no node, the key is 0 and every level item is -1.
  ZolkSensorSourcePtr empty(ZolkSensorSourceFromStrHier(nullptr));
  EXPECT_EQ(empty->source.key, 0u);
  for (const Data &item : empty->source.items) EXPECT_EQ(item.value, -1);

  StrHierNode *abd = sourcetree::VirtualNode("INS", "ABD");
  ZolkSensorSourcePtr virtualSource(ZolkSensorSourceFromStrHier(abd));
  // The virtual instrument node gives a full key; the sensor items below it stay -1.
  EXPECT_EQ(virtualSource->source.key, sourcetree::KeyOf(1, 2));
  EXPECT_EQ(virtualSource->source.items[ZS_VIRTUAL_INSTRUMENT].value, 2);
  EXPECT_EQ(virtualSource->items[ZSS_DATA_TYPE].value, -1);

  // Above the instrument level the key stays 0; lower levels have value -1 and an empty text.
  ZolkSensorSourcePtr experiment(ZolkSensorSourceFromStrHier(abd->parent->parent));
  EXPECT_EQ(experiment->source.key, 0u);
  EXPECT_STREQ(experiment->source.items[ZS_EXPERIMENT].text, "E1");
  EXPECT_EQ(experiment->source.items[ZS_INSTRUMENT].value, -1);
  EXPECT_STREQ(experiment->source.items[ZS_INSTRUMENT].text, "");
}

}  // namespace
