// The sources the end-to-end tests convert: a plasma instrument ABC of two sensors with four
// sweep steps, described by KEBO and MUBE descriptions whose optional parts (quality column,
// mode data, calibration sets, scan) each test switches on, and records that
// carry recognisable raw values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/engine_e2e/conversion_installation.h"

namespace e2e {

// The extra rows of a job item (its ANCILLARY_DATA bits).
enum : long { kStartAzRows = 1, kStopAzRows = 2, kPitchAngleRows = 4, kCalibrationRows = 8 };

// Day and year of the tests' data.
constexpr int16_t kYear = 2004, kDay = 5;

struct SourceOptions {
  bool quality = true;       // the quality column (KEBO data type mask bit 0, MUBE qual_names)
  bool qualityNames = true;  // the MUBE description names the quality values
  bool modes = false;        // mode data: a mode companion with three modes
  bool calibration = false;  // one calibration set
  int calibrationScope = 2;
  std::string calibrationName = "Background  ";  // MUBE name of the calibration set
  std::string calibrationUnit = "counts";  // KEBO unit label of the calibration unit      // its
                                           // scope: 1 one value for all sensors, 2 one per sensor
  bool scan = false;                       // the sensors have a scan with one unit

  int16_t sensors = 2;           // MUBE and KEBO sensors
  int16_t steps = 4;             // sweep steps of the description (swp_len)
  std::vector<int> groups;       // KEBO group number per sensor (default all 1)
  std::vector<int> mubeNumbers;  // MUBE sensor per KEBO sensor (default the same number); more
                                 // entries than sensors make more KEBO sensors
  std::string name = "Electron flux";  // KEBO name of sensor 0
  std::string unit = "counts/s";       // KEBO unit label of the data unit
  std::string shortName = "e-flux";    // KEBO short description of the data unit
};

// The KEBO description of vinst with those options.
zolk::fixtures::KeboInstrumentDesc Kebo(const std::string &vinst, const SourceOptions &options);

// The MUBE description of those options, from day kDay to the end of the year.
zolk::fixtures::MubeDescription Description(const SourceOptions &options);

// The header record of the options at kYear/kDay, with steps sweep steps (default the
// description's) and the status bytes given.
zolk::fixtures::ZolkHeaderRecord Header(const SourceOptions &options, int steps = 0,
                                        std::vector<uint8_t> status = {});

// A record at msec (of kDay) whose one sensor set holds for sensor q and step s the raw value
// base + 10 q + s (255, the fill value, where fillStep equals s), with the calibration values of
// the options.
zolk::fixtures::ZolkDataRecord Record(const SourceOptions &options, uint32_t msec,
                                      int32_t headerOffset, int base, int steps = 0,
                                      int fillStep = -1);

// A file pair in the description's layout covering begin to end (milliseconds of kDay).
zolk::fixtures::ZolkSpanFile SpanFile(const SourceOptions &options, long beginMsec, long endMsec);

// A source of the options whose files hold `records` records, `spacing` ms apart from
// firstMsec, split into `files` file pairs (each ends with NEXT_FILE but the last, which ends
// with ends: ZOLK_NEXT_FILE_OFFSET, ZOLK_LOS_OFFSET or 0 for none).
Source RegularSource(const SourceOptions &options, int records, long firstMsec, long spacing,
                     int files = 1, int32_t ends = zolk::fixtures::ZOLK_NEXT_FILE_OFFSET);

// Milliseconds of day of a clock time.
long Msec(int hour, int minute, int second = 0);

}  // namespace e2e
