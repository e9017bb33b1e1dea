// The routing of ReadKebo to the list queries: which what codes, for which data types, are
// answered by composing several reads, and how the caller's buffer is handed to them.
#include <cstddef>

#include "desc/kebo/kebo_lists.h"

namespace {

// The caller's buffer seen as the list query's typed argument.
struct Buffer {
  // May be null; every count below is then zero and both Holds checks fail.
  void *data;
  size_t size;

  int *Ints() const { return static_cast<int *>(data); }
  // Only whole ints count: a 10-byte buffer with 4-byte ints counts as 2, and the last 2 bytes go
  // unused.
  size_t IntCount() const { return data != nullptr ? size / sizeof(int) : 0; }
  char *Chars() const { return static_cast<char *>(data); }
  size_t CharCount() const { return data != nullptr ? size : 0; }
  KeboText *Texts() const { return static_cast<KeboText *>(data); }
  size_t TextCount() const { return data != nullptr ? size / sizeof(KeboText) : 0; }
  // A scalar answer needs room for one full int, so with 4-byte ints a 3-byte buffer is refused.
  bool HoldsInt() const { return data != nullptr && size >= sizeof(int); }
  bool HoldsChar() const { return data != nullptr && size >= 1; }
};

// A list query with a scalar answer, refused when the buffer cannot hold it.
template <typename Query>
int IntAnswer(const Buffer &out, Query query) {
  // A null or too-small buffer gets KEBO_ERR_UNKNOWN_WHAT without the query being run.
  return out.HoldsInt() ? query(out.Ints()) : KEBO_ERR_UNKNOWN_WHAT;
}

template <typename Query>
int CharAnswer(const Buffer &out, Query query) {
  return out.HoldsChar() ? query(out.Chars()) : KEBO_ERR_UNKNOWN_WHAT;
}

bool IsScanUnitType(int dataType) { return dataType == KDT_SWEEP || dataType == KDT_SCAN; }

}  // namespace

// True means what was answered here and *status holds the list query's result; false leaves
// *status untouched so the caller reads the code through the ordinary record path.
bool KeboListQuery(DataKey key, const char *ext, int dataType, int number, int subNumber, int what,
                   void *data, size_t size, int *status) {
  const Buffer out{data, size};
  // In the scan-unit cases, KDT_SWEEP takes the sweep form, whose number is a sensor; every other
  // type takes the scan form, whose number is a scan.
  const bool sweep = dataType == KDT_SWEEP;
  switch (what) {
    // List answers pass the buffer's element capacity, so a null buffer reaches the query with a
    // count of zero.
    case KW_GROUP_COMP_NAMES:
      *status = GroupCompNames(key, ext, number, out.Texts(), out.TextCount());
      return true;
    case KW_GROUP_SENSOR_NAMES:
      *status = GroupSenNames(key, ext, number, out.Texts(), out.TextCount());
      return true;
    case KW_GROUP_NUM_SENSORS:
      *status = IntAnswer(out, [&](int *n) { return GroupNumberSensors(key, ext, number, n); });
      return true;
    case KW_BIN_INDEX:
      *status = IntAnswer(out, [&](int *n) { return BinIndex(key, ext, number, n); });
      return true;
    case KW_DT_KEBO_NUMS:
      *status = DTKeboNums(key, ext, dataType, number, out.Ints(), out.IntCount());
      return true;
    case KW_DT_MUBE_NUMS:
      *status = DTMubeNums(key, ext, dataType, number, out.Ints(), out.IntCount());
      return true;
    case KW_MOMENTS_DEFINED:
      *status = IntAnswer(out, [&](int *n) { return MomentsDefined(key, ext, n); });
      return true;
    case KW_FLOW_INTO:
      *status = CharAnswer(out, [&](char *c) { return FlowIntoDefined(key, ext, c); });
      return true;
    case KW_CAL_BASED_ON_SENSOR:
      // For any other data type, this code is left to the ordinary path; the same holds for the
      // two cases below.
      if (dataType != KDT_CAL) return false;
      *status = CalSenSets(key, ext, number, out.Ints(), out.IntCount());
      return true;
    case KW_NUM_SETS:
      if (dataType != KDT_CAL) return false;
      *status = IntAnswer(out, [&](int *n) { return CalNSets(key, ext, number, n); });
      return true;
    case KW_SOURCE:
      if (dataType != KDT_CAL) return false;
      *status = CharAnswer(out, [&](char *c) { return CalSrcFlag(key, ext, number, c); });
      return true;
    case KW_NUM_UNITS:
      // Only sweeps and scans get the composed count; other record kinds are left to the ordinary
      // path.
      if (!IsScanUnitType(dataType)) return false;
      *status = IntAnswer(out, [&](int *n) {
        return sweep ? SweepNUnits(key, ext, number, n) : ScanNUnits(key, ext, number, n);
      });
      return true;
    case KW_UNIT_NUMBERS:
      if (!IsScanUnitType(dataType)) return false;
      *status = sweep ? SweepUnitNums(key, ext, number, out.Ints(), out.IntCount())
                      : ScanUnitNums(key, ext, number, out.Ints(), out.IntCount());
      return true;
    case KW_VAR_UNIT_NUMS:  // the record number comes from the sub-number
      if (!IsScanUnitType(dataType)) return false;
      *status = sweep ? SweepVarUnitNums(key, ext, subNumber, out.Ints(), out.IntCount())
                      : ScanVarUnitNums(key, ext, subNumber, out.Ints(), out.IntCount());
      return true;
    case KW_VAR_UNIT_UB_NUMS:  // the record number comes from the sub-number
      if (!IsScanUnitType(dataType)) return false;
      *status = sweep ? SweepVarUnitUbNums(key, ext, subNumber, out.Ints(), out.IntCount())
                      : ScanVarUnitUbNums(key, ext, subNumber, out.Ints(), out.IntCount());
      return true;
    // Unlike the unit-number cases, the format and QVT sensor cases check no data type, so any
    // type other than KDT_SWEEP reaches the scan form with number as the scan.
    case KW_UNIT_FMTS:
      *status = sweep ? SweepUnitFmts(key, ext, number, out.Chars(), out.CharCount())
                      : ScanUnitFmts(key, ext, number, out.Chars(), out.CharCount());
      return true;
    case KW_VAR_UNIT_FMTS:
      *status = sweep ? SweepVarUnitFmts(key, ext, number, out.Chars(), out.CharCount())
                      : ScanVarUnitFmts(key, ext, number, out.Chars(), out.CharCount());
      return true;
    case KW_SCAN_QVT_SENSOR:
      *status = IntAnswer(out, [&](int *n) {
        return sweep ? SweepQVTSensor(key, ext, number, subNumber, n)
                     : ScanQVTSensor(key, ext, number, subNumber, n);
      });
      return true;
    case KW_V_SCAN_QVT_SENSOR:
      *status = IntAnswer(out, [&](int *n) {
        return sweep ? SweepVQVTSensor(key, ext, number, subNumber, n)
                     : ScanVQVTSensor(key, ext, number, subNumber, n);
      });
      return true;
    case KW_V_SCAN_UB_QVT_SENSOR:
      *status = IntAnswer(out, [&](int *n) {
        return sweep ? SweepVUBQVTSensor(key, ext, number, subNumber, n)
                     : ScanVUBQVTSensor(key, ext, number, subNumber, n);
      });
      return true;
    case KW_NAMES:
      // Group names are left to the ordinary path, where KW_NAMES is the group_name field below
      // the block.
      if (dataType == KDT_GROUP) return false;
      *status = DataTypeNames(key, ext, dataType, out.Texts(), out.TextCount());
      return true;
    default:
      // Every other code returns false, so the caller reads it directly.
      return false;
  }
}
