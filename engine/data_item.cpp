// Data items: the DATA_ATTRIBUTES block of an item's attributes, unit rows and list items.
#include "engine/data_item.h"

#include <climits>

#include "engine/job_file_reader.h"

namespace {

// One 16-bit row or number of the block, with the lowest value it may take.
struct RowLine {
  // Each row gives the keyword, the accessor pair and the lowest accepted value; Write and Read
  // walk this table in the same order, so the order of the entries is the order of the lines in
  // the block.
  const char *keyword;
  int16_t (Att_Data::*get)() const;
  void (Att_Data::*set)(int16_t);
  // Read accepts low up to SHRT_MAX; the -1 of KEBO_SENSOR and SCAN_UNIT lets "no sensor" and "no
  // scan" be read back.
  long low;
};

const RowLine kRowLines[] = {
    {"SENSOR_GROUP", &Att_Data::getGroup, &Att_Data::setGroup, 1},
    {"SENSOR_COMPONENT", &Att_Data::getComponent, &Att_Data::setComponent, 1},
    {"KEBO_SENSOR", &Att_Data::getKeboSensor, &Att_Data::setKeboSensor, -1},
    {"DATA_UNIT", &Att_Data::getDataUnit, &Att_Data::setDataUnit, 0},
    {"SCAN_UNIT", &Att_Data::getScanUnit, &Att_Data::setScanUnit, -1},
};

struct CutLine {
  const char *keyword;
  float (Att_Data::*get)() const;
  void (Att_Data::*set)(float);
};

const CutLine kCutLines[] = {
    {"LOWER_CUTOFF", &Att_Data::getLowCut, &Att_Data::setLowCut},
    {"UPPER_CUTOFF", &Att_Data::getUpCut, &Att_Data::setUpCut},
};

struct BitsLine {
  const char *keyword;
  uint8_t (Att_Data::*get)() const;
  void (Att_Data::*set)(uint8_t);
};

const BitsLine kBitsLines[] = {
    {"ANCILLARY_DATA", &Att_Data::getAncillary, &Att_Data::setAncillary},
    {"TYPES_MASK", &Att_Data::getMask, &Att_Data::setMask},
};

const char kBlockHeader[] = "DATA_ATTRIBUTES";
const char kBlockEnd[] = "END_ATTRIBUTES";

}  // namespace

int Att_Data::UnitAtRow(const std::vector<int> &units, int row, int *unit) {
  // Rows count from 1, so row 0 and a scan row of -1 both fail; with three units, row 3 gives
  // units[2] and row 4 answers ATT_BAD_UNIT_ROW.
  if (row < 1 || static_cast<size_t>(row) > units.size()) return ATT_BAD_UNIT_ROW;
  *unit = units[static_cast<size_t>(row - 1)];
  return 1;
}

void Att_Data::Write(FILE *stream, int indent) const {
  const int item = indent + 3;
  std::fprintf(stream, "%*s%s\n", indent, "", kBlockHeader);
  for (const RowLine &line : kRowLines)
    std::fprintf(stream, "%*s%s %d\n", item, "", line.keyword, (this->*line.get)());
  for (const CutLine &line : kCutLines)
    std::fprintf(stream, "%*s%s %.2e\n", item, "", line.keyword,
                 static_cast<double>((this->*line.get)()));
  for (const BitsLine &line : kBitsLines)
    std::fprintf(stream, "%*s%s %d\n", item, "", line.keyword, (this->*line.get)());
  std::fprintf(stream, "%*s%s\n", indent, "", kBlockEnd);
}

bool Att_Data::Read(JobFileReader &in) {
  // Read stops at the first failing line; the fields set before it keep their new values, so a
  // failed read leaves the attributes partly changed.
  if (!in.ExpectKeyword(kBlockHeader)) return false;
  long number = 0;
  for (const RowLine &line : kRowLines) {
    if (!in.ReadInteger(line.keyword, line.low, SHRT_MAX, &number)) return false;
    (this->*line.set)(static_cast<int16_t>(number));
  }
  float cut = 0;
  for (const CutLine &line : kCutLines) {
    if (!in.ReadFloat(line.keyword, &cut)) return false;
    (this->*line.set)(cut);
  }
  for (const BitsLine &line : kBitsLines) {
    // The range 0 to UINT8_MAX keeps the cast below from wrapping.
    if (!in.ReadInteger(line.keyword, 0, UINT8_MAX, &number)) return false;
    (this->*line.set)(static_cast<uint8_t>(number));
  }
  // The block is complete only when its closing keyword follows the last bit set.
  return in.ExpectKeyword(kBlockEnd);
}

// The key is ignored; the attributes start from the defaults of Att_Data.
Dsrc_Data::Dsrc_Data(int16_t row, DataKey) : row_(row) {}

void Dsrc_Data::CopyDSRC(const Dsrc_Data &other) {
  attributes_ = other.attributes_;
  row_ = other.row_;
}
