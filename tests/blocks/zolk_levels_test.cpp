// Hierarchy levels: the level table, the labels, the item of a level in a sensor source, and the
// level and data type of nodes of a hand-built tree.
#include <gtest/gtest.h>

#include <string>

#include "blocks/zolk_levels.h"
#include "catalogue/util/strhier.h"

namespace {

// Each row gives a level, a data type and the level ZolkNextLevel should return. Only at level 5
// does the data type choose the branch: 4 gives 19, 1 and 5 give 10, 3 gives 12, and 2, 6, 7 and 8
// give 16. Elsewhere the table alone decides, for example 12 then 13 then 14 then 15 then 20.
// Level 20 ends every branch and follows itself, -1 maps to 0, and 25 maps to 20.
TEST(ZolkLevels, NextLevelFollowsTheTableAndTheDataType) {
  const struct {
    int level, dataType, next;
  } cases[] = {
      {5, 4, 19},  {5, 1, 10},  {5, 6, 16},  {-1, 0, 0},  {25, 0, 20}, {5, 2, 16},  {5, 3, 12},
      {5, 5, 10},  {5, 7, 16},  {5, 8, 16},  {0, 9, 1},   {3, 0, 4},   {4, 3, 5},   {10, 1, 11},
      {11, 1, 20}, {12, 3, 13}, {13, 3, 14}, {14, 3, 15}, {15, 3, 20}, {16, 2, 17}, {17, 2, 18},
      {18, 2, 20}, {19, 4, 20}, {20, 0, 20}, {6, 3, 7},   {7, 3, 8},   {8, 3, 20},  {9, 3, 20},
  };
  // The streamed level and data type name the row that failed.
  for (const auto &c : cases)
    EXPECT_EQ(ZolkNextLevel(c.level, c.dataType), c.next) << c.level << " " << c.dataType;
}

TEST(ZolkLevels, LabelsAndDialogColumns) {
  EXPECT_STREQ(ZolkLevelListLabel(0), "Projects:");
  EXPECT_STREQ(ZolkLevelListLabel(4), "Virtuals:");
  EXPECT_STREQ(ZolkLevelListLabel(13), "Sensor Groups:");
  EXPECT_STREQ(ZolkLevelListLabel(19), "Mode Name:");
  EXPECT_STREQ(ZolkLevelListLabel(-1), "Item:");
  EXPECT_STREQ(ZolkLevelItemLabel(1), "Satellites:");
  // Stdout is captured to check that these two calls print nothing, while the loop below shows the
  // item label printing for levels that have none.
  testing::internal::CaptureStdout();
  EXPECT_STREQ(ZolkLevelListLabel(20), "Item:");
  EXPECT_STREQ(ZolkLevelItemLabel(19), "Mode Name:");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // For 20 and -1, ZolkLevelItemLabel falls back to "Item:" and also writes a line such as "level:
  // 20" followed by a newline.
  for (int level : {20, -1}) {
    testing::internal::CaptureStdout();
    EXPECT_STREQ(ZolkLevelItemLabel(level), "Item:");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "level: " + std::to_string(level) + "\n");
  }

  // A raw pointer, freed by ZolkSensorSourceDestroy at the end of the test. The EXPECTs in between
  // never return early, so the destroy call is always reached.
  ZolkSensorSource *source = ZolkSensorSourceCreate();
  // Several levels share one item: 6, 12 and 19 map to the cal set, 7 and 16 to the sensor group,
  // and 11 and 14 to the component. Levels 20 and -1 have no item.
  const struct {
    int level;
    Data *item;
  } items[] = {
      {0, &source->source.items[ZS_PROJECT]},
      {4, &source->source.items[ZS_VIRTUAL_INSTRUMENT]},
      {5, &source->items[ZSS_DATA_TYPE]},
      {6, &source->items[ZSS_CAL_SET]},
      {12, &source->items[ZSS_CAL_SET]},
      {19, &source->items[ZSS_CAL_SET]},
      {7, &source->items[ZSS_SENSOR_GROUP]},
      {16, &source->items[ZSS_SENSOR_GROUP]},
      {11, &source->items[ZSS_SENSOR_COMPONENT]},
      {14, &source->items[ZSS_SENSOR_COMPONENT]},
      {15, &source->items[ZSS_ELEM_NUM]},
      {20, nullptr},
      {-1, nullptr},
  };
  // Addresses are compared, so each expected item must be the very member inside this source.
  for (const auto &c : items) EXPECT_EQ(ZolkLevelData(source, c.level), c.item) << c.level;
  // Table level 10 maps to dialog level 7, and 20 maps to -1, which means no dialog column.
  EXPECT_EQ(ZolkDlgLevelOf(10), 7);
  EXPECT_EQ(ZolkDlgLevelOf(20), -1);
  ZolkSensorSourceDestroy(source);
}

// The level of each item of a sensor source, and the item that follows it for each data type.
TEST(ZolkLevels, LevelsOfItemsAndTheItemsThatFollow) {
  // The owning pointer frees the source when the test ends, and source is a non-owning alias of
  // it.
  ZolkSensorSourcePtr owned(ZolkSensorSourceCreate());
  ZolkSensorSource *source = owned.get();
  Data *const project = &source->source.items[ZS_PROJECT];
  Data *const virtualItem = &source->source.items[ZS_VIRTUAL_INSTRUMENT];
  Data *const dataType = &source->items[ZSS_DATA_TYPE];
  Data *const calSet = &source->items[ZSS_CAL_SET];
  Data *const group = &source->items[ZSS_SENSOR_GROUP];
  Data *const component = &source->items[ZSS_SENSOR_COMPONENT];
  Data *const element = &source->items[ZSS_ELEM_NUM];
  const struct {
    const Data *item;
    int level;
  } levels[] = {
      {project, 0},
      {&source->source.items[ZS_SATELLITE], 1},
      {&source->source.items[ZS_INSTRUMENT], 3},
      {virtualItem, 4},
      {dataType, 5},
      {calSet, 6},
      {group, 7},
      {component, 8},
      {element, 9},
      {&source->items[ZSS_SENSOR], -1},
      {&source->items[ZSS_QVT], -1},
      {nullptr, -1},
  };
  for (const auto &c : levels) EXPECT_EQ(ZolkLevelOfData(source, c.item), c.level) << c.level;
  // A zeroed Data that is not part of source, so only its address sets it apart.
  Data elsewhere = {};
  EXPECT_EQ(ZolkLevelOfData(source, &elsewhere), -1);

  // Only data types 3 and 4 lead from the data type item to the cal set. Every other value,
  // including -1, leads to the group. The component, the element and items outside the chain are
  // followed by null.
  const struct {
    int dataType;
    const Data *item;
    const Data *next;
  } follows[] = {
      {1, project, &source->source.items[ZS_SATELLITE]},
      {1, virtualItem, dataType},
      {1, dataType, group},   // sensor data: group, component
      {5, dataType, group},   // quality data
      {2, dataType, group},   // scan data
      {6, dataType, group},   // pitch angles
      {3, dataType, calSet},  // calibration data: set, group, component
      {4, dataType, calSet},  // mode data: the mode name
      {-1, dataType, group},  // no data type chosen
      {3, calSet, group},
      {1, group, component},
      {1, component, nullptr},
      {1, element, nullptr},
      {1, &source->items[ZSS_SENSOR], nullptr},
      {1, &elsewhere, nullptr},
  };
  for (const auto &c : follows) {
    // ZolkNextData reads the data type from the source's own data type item, so each row writes it
    // there before the call.
    dataType->value = c.dataType;
    // The message reports the item's level, so -1 marks an item outside the level table.
    EXPECT_EQ(ZolkNextData(source, c.item), c.next)
        << "data type " << c.dataType << ", level " << ZolkLevelOfData(source, c.item);
  }
}

// project / satellite / experiment / instrument (number 3) / virtual instrument / a data type
// node / two nodes below it.
class LevelOfNodes : public ::testing::Test {
 protected:
  // Each call adds a fresh "type" node numbered dataType under the virtual node, then "first" and
  // "second" below it, and returns "second". Counting the project as depth 0, "second" sits at
  // depth 7.
  StrHierNode *Branch(int dataType) {
    StrHierNode *node = StrHierAddChildPair(virtualNode, "type", dataType);
    node = StrHierAddChildPair(node, "first", 0);
    return StrHierAddChildPair(node, "second", 1);
  }
  // Wrapping the project in a one-element list lets StrHierFreeLevels free the whole tree,
  // including every branch that Branch added.
  void TearDown() override { StrHierFreeLevels(LinkCreate(project)); }

  StrHierNode *project = StrHierNodeCreate("SPACE");
  // Members are initialised in declaration order, so project exists before this chain of M1, E1
  // and INS (number 3) is built, and instrument exists before virtualNode.
  StrHierNode *instrument = StrHierAddChildPair(
      StrHierAddChildPair(StrHierAddChildPair(project, "M1", 1), "E1", 1), "INS", 3);
  StrHierNode *virtualNode = StrHierAddChildPair(instrument, "ABC", 2);
};

TEST_F(LevelOfNodes, BelowTheDataTypeTheLevelDependsOnTheType) {
  StrHierNode *calibration = Branch(3);
  EXPECT_EQ(ZolkLevelOf(calibration), 13);  // depth 7: 5, then 12, then 13
  EXPECT_EQ(ZolkLevelOf(calibration->parent), 12);
  EXPECT_EQ(DataTypeOf(calibration), 3);
  StrHierNode *mode = Branch(4);
  // The mode type walks 5, then 19 (the table row 5,4), then 20 (the row 19,4).
  EXPECT_EQ(ZolkLevelOf(mode->parent), 19);
  EXPECT_EQ(ZolkLevelOf(mode), 20);
  // Data type 2 walks 5, then 16, then 17.
  EXPECT_EQ(ZolkLevelOf(Branch(2)), 17);
  // Data type 5 walks 5, then 10, then 11.
  EXPECT_EQ(ZolkLevelOf(Branch(5)), 11);

  EXPECT_EQ(ZolkLevelOf(project), 0);
  EXPECT_EQ(ZolkLevelOf(virtualNode), 4);
  EXPECT_EQ(DataTypeOf(instrument), 3);  // no deeper than a data type node: its own number
  EXPECT_EQ(ZolkLevelOf(nullptr), -1);
  EXPECT_EQ(DataTypeOf(nullptr), -1);
}

}  // namespace
