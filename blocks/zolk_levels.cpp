// Hierarchy levels: the level table, the level of a node and the item a level's choice is kept
// in.
#include "blocks/zolk_levels.h"

#include <cstdio>

#include "desc/kebo/kebo_codes.h"

namespace {

// One row of the level table.
struct LevelInfo {
  int next;          // the following level; for the data type level it depends on the type
  int dialogColumn;  // the column of the source dialog, the item of a sensor source
  const char *label;
};

const LevelInfo levelInfo[ZL_NONE] = {
    /* 0 project */ {ZL_SATELLITE, 0, "Projects:"},
    /* 1 satellite */ {ZL_EXPERIMENT, 1, "Satellites:"},
    /* 2 experiment */ {ZL_INSTRUMENT, 2, "Experiments:"},
    /* 3 instrument */ {ZL_VIRTUAL, 3, "Instruments:"},
    /* 4 virtual instrument */ {ZL_DATA_TYPE, 4, "Virtuals:"},
    /* 5 data type */ {ZL_NONE, 5, "Data Types:"},
    /* 6 calibration set */ {ZL_GROUP, 6, "Cal Sets:"},
    /* 7 sensor group */ {ZL_SENSOR, 7, "Sensor Groups:"},
    /* 8 sensor */ {ZL_NONE, 8, "Sensors:"},
    /* 9 element */ {ZL_NONE, 9, "Elements:"},
    /* 10 sensor group of sensor and quality data */ {ZL_SENSOR_COMPONENT, 7, "Sensor Groups:"},
    /* 11 sensor (component) */ {ZL_NONE, 8, "Sensors:"},
    /* 12 calibration set */ {ZL_CAL_GROUP, 6, "Cal Sets:"},
    /* 13 sensor group of a calibration set */ {ZL_CAL_SENSOR, 7, "Sensor Groups:"},
    /* 14 sensor of a calibration set */ {ZL_CAL_ELEMENT, 8, "Sensors:"},
    /* 15 element */ {ZL_NONE, 9, "Elements:"},
    /* 16 sensor group of scan and angle data */ {ZL_SCAN_SENSOR, 7, "Sensor Groups:"},
    /* 17 sensor */ {ZL_SCAN_ELEMENT, 8, "Sensors:"},
    /* 18 element */ {ZL_NONE, 9, "Elements:"},
    /* 19 mode name */ {ZL_NONE, 6, "Mode Name:"},
};

const char kNoLevelLabel[] = "Item:";

bool IsLevel(int level) { return level >= 0 && level < ZL_NONE; }

// The level below the data type level.
int FirstLevelOfType(int dataType) {
  switch (dataType) {
    case KDT_SWEEP:
    case KDT_PITCH_ANGLE:
    case KDT_START_AZ:
    case KDT_STOP_AZ:
      return ZL_SCAN_GROUP;
    case KDT_CAL:
      return ZL_CAL_CAL_SET;
    case KDT_MODE:
      return ZL_MODE_NAME;
    default:
      return ZL_SENSOR_GROUP;
  }
}

}  // namespace

int ZolkNextLevel(int level, int dataType) {
  if (level < 0) return ZL_PROJECT;
  if (level == ZL_DATA_TYPE) return FirstLevelOfType(dataType);
  if (!IsLevel(level)) return ZL_NONE;
  return levelInfo[level].next;
}

int ZolkDlgLevelOf(int level) { return IsLevel(level) ? levelInfo[level].dialogColumn : -1; }

const char *ZolkLevelListLabel(int level) {
  return IsLevel(level) ? levelInfo[level].label : kNoLevelLabel;
}

const char *ZolkLevelItemLabel(int level) {
  if (!IsLevel(level)) std::printf("level: %d\n", level);
  return ZolkLevelListLabel(level);
}

Data *ZolkLevelData(ZolkSensorSource *source, int level) {
  static const ZolkSensorItem kSensorItemOfColumn[] = {ZSS_DATA_TYPE, ZSS_CAL_SET, ZSS_SENSOR_GROUP,
                                                       ZSS_SENSOR_COMPONENT, ZSS_ELEM_NUM};
  const int column = ZolkDlgLevelOf(level);
  if (column < 0) return nullptr;
  if (column < ZS_ITEM_COUNT) return &source->source.items[column];
  return &source->items[kSensorItemOfColumn[column - ZS_ITEM_COUNT]];
}

int ZolkLevelOfData(ZolkSensorSource *source, const Data *item) {
  // Levels 0 to 9 are the levels of the ten dialog columns, in column order.
  for (int level = ZL_PROJECT; level <= ZL_ELEMENT; ++level)
    if (ZolkLevelData(source, level) == item) return level;
  return -1;
}

Data *ZolkNextData(ZolkSensorSource *source, const Data *item) {
  const int level = ZolkLevelOfData(source, item);
  if (level < 0) return nullptr;
  return ZolkLevelData(source, ZolkNextLevel(level, source->items[ZSS_DATA_TYPE].value));
}

int DataTypeOf(const StrHierNode *node) {
  if (node == nullptr) return -1;
  for (int depth = StrHierDepth(node); depth > ZL_DATA_TYPE; --depth) node = node->parent;
  return node->number;
}

int ZolkLevelOf(const StrHierNode *node) {
  if (node == nullptr) return -1;
  const int depth = StrHierDepth(node);
  if (depth <= ZL_DATA_TYPE) return depth;
  const int dataType = DataTypeOf(node);
  int level = ZL_DATA_TYPE;
  for (int below = depth - ZL_DATA_TYPE; below > 0; --below) level = ZolkNextLevel(level, dataType);
  return level;
}
