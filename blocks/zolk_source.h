// The data-source block ZolkSource (the five hierarchy names of a virtual instrument, its data
// key and file-name extension) and the sensor-source block ZolkSensorSource (a source and seven
// sensor choices), with the "ZolkSource" text block a job file holds.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "blocks/data_items.h"
#include "catalogue/db/data_key.h"

// Items of a source: the hierarchy levels, text = name, value = the level's number.
enum ZolkSourceItem {
  ZS_PROJECT = 0,
  ZS_SATELLITE = 1,  // the mission level
  ZS_EXPERIMENT = 2,
  ZS_INSTRUMENT = 3,
  ZS_VIRTUAL_INSTRUMENT = 4,
  ZS_ITEM_COUNT = 5
};

struct ZolkSource {
  Data items[ZS_ITEM_COUNT];
  DataKey key;            // 0: the names name no source; computed, never read from a file
  std::string extension;  // empty for the archive's own files; not part of the text block
};

// Items of a sensor source behind its ZolkSource, with their keywords.
enum ZolkSensorItem {
  ZSS_DATA_TYPE = 0,         // "DATA_TYPE"
  ZSS_SENSOR_GROUP = 1,      // "SENSOR_GROUP"
  ZSS_SENSOR_COMPONENT = 2,  // "SENSOR_COMPONENT"
  ZSS_SENSOR = 3,            // "SENSOR"
  ZSS_QVT = 4,               // "QVT"
  ZSS_CAL_SET = 5,           // "CAL_SET"
  ZSS_ELEM_NUM = 6,          // "ELEM_NUM"
  ZSS_ITEM_COUNT = 7
};

struct ZolkSensorSource {
  ZolkSource source;
  Data items[ZSS_ITEM_COUNT];
};

// The field table of the "ZolkSource" block: PROJECT, SATELLITE, EXPERIMENT, INSTRUMENT,
// VIRTUAL_INSTRUMENT.
extern const FieldRow ZolkSourceFields[];

// A new source: items 0 and empty, extension empty, then ZolkSourceValidate. Free it with
// ZolkDestroy.
ZolkSource *ZolkSourceCreate();
void ZolkDestroy(ZolkSource *source);

// Recomputes the data key: 0, or dbGetDataKey of the five names when the virtual
// instrument's name is not empty.
void ZolkSourceValidate(ZolkSource *source);

// Writes the block: "ZolkSource" at indent blanks, one item line per level at indent + 3
// (DataSave), "END" at indent.
void ZolkSourceSave(const ZolkSource *source, FILE *stream, int indent);

// Reads the item lines of the block up to its "END" line (the header line already read) with
// ParseFields, then recomputes the data key; when the names give no key, prints
// "\n Error restoring ZOLK Data Source." on standard output. The extension keeps its value.
void ZolkSourceRestore(FILE *stream, ZolkSource *source);

// Why the source's names could not be saved in a job file and read back unchanged (a name
// holding ':', for one): a message naming the level and the name; empty when they can.
std::string ZolkSourceSaveProblem(const ZolkSource *source);

// A new sensor source: all twelve items unset (-1, empty), extension empty, then
// ZolkSensorValidate. Free it with ZolkSensorSourceDestroy.
ZolkSensorSource *ZolkSensorSourceCreate();
void ZolkSensorSourceDestroy(ZolkSensorSource *source);

// ZolkSourceValidate on the sensor source's source part.
void ZolkSensorValidate(ZolkSensorSource *source);

// Owning pointers that free the blocks with their Destroy functions.
struct ZolkSourceDeleter {
  void operator()(ZolkSource *source) const { ZolkDestroy(source); }
};
using ZolkSourcePtr = std::unique_ptr<ZolkSource, ZolkSourceDeleter>;
struct ZolkSensorSourceDeleter {
  void operator()(ZolkSensorSource *source) const { ZolkSensorSourceDestroy(source); }
};
using ZolkSensorSourcePtr = std::unique_ptr<ZolkSensorSource, ZolkSensorSourceDeleter>;
