// Hierarchy levels: the five levels of the configuration hierarchy (project to virtual
// instrument) continued below each virtual instrument by levels taken from its KEBO description
// (data type, calibration set, sensor group, sensor or component, mode name). Which level
// follows which, the labels the source dialog shows for them, and which item of a sensor source
// holds a level's choice.
#pragma once

#include "blocks/zolk_source.h"
#include "catalogue/util/strhier.h"

// The level of a node. Below the data type the levels depend on the data type: sensor and
// quality data go group, component; scan, pitch-angle and spin-angle data group, sensor,
// element; calibration data set, group, sensor, element; mode data the mode name.
enum ZolkLevel {
  ZL_PROJECT = 0,
  ZL_SATELLITE = 1,  // the mission level
  ZL_EXPERIMENT = 2,
  ZL_INSTRUMENT = 3,
  ZL_VIRTUAL = 4,
  ZL_DATA_TYPE = 5,
  ZL_CAL_SET = 6,
  ZL_GROUP = 7,
  ZL_SENSOR = 8,
  ZL_ELEMENT = 9,
  ZL_SENSOR_GROUP = 10,      // sensor and quality data
  ZL_SENSOR_COMPONENT = 11,  // sensor and quality data
  ZL_CAL_CAL_SET = 12,       // calibration data
  ZL_CAL_GROUP = 13,
  ZL_CAL_SENSOR = 14,
  ZL_CAL_ELEMENT = 15,
  ZL_SCAN_GROUP = 16,  // scan, pitch-angle and spin-angle data
  ZL_SCAN_SENSOR = 17,
  ZL_SCAN_ELEMENT = 18,
  ZL_MODE_NAME = 19,
  ZL_NONE = 20,  // no level: the walk ends
};

// The level that follows level for a node of data type dataType (a KeboDataType): 0 for a
// negative level; below the virtual instrument's data type 16 for scan, pitch-angle and spin
// angles (2, 6, 7, 8), 12 for calibration (3), 19 for mode data (4) and 10 for any other type;
// ZL_NONE after the last levels and for levels above 19.
int ZolkNextLevel(int level, int dataType);

// Which column of the source dialog (and so which item of a sensor source) holds the level's
// choice: 0 to 4 the five hierarchy items, 5 DATA_TYPE, 6 CAL_SET (also the mode name),
// 7 SENSOR_GROUP, 8 SENSOR_COMPONENT, 9 ELEM_NUM. -1 for a level outside 0 to 19.
int ZolkDlgLevelOf(int level);

// The label of the list that shows a level's choices ("Projects:", "Satellites:", ...,
// "Mode Name:"); "Item:" for a level outside 0 to 19.
const char *ZolkLevelListLabel(int level);
// The label of a level's button in the source dialog: the same text as ZolkLevelListLabel;
// for a level outside 0 to 19 it also prints "level: <level>" as a line on standard output.
const char *ZolkLevelItemLabel(int level);

// The item of source that holds the choice of level (see ZolkDlgLevelOf); null for a level
// outside 0 to 19.
Data *ZolkLevelData(ZolkSensorSource *source, int level);

// The level whose choice item of source holds: 0 to 4 for the hierarchy items, 5 DATA_TYPE,
// 6 CAL_SET, 7 SENSOR_GROUP, 8 SENSOR_COMPONENT, 9 ELEM_NUM; -1 for SENSOR, QVT and any item
// that is not one of source's.
int ZolkLevelOfData(ZolkSensorSource *source, const Data *item);

// The item of the level that follows item's level for source's data type (the DATA_TYPE
// value): after DATA_TYPE, SENSOR_GROUP for sensor, quality, scan and angle data and CAL_SET
// for calibration and mode data. Null when no level follows or item holds no level.
Data *ZolkNextData(ZolkSensorSource *source, const Data *item);

// The data type of a node: the number of its ancestor at depth 5 (the data type node below a
// virtual instrument), or the node's own number when it is no deeper than that; -1 for null.
int DataTypeOf(const StrHierNode *node);

// The level of a node: -1 for null; its depth for depths up to 5; below, ZolkNextLevel applied
// once per further depth, starting at the data type level, with the node's DataTypeOf.
int ZolkLevelOf(const StrHierNode *node);
