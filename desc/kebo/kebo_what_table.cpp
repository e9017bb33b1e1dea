// The what table of KEBO queries.
#include "desc/kebo/kebo_what_table.h"

#include "desc/kebo/kebo_codes.h"

namespace {

// Indexed directly by what code, as the row number comments show; the last column is the status
// KEBO_Return_Code gives when that field is absent, and several codes share one status.
const KeboWhatRow kWhatRows[] = {
    /*  0 */ {KA_FLOAT, "version", -550},
    /*  1 */ {KA_TEXT, "institution", -503},
    /*  2 */ {KA_TEXT, "project", -504},
    /*  3 */ {KA_TEXT, "mission", -505},
    /*  4 */ {KA_TEXT, "experiment", -506},
    /*  5 */ {KA_TEXT, "instrument", -507},
    /*  6 */ {KA_TEXT, "vinst", -508},
    /*  7 */ {KA_INT, "data_type_mask", -511},
    /*  8 */ {KA_INT, nullptr, -589},
    /*  9 */ {KA_INT, nullptr, -590},
    /* 10 */ {KA_TEXT_LIST, nullptr, -553},
    /* 11 */ {KA_CHAR, nullptr, -562},
    /* 12 */ {KA_TEXT, nullptr, -561},
    /* 13 */ {KA_TEXT_LIST, nullptr, -524},
    /* 14 */ {KA_INT_LIST, nullptr, -563},
    /* 15 */ {KA_INT_LIST, nullptr, -556},
    /* 16 */ {KA_INT, "num_units", -549},
    /* 17 */ {KA_INT, nullptr, -538},
    /* 18 */ {KA_INT, nullptr, -558},
    /* 19 */ {KA_INT_LIST, nullptr, -558},
    /* 20 */ {KA_TEXT, nullptr, -553},
    /* 21 */ {KA_TEXT, nullptr, -595},
    /* 22 */ {KA_TEXT, nullptr, -536},
    /* 23 */ {KA_TEXT_LIST, nullptr, -596},
    /* 24 */ {KA_INT, nullptr, -593},
    /* 25 */ {KA_INT, nullptr, -594},
    /* 26 */ {KA_INT, nullptr, -509},
    /* 27 */ {KA_INT, nullptr, -512},
    /* 28 */ {KA_INT, "plot_avail_flag", -518},
    /* 29 */ {KA_FLOAT, nullptr, -548},
    /* 30 */ {KA_FLOAT, nullptr, -548},
    /* 31 */ {KA_INT, nullptr, -520},
    /* 32 */ {KA_INT, nullptr, -522},
    /* 33 */ {KA_INT, nullptr, -527},
    /* 34 */ {KA_FLOAT, nullptr, -534},
    /* 35 */ {KA_FLOAT, nullptr, -534},
    /* 36 */ {KA_INT, nullptr, -560},
    /* 37 */ {KA_TEXT, nullptr, -536},
    /* 38 */ {KA_TEXT, nullptr, -552},
    /* 39 */ {KA_TEXT, nullptr, -535},
    /* 40 */ {KA_INT_LIST, nullptr, -537},
    /* 41 */ {KA_INT, nullptr, -583},
    /* 42 */ {KA_INT, nullptr, -526},
    /* 43 */ {KA_INT_LIST, nullptr, -549},
    /* 44 */ {KA_INT, nullptr, -521},
    /* 45 */ {KA_CHAR, nullptr, -567},
    /* 46 */ {KA_INT, nullptr, -568},
    /* 47 */ {KA_INT_LIST, nullptr, -569},
    /* 48 */ {KA_INT, nullptr, -591},
    /* 49 */ {KA_INT_LIST, nullptr, -549},
    /* 50 */ {KA_INT, nullptr, -611},
    /* 51 */ {KA_INT_LIST, nullptr, -549},
    /* 52 */ {KA_CHAR, nullptr, -598},
    /* 53 */ {KA_CHAR_LIST, nullptr, -549},
    /* 54 */ {KA_CHAR, nullptr, -592},
    /* 55 */ {KA_CHAR_LIST, nullptr, -549},
    /* 56 */ {KA_CHAR, nullptr, -597},
    /* 57 */ {KA_CHAR, nullptr, -570},
    /* 58 */ {KA_CHAR, nullptr, -571},
    /* 59 */ {KA_CHAR, nullptr, -572},
    /* 60 */ {KA_CHAR, nullptr, -574},
    /* 61 */ {KA_INT, nullptr, -573},
    /* 62 */ {KA_INT, nullptr, -576},
    /* 63 */ {KA_INT, nullptr, -575},
    /* 64 */ {KA_INT, nullptr, -577},
    /* 65 */ {KA_CHAR, nullptr, -585},
    /* 66 */ {KA_FLOAT, nullptr, -576},
    /* 67 */ {KA_FLOAT, nullptr, -576},
    /* 68 */ {KA_FLOAT, nullptr, -576},
    /* 69 */ {KA_FLOAT, nullptr, -577},
    /* 70 */ {KA_FLOAT, nullptr, -577},
    /* 71 */ {KA_FLOAT, nullptr, -577},
    /* 72 */ {KA_INT, nullptr, -578},
    /* 73 */ {KA_INT, nullptr, -580},
    /* 74 */ {KA_TEXT, nullptr, -576},
    /* 75 */ {KA_TEXT, nullptr, -577},
    /* 76 */ {KA_TEXT, nullptr, -587},
    /* 77 */ {KA_INT_LIST, nullptr, -549},
    /* 78 */ {KA_INT_LIST, nullptr, -549},
    /* 79 */ {KA_INT, nullptr, -599},
    /* 80 */ {KA_INT, nullptr, -600},
    /* 81 */ {KA_INT, nullptr, -612},
    /* 82 */ {KA_CHAR, nullptr, -548},
    /* 83 */ {KA_FLOAT, nullptr, -603},
    /* 84 */ {KA_INT, nullptr, -604},
    /* 85 */ {KA_INT, nullptr, -605},
    /* 86 */ {KA_CHAR, nullptr, -606},
    /* 87 */ {KA_FLOAT, nullptr, -607},
    /* 88 */ {KA_INT, nullptr, -608},
    /* 89 */ {KA_INT, nullptr, -602},
    /* 90 */ {KA_CHAR, "flow_into", -609},
};

// Adding a what code without a row, or a row without a code, stops the build instead of shifting
// every later lookup.
static_assert(sizeof(kWhatRows) / sizeof(kWhatRows[0]) == KW_LAST + 1, "one row per what code");

// Absent min/max of an averaging range: each range has its own code.
int AveragingRangeAbsent(int dataType) {
  // Each ranged averaging type has its own absent status for min and max; plain KDT_AVG and all
  // other types get KEBO_ERR_UNKNOWN_DATA_TYPE.
  switch (dataType) {
    case KDT_AVG_MASS:
      return -513;
    case KDT_AVG_PHI:
      return -514;
    case KDT_AVG_SCAN:
      return -516;
    case KDT_AVG_THETA:
      return -515;
    case KDT_AVG_CHARGE:
      return -517;
    default:
      return KEBO_ERR_UNKNOWN_DATA_TYPE;
  }
}

// The source flag has a separate absent status for sensors and calibrations only; KW_SOURCE with
// KDT_CAL answers -610, and with KDT_SENSOR it answers -601.
int SourceFlagAbsent(int dataType) {
  switch (dataType) {
    case KDT_SENSOR:
      return -601;
    case KDT_CAL:
      return -610;
    default:
      return KEBO_ERR_UNKNOWN_DATA_TYPE;
  }
}

}  // namespace

// Returns a pointer into the static table, which stays valid for the whole program.
const KeboWhatRow *KeboWhatRowOf(int what) {
  // Out-of-range codes give null rather than reading past the table.
  if (what < KW_FIRST || what > KW_LAST) return nullptr;
  return &kWhatRows[what];
}

// Maps a what code, and for some codes the data type as well, to the status for its field being
// absent.
int KEBO_Return_Code(int what, int dataType) {
  switch (what) {
    // Min, max and source depend on the data type, so for them the table row is not consulted at
    // all.
    case KW_MIN:
    case KW_MAX:
      // For KDT_AVG_THETA, KW_MIN gives -515; for plain KDT_AVG, it gives
      // KEBO_ERR_UNKNOWN_DATA_TYPE.
      return AveragingRangeAbsent(dataType);
    case KW_SOURCE:
      return SourceFlagAbsent(dataType);
    default: {
      const KeboWhatRow *row = KeboWhatRowOf(what);
      // A code outside the table answers KEBO_ERR_UNKNOWN_WHAT.
      return row != nullptr ? row->absent : KEBO_ERR_UNKNOWN_WHAT;
    }
  }
}
