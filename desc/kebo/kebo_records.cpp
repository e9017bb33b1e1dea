// Record paths of KEBO queries: per record kind, the what codes that are its fields and where
// each field lives (below the block, in the record, or in the record's scan unit or LatLong).
#include "desc/kebo/kebo_records.h"

#include <cstddef>

#include "desc/kebo/kebo_codes.h"

namespace {

// AppendField reads the level to decide how much of the RecordPath goes before the member: TOP
// adds only the member, RECORD adds the record first, and SUB adds the record and then its part.
enum Level {
  TOP,     // directly below the block: v2_X.num_sensors
  RECORD,  // in the record: v2_X.Sensor3.name
  SUB,     // in the record's part: v2_X.Scan2.ScanUnit0.spacing, v2_X.Image.LatLong1.lat_num
};

// One row of a record kind's table, binding a what code to where its member lives; within a table,
// the first row whose what matches is the one used.
struct Field {
  int what;
  Level level;
  const char *member;
};

// The record a field lives in: its path below the block, and that of its part.
struct RecordPath {
  // Path segment of the record below the block, such as "Sensor3"; it is left empty by callers
  // whose tables hold only TOP rows.
  std::string record;
  // Path segment of the record's part, such as "ScanUnit0" or "LatLong1"; only SUB rows use it, so
  // record kinds without them pass an empty string.
  std::string sub;
};

// Joins name and number with no separator: ("Scan", 2) gives "Scan2", and a negative number keeps
// its sign, as in "Scan-1".
std::string Numbered(const char *name, int number) { return name + std::to_string(number); }

// Appends the field of what from fields when it has one; false otherwise.
template <size_t N>
bool AppendField(std::string &key, const Field (&fields)[N], int what, const RecordPath &path) {
  for (const Field &field : fields) {
    if (field.what != what) continue;
    // Worked case: key "v2_X", record "Scan2", part "ScanUnit0"; KW_SPACING is SUB, so the key
    // becomes "v2_X.Scan2.ScanUnit0.spacing", while the TOP KW_COUNT gives "v2_X.num_scan".
    if (field.level != TOP) key += "." + path.record;
    if (field.level == SUB) key += "." + path.sub;
    key += ".";
    key += field.member;
    return true;
  }
  // When no row matches, the key is left unchanged, which lets FieldOrUnit append the unit path
  // instead.
  return false;
}

// A record with its own fields that hands other codes to the unit record.
template <size_t N>
int FieldOrUnit(std::string &key, const Field (&fields)[N], int what, const RecordPath &path,
                int unit) {
  // The record's own table is tried first. Only on a miss does Unit append ".Unit<n>.<member>"
  // straight after the block, without the record's segment, so Sensor with KW_UNIT_MAX and unit 4
  // gives "v2_X.Unit4.max". A code in neither table yields KEBO_ERR_UNKNOWN_WHAT.
  if (AppendField(key, fields, what, path)) return KEBO_OK;
  return Unit(key, what, unit);
}

// The sensor count lies directly below the block as num_sensors; every other sensor field is in
// the numbered Sensor record.
const Field kSensorFields[] = {
    {KW_KEBO_NUM, RECORD, "kebo_sensor_num"},
    {KW_MUBE_NUM, RECORD, "mube_sensor_num"},
    {KW_QVT_FILENAME, RECORD, "qvt_filename"},
    {KW_BINNING_INDEX, RECORD, "binning_index"},
    {KW_NUM_UNITS, RECORD, "num_units"},
    {KW_UNIT_NUMBERS, RECORD, "unit_number"},
    {KW_COMPONENT, RECORD, "component"},
    {KW_NAME, RECORD, "name"},
    {KW_COUNT, TOP, "num_sensors"},
    {KW_DISPLAY_FLAG, RECORD, "display_flag"},
    {KW_GROUP_NUM, RECORD, "group_num"},
    {KW_SCAN_BLOCK_INFO, RECORD, "scan_block_info"},
    {KW_SOURCE, RECORD, "source"},
};

// num_units sits in the Scan record itself, while the per-unit fields sit in the ScanUnit part
// named by the sub-number.
const Field kSweepFields[] = {
    {KW_NUM_UNITS, RECORD, "num_units"},
    {KW_UNITS_INDEX, SUB, "units_index"},
    {KW_COUNT, TOP, "num_scan"},
    {KW_VAR_UNITS, SUB, "var_units"},
    {KW_VAR_UNITS_UB, SUB, "var_units_ub"},
    {KW_SPACING, SUB, "spacing"},
    {KW_BIN_LOCATION, SUB, "bin_location"},
    {KW_SCAN_QVT_SENSOR, SUB, "scan_qvt_sensor"},
    {KW_V_SCAN_QVT_SENSOR, SUB, "v_scan_qvt_sensor"},
    {KW_V_SCAN_UB_QVT_SENSOR, SUB, "v_scan_ub_qvt_sensor"},
};

const Field kCalFields[] = {
    {KW_KEBO_NUM, RECORD, "kebo_cal_num"},
    {KW_MUBE_NUM, RECORD, "mube_cal_num"},
    {KW_CAL_BASED_ON_SENSOR, RECORD, "cal_based_on_sensor"},
    {KW_NUM_UNITS, RECORD, "num_units"},
    {KW_UNIT_NUMBERS, RECORD, "unit_number"},
    {KW_NAME, RECORD, "name"},
    {KW_SHORT_NAME, RECORD, "short_name"},
    {KW_COUNT, TOP, "num_cals"},
    {KW_NUM_SETS, RECORD, "number_cal_sensors"},
    {KW_CAL_MODIFY_FLAG, RECORD, "cal_modify_flag"},
    {KW_SOURCE, RECORD, "source"},
};

const Field kModeFields[] = {
    {KW_KEBO_NUM, RECORD, "kebo_mode_num"},
    {KW_MUBE_NUM, RECORD, "mube_mode_num"},
    {KW_NUM_UNITS, RECORD, "num_units"},
    {KW_UNIT_NUMBERS, RECORD, "unit_number"},
    {KW_NAME, RECORD, "name"},
    {KW_SHORT_NAME, RECORD, "short_name"},
    {KW_COUNT, TOP, "num_modes"},
};

// Data quality, pitch angle and spin angle: one unnumbered record each.
const Field kSingleRecordFields[] = {
    {KW_NUM_UNITS, RECORD, "num_units"},
    {KW_UNIT_NUMBERS, RECORD, "unit_number"},
    {KW_NAME, RECORD, "name"},
    {KW_SHORT_NAME, RECORD, "short_name"},
};

const Field kGroupFields[] = {
    {KW_NAMES, TOP, "group_name"},
    {KW_COUNT, TOP, "num_groups"},
};

const Field kUnitFields[] = {
    {KW_UNIT_MAX, RECORD, "max"},
    {KW_UNIT_MIN, RECORD, "min"},
    {KW_UNIT_SCALING, RECORD, "unit_scaling"},
    {KW_UNIT_SHORT_DESC, RECORD, "short_description"},
    {KW_UNIT_LONG_DESC, RECORD, "long_description"},
    {KW_UNIT_LABEL, RECORD, "unit_label"},
    {KW_TBL_APP_FLAGS, RECORD, "tbl_app_flag"},
    {KW_UNIT_ID, RECORD, "id"},
    {KW_NUM_TABLES, RECORD, "num_tables"},
    {KW_TBL_APP_OPERS, RECORD, "tbl_app_oper"},
};

// Unlike the other record kinds, the count here is in the numbered Bin record, and the set count
// is the one below the block.
const Field kBinFields[] = {
    {KW_COUNT, RECORD, "num_bins"},
    {KW_NUM_SETS, TOP, "num_bin_sets"},
    {KW_MIN, RECORD, "min"},
    {KW_MAX, RECORD, "max"},
    {KW_BIN_SCALING, RECORD, "bin_scaling"},
    {KW_BIN_METHOD, RECORD, "method"},
};

// The Image record itself is unnumbered; its number selects only the LatLong part used by the SUB
// rows.
const Field kImageFields[] = {
    {KW_COUNT, RECORD, "num_lat_longs"},
    {KW_IMAGE_FORMAT, RECORD, "format"},
    {KW_IMAGE_TYPE, RECORD, "type"},
    {KW_LAT_LOC, SUB, "lat_loc"},
    {KW_LONG_LOC, SUB, "long_loc"},
    {KW_LAT_NUM, SUB, "lat_num"},
    {KW_LAT_UNIT, SUB, "lat_unit"},
    {KW_LONG_NUM, SUB, "long_num"},
    {KW_LONG_UNIT, SUB, "long_unit"},
    {KW_IMAGE_BIN_TYPE, RECORD, "bin_type"},
    {KW_LAT_MIN, RECORD, "lat_min"},
    {KW_LAT_MAX, RECORD, "lat_max"},
    {KW_LAT_DELTA, RECORD, "lat_delta"},
    {KW_LONG_MIN, RECORD, "long_min"},
    {KW_LONG_MAX, RECORD, "long_max"},
    {KW_LONG_DELTA, RECORD, "long_delta"},
    {KW_IMAGE_NUM_SWEEPS, RECORD, "num_sweeps"},
    {KW_LAT_DEF, SUB, "lat_def"},
    {KW_LONG_DEF, SUB, "long_def"},
    {KW_IMAGE_STORAGE, RECORD, "storage"},
};

const Field kMomentsFields[] = {
    {KW_MOMENT_MASS, RECORD, "moment_mass"},
    {KW_VELOCITY_UNIT, RECORD, "velocity_unit"},
    {KW_VEL_DIFF_FUN_UNIT, RECORD, "vel_diff_fun_unit"},
    {KW_POTENTIAL_DEFINED, RECORD, "potential_defined"},
    {KW_SPACECRAFT_POTENTIAL, RECORD, "spacecraft_potential"},
    {KW_MOMENT_CHARGE, RECORD, "moment_charge"},
};

const Field kAveragingFields[] = {
    {KW_INSTRUMENT_DEP, TOP, "instrument_dep"},
    {KW_CYCLIC, TOP, "cyclic"},
};

// The prefix of an averaging range's min and max ("mass_min"), null for the common record.
const char *AveragingPrefix(int dataType) {
  // KDT_AVG and every type not listed give null, which makes Avg refuse min and max for it.
  switch (dataType) {
    case KDT_AVG_MASS:
      return "mass";
    case KDT_AVG_PHI:
      return "phi";
    case KDT_AVG_SCAN:
      return "scan";
    case KDT_AVG_THETA:
      return "theta";
    case KDT_AVG_CHARGE:
      return "charge";
    default:
      return nullptr;
  }
}

// Image compares with >, so LatLong8 is still accepted and 9 is the first number refused.
constexpr int kImageRecords = 8;  // LatLong records an image may have

}  // namespace

int Sensor(std::string &key, int what, int number, int subNumber) {
  // Sensor has no SUB rows, so its part stays empty and subNumber serves only as the unit of the
  // fallback.
  return FieldOrUnit(key, kSensorFields, what, {Numbered("Sensor", number), ""}, subNumber);
}

int Sweep(std::string &key, int what, int number, int subNumber) {
  // subNumber plays two roles here: it names the ScanUnit part for SUB fields and the Unit record
  // for codes that fall back.
  return FieldOrUnit(key, kSweepFields, what,
                     {Numbered("Scan", number), Numbered("ScanUnit", subNumber)}, subNumber);
}

int Cal(std::string &key, int what, int number, int subNumber) {
  return FieldOrUnit(key, kCalFields, what, {Numbered("CalSet", number), ""}, subNumber);
}

int Mode(std::string &key, int what, int number, int subNumber) {
  return FieldOrUnit(key, kModeFields, what, {Numbered("Mode", number), ""}, subNumber);
}

int DataQual(std::string &key, int what, int subNumber) {
  // There is one DataQual record, so no record number is taken; the same shared table serves
  // PitchAngle and SpinAngle.
  return FieldOrUnit(key, kSingleRecordFields, what, {"DataQual", ""}, subNumber);
}

int PitchAngle(std::string &key, int what, int subNumber) {
  return FieldOrUnit(key, kSingleRecordFields, what, {"PitchAngle", ""}, subNumber);
}

int SpinAngle(std::string &key, int what, int subNumber) {
  return FieldOrUnit(key, kSingleRecordFields, what, {"SpinAngle", ""}, subNumber);
}

int Avg(std::string &key, int dataType, int what) {
  // The common averaging fields come first and need no path, hence the empty RecordPath.
  if (AppendField(key, kAveragingFields, what, {})) return KEBO_OK;
  const char *prefix = AveragingPrefix(dataType);
  // Any other code, or min and max asked of plain KDT_AVG, is refused as an unknown data type
  // rather than as an unknown what.
  if (prefix == nullptr || (what != KW_MIN && what != KW_MAX)) return KEBO_ERR_UNKNOWN_DATA_TYPE;
  key += ".";
  key += prefix;
  // For KDT_AVG_PHI and KW_MAX, the key "v2_X" becomes "v2_X.phi_max".
  key += what == KW_MIN ? "_min" : "_max";
  return KEBO_OK;
}

int KeboGroup(std::string &key, int what, int number) {
  if (what == KW_GROUP_MEMBERS) {  // the record itself is the member list: v2_X.Group2
    key += "." + Numbered("Group", number);
    return KEBO_OK;
  }
  // Names and count sit below the block, so number matters only for the member list above.
  return AppendField(key, kGroupFields, what, {}) ? KEBO_OK : KEBO_ERR_UNKNOWN_WHAT;
}

int Unit(std::string &key, int what, int unit) {
  return AppendField(key, kUnitFields, what, {Numbered("Unit", unit), ""}) ? KEBO_OK
                                                                           : KEBO_ERR_UNKNOWN_WHAT;
}

int Bin(std::string &key, int what, int number) {
  return AppendField(key, kBinFields, what, {Numbered("Bin", number), ""}) ? KEBO_OK
                                                                           : KEBO_ERR_UNKNOWN_WHAT;
}

int Image(std::string &key, int what, int number) {
  // The check comes before the lookup, so an out-of-range number is refused even for Image record
  // fields that do not use it.
  if (number > kImageRecords) return KEBO_ERR_IMAGE_RECORD;
  return AppendField(key, kImageFields, what, {"Image", Numbered("LatLong", number)})
             ? KEBO_OK
             : KEBO_ERR_UNKNOWN_WHAT;
}

int Moments(std::string &key, int what, int subNumber) {
  return FieldOrUnit(key, kMomentsFields, what, {"Moments", ""}, subNumber);
}

// Each data type goes to its record function; the single-record kinds, Moments and Unit take
// subNumber, while Group, Bin and Image take number.
int ReadNewKeboRec(std::string &key, int dataType, int what, int number, int subNumber) {
  switch (dataType) {
    case KDT_SENSOR:
      return Sensor(key, what, number, subNumber);
    case KDT_SWEEP:
      return Sweep(key, what, number, subNumber);
    case KDT_CAL:
      return Cal(key, what, number, subNumber);
    case KDT_MODE:
      return Mode(key, what, number, subNumber);
    case KDT_DATA_QUAL:
      return DataQual(key, what, subNumber);
    case KDT_PITCH_ANGLE:
      return PitchAngle(key, what, subNumber);
    case KDT_START_AZ:
    case KDT_STOP_AZ:
      return SpinAngle(key, what, subNumber);
    case KDT_AVG_MASS:
    case KDT_AVG_PHI:
    case KDT_AVG_SCAN:
    case KDT_AVG_THETA:
    case KDT_AVG_CHARGE:
    case KDT_AVG:
      return Avg(key, dataType, what);
    case KDT_GROUP:
      return KeboGroup(key, what, number);
    case KDT_UNIT:
      return Unit(key, what, subNumber);
    case KDT_BIN:
      return Bin(key, what, number);
    case KDT_IMAGE:
      return Image(key, what, number);
    case KDT_MOMENTS:
      return Moments(key, what, subNumber);
    default:
      // A data type with no record path leaves the key as it is and still answers KEBO_OK.
      return KEBO_OK;
  }
}
