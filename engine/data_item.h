// The data items of a job: Att_Data, the attributes of one item (its sensor by group and
// component, its data and scan units, cut-offs and extra rows), with their defaults from the
// source's KEBO description and the DATA_ATTRIBUTES block of a job file; and Dsrc_Data, one
// item of the job's list.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "catalogue/db/data_key.h"

class JobFileReader;

// KEBO statuses answered for a row outside a KEBO list (their texts "KEBO: Invalid Sensor
// Number" and "KEBO: Invalid Unit Number").
enum { ATT_BAD_SENSOR_ROW = -557, ATT_BAD_UNIT_ROW = -558 };

// Bits of the extra rows an item writes (Ancillary) and a source offers (Mask).
enum {
  ANCILLARY_START_AZ = 1,
  ANCILLARY_STOP_AZ = 2,
  ANCILLARY_PITCH_ANGLE = 4,
  ANCILLARY_CALIBRATION = 8
};

class Att_Data {
 public:
  // Group and component rows, data unit and scan unit rows count from 1 (0: none chosen);
  // ScanUnit -1 means the sensor has no scan.

  // The defaults of an item added to a job: group 1, component 1, the first sensor of the
  // first group, its last data unit, its last scan unit (or -1 without a scan), the extra
  // rows the source offers, the widest cut-offs. Answers 1 or the first failing KEBO status;
  // the fields behind the failing step keep their values (the sensor is -1 when it failed).
  int InferFromKebo(DataKey key);

  // The KEBO unit numbers of the item's sensor in *units; *dataType 1 (sensor) and *record
  // the KEBO sensor, the record the units belong to. Answers 1 or a KEBO status.
  int SetupDunits(std::vector<int> *units, DataKey key, int *dataType, int *record) const;
  // The KEBO unit numbers of the scan of the item's sensor. Answers 1 or a KEBO status.
  int SetupSunits(std::vector<int> *units, DataKey key) const;
  // The unit number at row (from 1) of a unit list: 1, or ATT_BAD_UNIT_ROW for a row outside
  // it (*unit unchanged).
  static int UnitAtRow(const std::vector<int> &units, int row, int *unit);
  // DataVal2 = the unit at row DataUnit of SetupDunits and, unless ScanUnit is -1, ScanVal2 =
  // the unit at row ScanUnit of SetupSunits. Answers 1, a KEBO status, or ATT_BAD_UNIT_ROW
  // when a row lies outside its list. Use it before anything takes a unit by its row.
  int SetupUnitValues(DataKey key);
  // The KEBO sensor number of the sensor at component (from 0) of group (from 0): 1 with
  // *sensor set, a KEBO status, or ATT_BAD_SENSOR_ROW when the group has no such component;
  // *sensor is -1 unless found.
  static int DetermineKeboSensor(DataKey key, int group, int component, int *sensor);

  // Writes the DATA_ATTRIBUTES block: first and last line at indent blanks, the values at
  // indent + 3. DataVal2, ScanVal2 and the change marks are not written.
  void Write(FILE *stream, int indent) const;
  // Reads the block: group and component rows from 1, a sensor from -1, a data unit row
  // from 0, a scan unit row from -1 (each 16-bit), the cut-offs, and the extra-row bits as
  // 8-bit sets. False with the reader's problem set on the first line that does not read.
  bool Read(JobFileReader &in);

  int16_t getGroup() const { return group_; }
  void setGroup(int16_t row) { group_ = row; }
  int16_t getComponent() const { return component_; }
  void setComponent(int16_t row) { component_ = row; }
  int16_t getKeboSensor() const { return keboSensor_; }
  void setKeboSensor(int16_t sensor) { keboSensor_ = sensor; }
  int16_t getDataUnit() const { return dataUnit_; }
  void setDataUnit(int16_t row) { dataUnit_ = row; }
  int32_t getDataVal2() const { return dataVal2_; }
  void setDataVal2(int32_t unit) { dataVal2_ = unit; }
  int16_t getScanUnit() const { return scanUnit_; }
  void setScanUnit(int16_t row) { scanUnit_ = row; }
  int32_t getScanVal2() const { return scanVal2_; }
  void setScanVal2(int32_t unit) { scanVal2_ = unit; }
  // Stored and saved; no step of a conversion reads them.
  float getLowCut() const { return lowCut_; }
  void setLowCut(float cut) { lowCut_ = cut; }
  float getUpCut() const { return upCut_; }
  void setUpCut(float cut) { upCut_ = cut; }
  uint8_t getAncillary() const { return ancillary_; }
  void setAncillary(uint8_t bits) { ancillary_ = bits; }
  uint8_t getChgUscan() const { return chgUscan_; }
  void setChgUscan(uint8_t changed) { chgUscan_ = changed; }
  uint8_t getChgSensor() const { return chgSensor_; }
  void setChgSensor(uint8_t changed) { chgSensor_ = changed; }
  uint8_t getMask() const { return mask_; }
  void setMask(uint8_t bits) { mask_ = bits; }

 private:
  int16_t group_ = 0;
  int16_t component_ = 0;
  int16_t keboSensor_ = -1;
  int16_t dataUnit_ = 0;
  int32_t dataVal2_ = 0;
  int16_t scanUnit_ = 0;
  int32_t scanVal2_ = 0;
  float lowCut_ = -3.0e38f;
  float upCut_ = 3.0e38f;
  uint8_t ancillary_ = 0;
  uint8_t chgUscan_ = 0;
  uint8_t chgSensor_ = 0;
  uint8_t mask_ = 0;
};

class Dsrc_Data {
 public:
  // An item at row (from 1) of the job's list with fresh attributes (key is not kept).
  Dsrc_Data(int16_t row, DataKey key);

  Att_Data *getAttData() { return &attributes_; }
  const Att_Data *getAttData() const { return &attributes_; }
  // Fresh attributes.
  void setAttData() { attributes_ = Att_Data(); }
  int16_t getRow() const { return row_; }
  void setRow(int16_t row) { row_ = row; }
  // Copies the attributes and the row of other.
  void CopyDSRC(const Dsrc_Data &other);

  // The item's DATA_ATTRIBUTES block (Att_Data::Write and Read).
  void Write(FILE *stream, int indent) const { attributes_.Write(stream, indent); }
  bool Read(JobFileReader &in) { return attributes_.Read(in); }

 private:
  Att_Data attributes_;
  int16_t row_;
};
