// What the ZOLK file fuzz target and its seed writer share (see zolk_files_fuzz.h).
#include "fuzz/zolk_files_fuzz.h"

namespace zolkfuzz {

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
  } else {
    layout.n_sensors = 2;
    layout.swp_len = 4;
    layout.max_nss = 2;
    layout.sen_mode = 3;
    layout.tdw_len = 12;
    layout.nano_defined = 1;
  }
  return layout;
}

int16_t DayOf(int which) { return int16_t(50 + which); }

void Prepare() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  zolksrc::Install();
  std::vector<zolk::fixtures::MubeDescription> descriptions;
  std::vector<zolk::fixtures::ZolkSpanFile> files;
  for (int which = 0; which < kLayouts; ++which) {
    descriptions.push_back(zolksrc::Description(LayoutOf(which), kYear, DayOf(which), 0, kYear,
                                                DayOf(which), 86399999));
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

std::string Input(int which, const std::string &header, const std::string &data) {
  std::string input(1, char(which));
  const uint32_t length = uint32_t(header.size());
  for (int shift = 24; shift >= 0; shift -= 8) input += char((length >> shift) & 0xFF);
  return input + header + data;
}

bool Split(const uint8_t *input, size_t size, int *which, std::string *header, std::string *data) {
  if (size < 5) return false;
  *which = input[0] % kLayouts;
  const uint32_t length =
      uint32_t(input[1]) << 24 | uint32_t(input[2]) << 16 | uint32_t(input[3]) << 8 | input[4];
  if (length > size - 5) return false;
  header->assign(reinterpret_cast<const char *>(input + 5), length);
  data->assign(reinterpret_cast<const char *>(input + 5 + length), size - 5 - length);
  return true;
}

}  // namespace zolkfuzz
