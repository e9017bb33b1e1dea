// Codes of KEBO queries: the record kinds (KeboDataType), the field codes (KeboWhat), the status
// codes (KeboError) and their texts, and the caller's text slot used by text-list answers.
#pragma once

#include <cstddef>

// The record kind a KEBO query applies to.
enum KeboDataType {
  KDT_SENSOR = 1,
  KDT_SWEEP = 2,  // the scan of a sensor's sweep
  KDT_CAL = 3,    // calibration set
  KDT_MODE = 4,
  KDT_DATA_QUAL = 5,
  KDT_PITCH_ANGLE = 6,
  KDT_START_AZ = 7,   // start spin angle
  KDT_STOP_AZ = 8,    // stop spin angle
  KDT_AVG_MASS = 11,  // averaging ranges
  KDT_AVG_PHI = 12,
  KDT_AVG_SCAN = 13,
  KDT_AVG_THETA = 14,
  KDT_AVG_CHARGE = 15,
  KDT_SCAN = 99,  // a scan chosen by its scan number
  KDT_GROUP = 101,
  KDT_UNIT = 102,
  KDT_AVG = 112,  // the fields common to every averaging range
  KDT_BIN = 113,
  KDT_IMAGE = 114,
  KDT_MOMENTS = 115,
};

// The field a KEBO query asks for (0 to 90); the code fixes the type of the answer.
enum KeboWhat {
  KW_VERSION = 0,
  KW_INSTITUTION = 1,
  KW_PROJECT = 2,
  KW_MISSION = 3,
  KW_EXPERIMENT = 4,
  KW_INSTRUMENT = 5,
  KW_VINST = 6,
  KW_DATA_TYPE_MASK = 7,
  KW_KEBO_NUM = 8,
  KW_MUBE_NUM = 9,
  KW_GROUP_COMP_NAMES = 10,
  KW_SOURCE_TYPE = 11,
  KW_QVT_FILENAME = 12,
  KW_GROUP_SENSOR_NAMES = 13,
  KW_BINNING_INDEX = 14,
  KW_CAL_BASED_ON_SENSOR = 15,
  KW_TOTAL_UNITS = 16,
  KW_NUM_UNITS = 17,
  KW_UNITS_INDEX = 18,
  KW_UNIT_NUMBERS = 19,
  KW_COMPONENT = 20,
  KW_NAME = 21,
  KW_SHORT_NAME = 22,
  KW_NAMES = 23,
  KW_COUNT = 24,
  KW_NUM_SETS = 25,
  KW_GROUP_NUM_SENSORS = 26,
  KW_INSTRUMENT_DEP = 27,
  KW_PLOT_AVAIL_FLAG = 28,
  KW_MIN = 29,
  KW_MAX = 30,
  KW_BIN_SCALING = 31,
  KW_BIN_METHOD = 32,
  KW_DISPLAY_FLAG = 33,
  KW_UNIT_MAX = 34,
  KW_UNIT_MIN = 35,
  KW_UNIT_SCALING = 36,
  KW_UNIT_SHORT_DESC = 37,
  KW_UNIT_LONG_DESC = 38,
  KW_UNIT_LABEL = 39,
  KW_TBL_APP_FLAGS = 40,
  KW_UNIT_ID = 41,
  KW_GROUP_NUM = 42,
  KW_GROUP_MEMBERS = 43,
  KW_BIN_INDEX = 44,
  KW_CYCLIC = 45,
  KW_NUM_TABLES = 46,
  KW_TBL_APP_OPERS = 47,
  KW_VAR_UNITS = 48,
  KW_VAR_UNIT_NUMS = 49,
  KW_VAR_UNITS_UB = 50,
  KW_VAR_UNIT_UB_NUMS = 51,
  KW_SPACING = 52,
  KW_UNIT_FMTS = 53,
  KW_BIN_LOCATION = 54,
  KW_VAR_UNIT_FMTS = 55,
  KW_CAL_MODIFY_FLAG = 56,
  KW_IMAGE_FORMAT = 57,
  KW_IMAGE_TYPE = 58,
  KW_LAT_LOC = 59,
  KW_LONG_LOC = 60,
  KW_LAT_NUM = 61,
  KW_LAT_UNIT = 62,
  KW_LONG_NUM = 63,
  KW_LONG_UNIT = 64,
  KW_IMAGE_BIN_TYPE = 65,
  KW_LAT_MIN = 66,
  KW_LAT_MAX = 67,
  KW_LAT_DELTA = 68,
  KW_LONG_MIN = 69,
  KW_LONG_MAX = 70,
  KW_LONG_DELTA = 71,
  KW_IMAGE_NUM_SWEEPS = 72,
  KW_SCAN_BLOCK_INFO = 73,
  KW_LAT_DEF = 74,
  KW_LONG_DEF = 75,
  KW_IMAGE_STORAGE = 76,
  KW_DT_KEBO_NUMS = 77,
  KW_DT_MUBE_NUMS = 78,
  KW_SCAN_QVT_SENSOR = 79,
  KW_V_SCAN_QVT_SENSOR = 80,
  KW_V_SCAN_UB_QVT_SENSOR = 81,
  KW_SOURCE = 82,
  KW_MOMENT_MASS = 83,
  KW_VELOCITY_UNIT = 84,
  KW_VEL_DIFF_FUN_UNIT = 85,
  KW_POTENTIAL_DEFINED = 86,
  KW_SPACECRAFT_POTENTIAL = 87,
  KW_MOMENT_CHARGE = 88,
  KW_MOMENTS_DEFINED = 89,
  KW_FLOW_INTO = 90,
};

enum { KW_FIRST = KW_VERSION, KW_LAST = KW_FLOW_INTO };

// Status codes of the KEBO reader (-612 to -501; 1 is success). Only the codes the reader's own
// logic names are listed here; every absent-field code of the what table is a KeboError too.
enum KeboError {
  KEBO_OK = 1,
  KEBO_ERR_OPEN = -501,             // a changed file could not be reopened
  KEBO_ERR_NUMBER_OF_UNITS = -538,  // a scan's num_units is absent or unusable
  KEBO_ERR_UNKNOWN_DATA_TYPE = -548,
  KEBO_ERR_UNKNOWN_WHAT = -549,  // also: the caller's buffer cannot hold a scalar answer
  KEBO_ERR_NUM_TBL_APPS = -568,  // num_tables absent, negative or beyond the caller's arrays
  KEBO_ERR_IMAGE_RECORD = -586,  // image record number above 8
  KEBO_ERR_NO_FILE = -588,       // no KEBO file for the data key
};

// One caller-owned text buffer of a text-list answer: the text is copied into text, cut to
// size - 1 characters and terminated; a slot of size 0 receives nothing.
struct KeboText {
  char *text;
  size_t size;
};

// The text of a KEBO status code (-612 to -500) or of a catalogue name code (-149 to -145), as
// the table holds it (a "%s" in it stands for the system's text of the current error number);
// null for a code the table has no text for (-587 to -585, any other code).
const char *KeboErrorText(int code);

// Writes into buffer (size bytes, cut to fit, always terminated when size > 0) the text of
// code, "%s" replaced by the system's text of the current error number, then " --> " and the
// path of the current KEBO cache slot. -500 (a file that did not parse) adds ": <message> at
// line <n>" when that slot's file is the last KEBO file that failed to parse. A code without a
// table text gets "KEBO: Unknown error code <code>". Answers buffer.
char *kebo_error_str(int code, char *buffer, size_t size);
