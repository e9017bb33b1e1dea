// Field queries over a parsed text-format MUBE description.
#include "desc/mube/mube_text.h"

#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>

#include "desc/mube/mube_codes.h"
#include "desc/mube/mube_convert.h"
#include "desc/mube/mube_fields.h"
#include "desc/mube/mube_windows.h"

namespace {

using WindowReader = int (*)(DescStore *, void *, short, int, short);

// The reader of a field answered over a window; null for the other fields.
WindowReader WindowReaderOf(int field) {
  switch (field) {
    case MUBE_STATES:
      return HandleSTATES;
    case MUBE_PA_BXBYBZ:
      return HandlePA_BXBYBZ;
    case MUBE_D_TYPE:
      return HandleD_TYPE;
    case MUBE_TDW_LEN:
      return HandleTDW_LEN;
    case MUBE_SEN_STATUS:
      return HandleSEN_STATUS;
    case MUBE_TIME_OFF:
      return HandleTIME_OFF;
    case MUBE_CAL_USE:
      return HandleCAL_USE;
    case MUBE_CAL_WLEN:
      return HandleCAL_WLEN;
    case MUBE_CAL_TARGET:
      return HandleCAL_TARGET;
    case MUBE_CRIT_STATUS:
      return HandleCRIT_STATUS;
    case MUBE_CRIT_OFF:
      return HandleCRIT_OFF;
    case MUBE_CRIT_ACTION:
      return HandleCRIT_ACTION;
    case MUBE_TBL_FMT:
      return HandleTBL_FMT;
    case MUBE_TBL_OFF:
      return HandleTBL_OFF;
    case MUBE_TBL_SCA:
      return HandleTBL_SCA;
    case MUBE_TBL:
      return HandleTBL;
    case MUBE_CONST_SCA:
      return HandleCONST_SCA;
    case MUBE_CONST:
      return HandleCONST;
    case MUBE_CAL_SCOPE:
      return HandleCAL_SCOPE;
    case MUBE_SPIN_TIME_OFF:
      return HandleSPIN_TIME_OFF;
    case MUBE_CAL_D_TYPE:
      return HandleCAL_D_TYPE;
    default:
      return nullptr;
  }
}

// The field whose presence a presence code reports; -1 for other codes.
int PresenceOf(int field) {
  switch (field) {
    case MUBE_PA_DEFINED:
      return MUBE_PA_FORMAT;
    case MUBE_PMI_DEFINED:
      return MUBE_PMI_FORMAT;
    case MUBE_POT_DEFINED:
      return MUBE_POT_FORMAT;
    case MUBE_SPIN_DEFINED:
      return MUBE_SPIN_PROJECT;
    default:
      return -1;
  }
}

// The count field that bounds a list answer read whole; -1 for lists without one. In a
// well-formed description the list holds exactly that many values, and callers size their
// buffers by it.
int StatedCountOf(int field) {
  switch (field) {
    case MUBE_QUAL_NAMES:
      return MUBE_N_QUAL;
    case MUBE_PA_TBLS:
    case MUBE_PA_OPERS:
      return MUBE_PA_NUM_TBLS;
    case MUBE_PMI_SENSORS:
    case MUBE_PMI_ROT_AXIS:
      return MUBE_PMI_NUM_ANGLES;
    case MUBE_PMI_TBLS:
    case MUBE_PMI_OPERS:
      return MUBE_PMI_NUM_TBLS;
    case MUBE_POT_TBLS:
    case MUBE_POT_OPERS:
      return MUBE_POT_NUM_TBLS;
    case MUBE_TENSOR_RANK_LENGTHS:
    case MUBE_TENSOR_RANK_IDS:
    case MUBE_TENSOR_RANK_MIN_VALS:
    case MUBE_TENSOR_RANK_MAX_VALS:
      return MUBE_TENSOR_RANK;
    default:
      return -1;
  }
}

// The most values a list answer writes: count when it is 1 or more, else the stated count of
// the list when it has one (0 for a negative one), else all (-1).
int ListLimit(DescStore *store, int field, short count) {
  if (count >= 1) return count;
  int stated = 0;
  int count_field = StatedCountOf(field);
  if (count_field < 0 || GetMubeCount(store, count_field, 0, &stated) != 1) return -1;
  return stated > 0 ? stated : 0;
}

// The default of an optional field, in its answer width; false for fields without one.
bool DefaultOf(int field, char *value) {
  auto put = [value](auto v) { std::memcpy(value, &v, sizeof v); };
  switch (field) {
    case MUBE_NANO_DEFINED:
      put('\0');
      return true;
    case MUBE_DATA_LAT_UNITS:
    case MUBE_SWP_RESET_UNITS:
    case MUBE_SEN_RESET_UNITS:
      put(static_cast<char>(250));
      return true;
    case MUBE_REF_SEN_DELAY:
      put(0.0f);
      return true;
    case MUBE_REF_SEN_DELAY_UNIT:
      put(int16_t{1});
      return true;
    case MUBE_ORBITING_BODY:
      put(int16_t{0});
      return true;
    case MUBE_MAX_PACKING:
      put(int16_t{1});
      return true;
    case MUBE_HEADER_FORMAT:
      put('\1');
      return true;
    default:
      return false;
  }
}

}  // namespace

int GetFromNewMUBE(DescStore *store, void *out, int field, short index, int max_values) {
  std::string key;
  if (!MubeFieldKey(field, index, &key)) {
    std::cout << "Unknown what!!!!\n" << std::flush;
    return MUBE_NOT_FOUND;
  }
  // Only the values the answer takes are listed: a declared array size costs nothing.
  const int64_t limit = MubeAnswerIsList(MubeFieldAnswer(field)) ? max_values : 1;
  DescValueNode *list = nullptr;
  if (FindNameinMUBE(store, key.c_str(), &list, limit) == nullptr) return MUBE_NOT_FOUND;
  int status = MUBECheckReturnType(field, list, out, max_values);
  FreeMUBEVals(&list);
  return status;
}

int GetMubeCount(DescStore *store, int field, short index, int *value) {
  char bytes[4] = {};
  int status = GetFromNewMUBE(store, bytes, field, index);
  if (status != 1) return status;
  switch (MubeAnswerWidth(MubeFieldAnswer(field))) {
    case 1:
      *value = static_cast<unsigned char>(bytes[0]);
      break;
    case 2: {
      int16_t count;
      std::memcpy(&count, bytes, sizeof count);
      *value = count;
      break;
    }
    default: {
      int32_t count;
      std::memcpy(&count, bytes, sizeof count);
      *value = count;
      break;
    }
  }
  return 1;
}

int ReadNewMUBE(DescStore *store, void *out, int field, short index, int start, short count) {
  if (WindowReader reader = WindowReaderOf(field)) return reader(store, out, index, start, count);
  int presence = PresenceOf(field);
  if (presence >= 0) {
    char scratch[sizeof(const char *)] = {};
    char present = GetFromNewMUBE(store, scratch, presence, index) == 1 ? 1 : 0;
    std::memcpy(out, &present, 1);
    return 1;
  }
  char fallback[4];
  if (DefaultOf(field, fallback)) {
    if (GetFromNewMUBE(store, out, field, index) != 1) {
      std::memcpy(out, fallback, static_cast<size_t>(MubeAnswerWidth(MubeFieldAnswer(field))));
    }
    return 1;
  }
  switch (field) {
    case MUBE_NUM_COMNTS:
      std::memset(out, 0, 1);
      return 1;
    case MUBE_COMMENTS:
      return 1;
    case MUBE_TBL_DESC_LEN:
    case MUBE_CONST_DESC_LEN:
      std::memset(out, 0, 2);
      return 1;
    case MUBE_TBL_DESC:
    case MUBE_CONST_DESC:
      return MUBE_NOT_FOUND;
    default:
      break;
  }
  int max_values = MubeAnswerIsList(MubeFieldAnswer(field)) ? ListLimit(store, field, count) : -1;
  return GetFromNewMUBE(store, out, field, index, max_values);
}
