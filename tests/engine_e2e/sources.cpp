// The sources of the end-to-end tests (see sources.h).
#include "tests/engine_e2e/sources.h"

#include <algorithm>

namespace e2e {

using namespace zolk::fixtures;

namespace {

// KEBO unit numbers.
enum {
  // These indices key in.units in Kebo, and each item's unit_numbers list refers to its unit by
  // one of them.
  kDataUnit = 0,
  kQualityUnit = 1,
  kModeUnit = 2,
  kCalUnit = 3,
  kScanUnit = 4,
  kAngleUnit = 5
};
// The number of mode items Kebo makes when modes are on; it matches the three status names
// Description adds and the three status bytes Header defaults to.
const int kModes = 3;
// The fill value of the MUBE description, which Record also writes at fillStep; regular raw values
// stay below 250, so they never equal it.
const int kFill = 255;

// Every unit is built with no tables, only a label and its two descriptions.
KeboUnitDesc Unit(const std::string &label, const std::string &shortName,
                  const std::string &longName) {
  KeboUnitDesc unit;
  unit.label = label;
  unit.short_description = shortName;
  unit.long_description = longName;
  unit.num_tables = 0;
  return unit;
}

// Raw cells per record: one per sensor and step, plus one per sensor with calibration on; the
// defaults give 2 × 4 = 8, or 10 with calibration.
int Cells(const SourceOptions &o) { return o.sensors * o.steps + (o.calibration ? o.sensors : 0); }

}  // namespace

// The arithmetic is long from the hour on; Msec(3, 0) is (3·60 + 0)·60·1000 = 10 800 000, and
// Msec(24, 0) − 1 = 86 399 999 is the day's last millisecond.
long Msec(int hour, int minute, int second) { return ((hour * 60L + minute) * 60 + second) * 1000; }

KeboInstrumentDesc Kebo(const std::string &vinst, const SourceOptions &o) {
  KeboInstrumentDesc in;
  in.vinst = vinst;
  in.version = 2.0f;
  in.experiment = "PLASMA";
  // Bit 0 is quality, bit 1 modes and bit 2 calibration, so quality with calibration gives 0x05.
  in.data_type_mask = (o.quality ? 0x01 : 0) | (o.modes ? 0x02 : 0) | (o.calibration ? 0x04 : 0);
  // The larger of sensors and the mubeNumbers count decides the KEBO sensor count, so three MUBE
  // numbers with two sensors give three KEBO sensors.
  const int keboSensors = std::max<int>(o.sensors, static_cast<int>(o.mubeNumbers.size()));
  for (int s = 0; s < keboSensors; ++s) {
    KeboSensorDesc sensor;
    sensor.name = s == 0 ? o.name : "Sensor " + std::to_string(s);
    sensor.kebo_num = s;
    // Sensors past the end of mubeNumbers map to the MUBE sensor of their own number, and sensors
    // past the end of groups fall in group 1.
    sensor.mube_num = s < static_cast<int>(o.mubeNumbers.size()) ? o.mubeNumbers[s] : s;
    sensor.group = s < static_cast<int>(o.groups.size()) ? o.groups[s] : 1;
    sensor.source = 'V';
    sensor.unit_numbers = {kDataUnit};
    // With scan on, each sensor refers to scan 0, the single scan pushed at the end.
    if (o.scan) sensor.scan = 0;
    in.sensors.push_back(sensor);
  }
  in.group_names = {"Flux", "Other"};
  // All six units are filled whether or not their optional parts are switched on.
  in.units[kDataUnit] = Unit(o.unit, o.shortName, "Flux of the sensor");
  in.units[kQualityUnit] = Unit("", "qual", "Data quality");
  in.units[kModeUnit] = Unit("state", "mode", "Instrument mode");
  in.units[kCalUnit] = Unit(o.calibrationUnit, "cal", "Calibration counts");
  in.units[kScanUnit] = Unit("eV", "E", "Energy step");
  in.units[kAngleUnit] = Unit("degrees", "angle", "Angle");
  KeboItemDesc quality;
  quality.name = "Quality";
  quality.unit_numbers = {kQualityUnit};
  in.data_quality = quality;
  KeboItemDesc angle;
  angle.unit_numbers = {kAngleUnit};
  in.pitch_angle = angle;
  in.spin_angle = angle;
  if (o.modes) {
    for (int m = 0; m < kModes; ++m) {
      KeboItemDesc mode;
      mode.kebo_num = m;
      mode.mube_num = m;
      mode.unit_numbers = {kModeUnit};
      in.modes.push_back(mode);
    }
  }
  // The loop runs once with calibration and not at all without it, which pairs with the single
  // MUBE calibration set.
  for (int c = 0; c < (o.calibration ? 1 : 0); ++c) {
    KeboItemDesc cal;
    cal.kebo_num = c;
    cal.mube_num = c;
    cal.source = 'V';
    cal.unit_numbers = {kCalUnit};
    in.cal_sets.push_back(cal);
  }
  if (o.scan) {
    KeboScanDesc scan;
    KeboScanUnitDesc unit;
    unit.units_index = kScanUnit;
    scan.units.push_back(unit);
    in.scans.push_back(scan);
  }
  return in;
}

MubeDescription Description(const SourceOptions &o) {
  MubeDescription d;
  d.mission = "M1";
  d.spacecraft = "SC";
  d.experiment = "E1";
  d.instrument = "INS";
  d.contact = {"A. Archivist  "};
  d.s_year = kYear;
  d.s_day = kDay;
  d.s_msec = 0;
  d.e_year = kYear;
  // The description ends at millisecond 0 of day 366 of kYear.
  d.e_day = 366;
  d.e_msec = 0;
  d.sen_mode = 3;
  d.swp_len = o.steps;
  d.max_nss = 1;
  d.max_packing = 1;
  d.nano_defined = 0;
  d.fill_flag = 1;
  d.fill = kFill;
  for (int16_t s = 0; s < o.sensors; ++s) {
    MubeSensorDesc sensor;
    sensor.name = "S" + std::to_string(s);
    sensor.tdw_len = 8;
    d.sensors.push_back(sensor);
  }
  // Quality names are listed only when both quality and qualityNames are set.
  if (o.quality && o.qualityNames) d.qual_names = {"GOOD", "SUSPECT"};
  if (o.modes) {
    for (const char *name : {"HV", "SWEEP MODE  ", "RATE"}) d.statuses.push_back({name, 0});
  }
  if (o.calibration) {
    MubeCalSetDesc cal;
    cal.names = {o.calibrationName};
    cal.use = 0;
    cal.word_len = 8;
    cal.target = 1;
    cal.scope = o.calibrationScope;
    d.cal_sets.push_back(cal);
  }
  // 16, plus 4 per sensor set, plus the cells; the defaults give 16 + 4 + 8 = 28, or 30 with
  // calibration on.
  d.data_len = 16 + 4 * d.max_nss + Cells(o);
  MubeSetCounts(&d);
  return d;
}

ZolkHeaderRecord Header(const SourceOptions &o, int steps, std::vector<uint8_t> status) {
  ZolkHeaderRecord header;
  header.year = kYear;
  header.day = kDay;
  header.timeUnits = -3;
  header.accumTime = 1000;
  // Sensor q gets quality q, so two sensors have qualities 0 and 1.
  for (int16_t q = 0; q < o.sensors; ++q) {
    header.sensors.push_back(q);
    header.qualities.push_back(static_cast<uint8_t>(q));
  }
  // With modes on and no bytes given, the status bytes are 1, 2, 3; a list that is passed in is
  // kept as is.
  if (o.modes && status.empty()) status = {1, 2, 3};
  header.statusBytes = status;
  // steps ≤ 0 falls back to the description's count; step s is 100·(s + 1), so four steps give
  // 100, 200, 300, 400.
  for (int s = 0; s < (steps > 0 ? steps : o.steps); ++s)
    header.steps.push_back(static_cast<int16_t>(100 * (s + 1)));
  return header;
}

ZolkDataRecord Record(const SourceOptions &o, uint32_t msec, int32_t headerOffset, int base,
                      int steps, int fillStep) {
  if (steps <= 0) steps = o.steps;
  ZolkDataRecord record;
  record.timeMs = msec;
  record.headerOffsets = {headerOffset};
  record.setCount = 1;
  ZolkSensorSet set;
  // Values run sensor by sensor, with each sensor's steps in order; base 7, q 1, s 2 gives (7 + 10
  // + 2) % 250 = 19.
  for (int q = 0; q < o.sensors; ++q)
    for (int s = 0; s < steps; ++s)
      set.values.push_back(s == fillStep ? kFill
                                         : static_cast<uint32_t>((base + 10 * q + s) % 250));
  // Scope 1 adds one value, 200, in cal[0]; any other scope adds one per sensor, 200 + q, in
  // cal[2].
  if (o.calibration && o.calibrationScope == 1) set.cal[0].push_back(200);
  if (o.calibration && o.calibrationScope != 1)
    for (int q = 0; q < o.sensors; ++q) set.cal[2].push_back(static_cast<uint32_t>(200 + q));
  record.sets.push_back(set);
  return record;
}

// The layout comes from Description, so its data length matches the records made with the same
// options.
ZolkSpanFile SpanFile(const SourceOptions &o, long beginMsec, long endMsec) {
  const MubeDescription d = Description(o);
  ZolkSpanFile file;
  file.begin = {kYear, kDay, beginMsec};
  file.end = {kYear, kDay, endMsec};
  ZolkRecordLayout layout;
  layout.maxNss = d.max_nss;
  layout.containerBits = 8;
  layout.dataLen = d.data_len;
  file.files = ZolkFilePair(layout);
  return file;
}

Source RegularSource(const SourceOptions &o, int records, long firstMsec, long spacing, int files,
                     int32_t ends) {
  Source source;
  source.kebo = Kebo(source.vinst, o);
  source.descriptions = {Description(o)};
  // This is ceiling division, and files must be at least 1; 5 records in 2 files give 3 per file,
  // so the files hold records 0–2 and 3–4.
  const int perFile = (records + files - 1) / files;
  for (int f = 0; f < files; ++f) {
    const int first = f * perFile;
    const int last = std::min(records, first + perFile);
    // The first file starts at midnight and later files at their first record's time.
    const long begin = f == 0 ? 0 : firstMsec + first * spacing;
    // A file's catalogue entry ends with its last sample (one second long).
    const long end = f + 1 == files ? Msec(24, 0) - 1 : firstMsec + (last - 1) * spacing + 1000;
    ZolkSpanFile file = SpanFile(o, begin, end);
    // Every record of the file refers to the single header added first, by the offset it returned.
    const int32_t header = file.files.AddHeader(Header(o));
    for (int r = first; r < last; ++r)
      file.files.AddRecord(Record(o, static_cast<uint32_t>(firstMsec + r * spacing), header, r));
    // Every file but the last ends with NEXT_FILE; the last ends with ends, or with no marker when
    // ends is 0.
    if (f + 1 < files)
      file.files.EndWithMarker(ZOLK_NEXT_FILE_OFFSET);
    else if (ends != 0)
      file.files.EndWithMarker(ends);
    source.files.push_back(file);
  }
  return source;
}

}  // namespace e2e
