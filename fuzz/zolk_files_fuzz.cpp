// What the ZOLK file fuzz target and its seed writer share (see zolk_files_fuzz.h).
#include "fuzz/zolk_files_fuzz.h"

namespace zolkfuzz {

// Layouts 1 and 2 share one record layout; they differ only in the tensor header that
// DescriptionOf adds to layout 2. Any which other than 0 gets this second form.
zolksrc::Layout LayoutOf(int which) {
  zolksrc::Layout layout;
  if (which == 0) {
    layout.n_sensors = 3;
    layout.swp_len = 5;
    layout.max_nss = 1;
    layout.sen_mode = 0;
    layout.da_method = 3;
    layout.tdw_len = 3;
    layout.cal_sets = {{0, 3, 1, 1}, {2, 3, 2, 1}, {0, 3, 1, 2}, {3, 3, 2, 2}};
  } else {  // layouts 1 and 2
    layout.n_sensors = 2;
    layout.swp_len = 4;
    layout.max_nss = 2;
    layout.sen_mode = 3;
    layout.tdw_len = 12;
    layout.nano_defined = 1;
  }
  return layout;
}

// Days 50, 51 and 52, so the layouts' files never share a path.
int16_t DayOf(int which) { return int16_t(50 + which); }

zolk::fixtures::MubeDescription DescriptionOf(int which) {
  zolk::fixtures::MubeDescription d =
      zolksrc::Description(LayoutOf(which), kYear, DayOf(which), 0, kYear, DayOf(which), 86399999);
  const int8_t sensors = int8_t(d.n_sensors);
  zolk::fixtures::MubeTableDesc look_up;
  // Format 2 for every sensor marks the first table as the look-up table; its 16 values are 1, 4,
  // 7 and so on up to 46.
  look_up.format.assign(size_t(sensors), 2);
  look_up.offset.assign(size_t(sensors), 0);
  for (int v = 0; v < 16; ++v) look_up.values.push_back(3 * v + 1);
  look_up.ele_sz = int32_t(look_up.values.size());
  // The polynomial table starts as a copy of the look-up table, then takes format 1, three
  // coefficients and an element size of 3.
  zolk::fixtures::MubeTableDesc polynomial = look_up;
  polynomial.format.assign(size_t(sensors), 1);
  polynomial.values = {2, -3, 1};
  polynomial.ele_sz = 3;
  // Table 0 is the look-up table and table 1 the polynomial; the fuzz target's conversion list
  // that names table 5 names neither.
  d.tables = {look_up, polynomial};
  if (which == kTensorLayout) {
    d.header_format = 2;
    d.tensor = zolk::fixtures::MubeTensorDesc{2, {2, 2}, {0, 1}, {0, 0}, {1, 1}};
  }
  // The counts are set after every change above, so they match the final tables and tensor.
  zolk::fixtures::MubeSetCounts(&d);
  return d;
}

void Prepare() {
  // Every later call returns at once, so the installation and the catalogue are written once per
  // process.
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  zolksrc::Install();
  std::vector<zolk::fixtures::MubeDescription> descriptions;
  std::vector<zolk::fixtures::ZolkSpanFile> files;
  for (int which = 0; which < kLayouts; ++which) {
    descriptions.push_back(DescriptionOf(which));
    // Each layout's catalogued span is its whole day, from millisecond 0 to 86399999.
    files.push_back(zolksrc::EmptySpanFile(descriptions.back(), {kYear, DayOf(which), 0},
                                           {kYear, DayOf(which), 86399999}));
  }
  zolksrc::WriteSource(descriptions, files);
}

std::string HeaderPath(int which) {
  return zolksrc::ArchiveFile(kYear, DayOf(which), 0, 'H').string();
}
std::string DataPath(int which) {
  return zolksrc::ArchiveFile(kYear, DayOf(which), 0, 'D').string();
}

std::string BinaryDescriptionPath(int which) {
  return zolksrc::ArchiveFile(kYear, DayOf(which), 0, 'I').string();
}
std::string TextDescriptionPath(int which) {
  // The text form sits beside the archive's V file with ".v3" appended.
  return zolksrc::ArchiveFile(kYear, DayOf(which), 0, 'V').string() + ".v3";
}

namespace {

void AppendLength(std::string *input, size_t size) {
  const uint32_t length = uint32_t(size);
  // Big-endian: 300 becomes the bytes 00 00 01 2C.
  for (int shift = 24; shift >= 0; shift -= 8) *input += char((length >> shift) & 0xFF);
}

uint32_t LengthAt(const uint8_t *at) {
  return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}

}  // namespace

std::string Input(const Parts &parts) {
  // The layout shares its byte with the binary flag, so which must stay below 128. The data file's
  // length is not stored: it is whatever follows the description.
  std::string input(1, char(parts.which | (parts.binary ? 0x80 : 0)));
  AppendLength(&input, parts.header.size());
  AppendLength(&input, parts.description.size());
  return input + parts.header + parts.description + parts.data;
}

bool Split(const uint8_t *input, size_t size, Parts *parts) {
  // One layout byte and two four-byte lengths.
  constexpr size_t kFixed = 9;
  if (size < kFixed) return false;
  // Any layout byte maps to a layout, for example 7 to layout 1.
  parts->which = (input[0] & 0x7F) % kLayouts;
  parts->binary = (input[0] & 0x80) != 0;
  const uint64_t header = LengthAt(input + 1), description = LengthAt(input + 5);
  // The lengths are summed in 64 bits, so two large 32-bit values cannot wrap, and size is at
  // least 9 here. For 20 bytes with lengths 5 and 3, the data file gets the last 3.
  if (header + description > size - kFixed) return false;
  const char *at = reinterpret_cast<const char *>(input + kFixed);
  parts->header.assign(at, header);
  parts->description.assign(at + header, description);
  parts->data.assign(at + header + description, size - kFixed - header - description);
  return true;
}

}  // namespace zolkfuzz
