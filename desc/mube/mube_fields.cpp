// The table of MUBE field codes: key texts and answer types.
#include "desc/mube/mube_fields.h"

#include <cstdio>

#include "desc/mube/mube_codes.h"

namespace {

// One row of kFields. The field code is the row's position, so a row is found by indexing, never
// by searching. MubeFieldKey formats key with the index, and MubeFieldAnswer returns answer.
struct FieldInfo {
  const char *key;  // below "MUBE."; "%d" stands for the index; null: no key of its own
  MubeAnswer answer;
};

// One- and two-letter aliases keep each table row on one line. MubeAnswerIsList compares answers
// against the five list aliases.
constexpr MubeAnswer C = MUBE_ANSWER_CHAR;
constexpr MubeAnswer S = MUBE_ANSWER_SHORT;
constexpr MubeAnswer L = MUBE_ANSWER_LONG;
constexpr MubeAnswer F = MUBE_ANSWER_FLOAT;
constexpr MubeAnswer T = MUBE_ANSWER_TEXT;
constexpr MubeAnswer CL = MUBE_ANSWER_CHAR_LIST;
constexpr MubeAnswer SL = MUBE_ANSWER_SHORT_LIST;
constexpr MubeAnswer LL = MUBE_ANSWER_LONG_LIST;
constexpr MubeAnswer FL = MUBE_ANSWER_FLOAT_LIST;
constexpr MubeAnswer TL = MUBE_ANSWER_TEXT_LIST;
constexpr MubeAnswer NONE = MUBE_ANSWER_NONE;

// Indexed directly by field code, so row order must match the codes exactly: inserting or removing
// a row shifts every later code to the wrong key and type. Rows with a null key have no key to
// look up, yet still carry the type whose width the caller's buffer gets. Two codes may share one
// key, as 31 and 73 both read "Status%d.state". If the initializer had fewer than MUBE_FIELD_COUNT
// rows, the rest would be zero-filled: a null key and MUBE_ANSWER_NONE, the first enumerator.
const FieldInfo kFields[MUBE_FIELD_COUNT] = {
    {"mission", T},                           // 0
    {"spacecraft", T},                        // 1
    {"experiment", T},                        // 2
    {"instrument", T},                        // 3
    {"contact", TL},                          // 4
    {nullptr, C},                             // 5 comment count, not supported
    {nullptr, NONE},                          // 6 comments, not supported
    {"s_year", S},                            // 7
    {"s_day", S},                             // 8
    {"s_msec", L},                            // 9
    {"s_usec", L},                            // 10
    {"e_year", S},                            // 11
    {"e_day", S},                             // 12
    {"e_msec", L},                            // 13
    {"e_usec", S},                            // 14
    {"smp_id", C},                            // 15
    {"sen_mode", C},                          // 16
    {"n_qual", C},                            // 17
    {"n_cal_sets", C},                        // 18
    {"n_tbls", C},                            // 19
    {"n_consts", C},                          // 20
    {"n_status", C},                          // 21
    {nullptr, C},                             // 22 pitch-angle source present
    {"n_sensors", S},                         // 23
    {"swp_len", S},                           // 24
    {"max_nss", S},                           // 25
    {"data_len", L},                          // 26
    {"fill_flag", C},                         // 27
    {"fill", L},                              // 28
    {"da_method", C},                         // 29
    {"Status%d.name", T},                     // 30
    {"Status%d.state", S},                    // 31
    {"Sensor%d.name", T},                     // 32
    {"CalSet%d.name", TL},                    // 33
    {"qual_names", TL},                       // 34
    {"PitchAngle.format", S},                 // 35
    {"PitchAngle.project", T},                // 36
    {"PitchAngle.mission", T},                // 37
    {"PitchAngle.experiment", T},             // 38
    {"PitchAngle.instrument", T},             // 39
    {"PitchAngle.vinstrument", T},            // 40
    {nullptr, S},                             // 41 bx, by, bz
    {"PitchAngle.num_tbls", S},               // 42
    {"PitchAngle.tbls", SL},                  // 43
    {"PitchAngle.opers", LL},                 // 44
    {"Sensor%d.d_type", C},                   // 45
    {"Sensor%d.tdw_len", C},                  // 46
    {"Sensor%d.status", C},                   // 47
    {"Sensor%d.time_offset", L},              // 48
    {"CalSet%d.use", S},                      // 49
    {"CalSet%d.word_len", C},                 // 50
    {"CalSet%d.target", C},                   // 51
    {"Table%d.tbl_sca_sz", L},                // 52
    {"Table%d.tbl_ele_sz", L},                // 53
    {"Table%d.tbl_type", C},                  // 54
    {nullptr, S},                             // 55 table description length
    {nullptr, NONE},                          // 56 table description
    {"Table%d.tbl_var", C},                   // 57
    {"Table%d.tbl_expand", C},                // 58
    {"Table%d.crit_act_sz", L},               // 59
    {"Table%d.CriticalAction.status", CL},    // 60
    {"Table%d.CriticalAction.offset", SL},    // 61
    {"Table%d.CriticalAction.table", LL},     // 62
    {"Table%d.format", CL},                   // 63
    {"Table%d.offset", LL},                   // 64
    {"Table%d.scale", CL},                    // 65
    {"Table%d.values", LL},                   // 66
    {"Constant%d.id", C},                     // 67
    {nullptr, S},                             // 68 constant description length
    {nullptr, NONE},                          // 69 constant description
    {"Constant%d.scale", CL},                 // 70
    {"Constant%d.values", LL},                // 71
    {"version", F},                           // 72
    {"Status%d.state", S},                    // 73
    {"PitchAngle.bx", S},                     // 74
    {"PitchAngle.by", S},                     // 75
    {"PitchAngle.bz", S},                     // 76
    {"phi_method", C},                        // 77
    {"nano_defined", C},                      // 78
    {"data_lat_units", C},                    // 79
    {"swp_reset_units", C},                   // 80
    {"sen_reset_units", C},                   // 81
    {nullptr, C},                             // 82 PMI source present
    {"PMI.num_angles", S},                    // 83
    {"PMI.project", T},                       // 84
    {"PMI.mission", T},                       // 85
    {"PMI.experiment", T},                    // 86
    {"PMI.instrument", T},                    // 87
    {"PMI.vinstrument", T},                   // 88
    {"PMI.sensors", SL},                      // 89
    {"PMI.rot_axis", SL},                     // 90
    {"PMI.num_tbls", S},                      // 91
    {"PMI.tbls", SL},                         // 92
    {"PMI.opers", LL},                        // 93
    {"PMI.format", S},                        // 94
    {"ref_sen_delay", F},                     // 95
    {"ref_sen_delay_unit", S},                // 96
    {"orbiting_body", S},                     // 97
    {nullptr, C},                             // 98 potential source present
    {"PotentialSource.format", S},            // 99
    {"PotentialSource.project", T},           // 100
    {"PotentialSource.mission", T},           // 101
    {"PotentialSource.experiment", T},        // 102
    {"PotentialSource.instrument", T},        // 103
    {"PotentialSource.vinstrument", T},       // 104
    {"PotentialSource.potential_sensor", S},  // 105
    {"PotentialSource.num_tbls", S},          // 106
    {"PotentialSource.tbls", SL},             // 107
    {"PotentialSource.opers", LL},            // 108
    {"PotentialSource.replace_value", F},     // 109
    {"CalSet%d.scope", C},                    // 110
    {"max_packing", S},                       // 111
    {"header_format", C},                     // 112
    {"TensorDefinition.rank", S},             // 113
    {"TensorDefinition.rank_lengths", LL},    // 114
    {"TensorDefinition.rank_ids", SL},        // 115
    {"TensorDefinition.rank_min_vals", FL},   // 116
    {"TensorDefinition.rank_max_vals", FL},   // 117
    {"Sensor%d.spin_time_offset", L},         // 118
    {nullptr, C},                             // 119 start-of-spin source present
    {"StartOfSpin.project", T},               // 120
    {"StartOfSpin.mission", T},               // 121
    {"StartOfSpin.experiment", T},            // 122
    {"StartOfSpin.instrument", T},            // 123
    {"StartOfSpin.vinstrument", T},           // 124
    {"StartOfSpin.sensor", S},                // 125
    {"StartOfSpin.msec_adj", L},              // 126
    {"StartOfSpin.nsec_adj", L},              // 127
    {"CalSet%d.d_type", C},                   // 128
};

// The bounds check in front of every kFields access. It rejects negative codes and codes at or
// past MUBE_FIELD_COUNT.
bool InTable(int field) { return field >= 0 && field < MUBE_FIELD_COUNT; }

}  // namespace

// An out-of-range code answers NONE. MubeAnswerWidth maps NONE to 0 and MubeAnswerIsList to false,
// so callers need no separate range check.
MubeAnswer MubeFieldAnswer(int field) { return InTable(field) ? kFields[field].answer : NONE; }

// Gives the width of one element, the same for a scalar and its list. For example, a SHORT_LIST
// answer of 3 values fills 3 × 2 = 6 bytes of the caller's buffer.
int MubeAnswerWidth(MubeAnswer answer) {
  switch (answer) {
    case MUBE_ANSWER_CHAR:
    case MUBE_ANSWER_CHAR_LIST:
      return 1;
    case MUBE_ANSWER_SHORT:
    case MUBE_ANSWER_SHORT_LIST:
      return 2;
    case MUBE_ANSWER_LONG:
    case MUBE_ANSWER_LONG_LIST:
    case MUBE_ANSWER_FLOAT:
    case MUBE_ANSWER_FLOAT_LIST:
      return 4;
    case MUBE_ANSWER_TEXT:
    case MUBE_ANSWER_TEXT_LIST:
      // Text answers store a pointer into the description, so the width is the size of a pointer,
      // for example 8 bytes where pointers are 64-bit.
      return static_cast<int>(sizeof(const char *));
    // NONE, and any value outside the enumeration, answer 0.
    default:
      return 0;
  }
}

// Scalars and NONE give false. GetFromNewMUBE relies on this to fetch a single value for a scalar
// field, and to pass max_values through only for a list.
bool MubeAnswerIsList(MubeAnswer answer) {
  return answer == CL || answer == SL || answer == LL || answer == FL || answer == TL;
}

// Uses the row's key pattern as a printf format with index as its one argument, so patterns
// without "%d" ignore index. Example: field 32 with index 3 turns "Sensor%d.name" into
// "Sensor3.name", which becomes "MUBE.Sensor3.name". On false, *key is left unchanged.
bool MubeFieldKey(int field, int index, std::string *key) {
  if (!InTable(field) || kFields[field].key == nullptr) return false;
  // 96 bytes holds the longest pattern plus a formatted int with room to spare. snprintf truncates
  // anything longer instead of writing past the buffer.
  char text[96];
  std::snprintf(text, sizeof text, kFields[field].key, index);
  *key = std::string("MUBE.") + text;
  return true;
}
