// libFuzzer target: the ZOLK reader over mutated header and data files. Each input becomes the
// file pair of one layout's day; the source is opened, positioned at one of three times and
// read on, sensor after sensor, until a condition, an error or a bound of reads.
#include "fuzz/zolk_files_fuzz.h"
#include "zolk_reader/files_internal.h"

namespace {

constexpr int kMostReads = 400;

void ReadSource(int which, uint8_t seed) {
  const zolksrc::Layout layout = zolkfuzz::LayoutOf(which);
  const int16_t day = zolkfuzz::DayOf(which);
  const int32_t begins[] = {0, 3601, 86000};
  const int32_t begin = begins[seed % 3];
  int16_t version = 0;
  ZOX_DATA *rec = nullptr;
  init_zolk();
  get_version_number(&version);
  const uint32_t key = zolksrc::Key();
  if (create_zox_data_structure(&rec) == ZOLK_SUCCESS &&
      file_open(key, "", version, zolkfuzz::kYear, day, begin, 0, zolkfuzz::kYear, day, 86399, 0,
                0) == ZOLK_SUCCESS &&
      file_pos(key, "", version, rec, zolkfuzz::kYear, day, begin, 0, zolkfuzz::kYear, day, 86399,
               0) == ZOLK_SUCCESS) {
    for (int i = 0; i < kMostReads; ++i) {
      const int16_t sensor = int16_t(i % (layout.n_sensors + 1));
      const int status =
          read_drec(key, "", version, rec, sensor, char(i % 2), char((seed >> 2) & 1));
      if (status <= 0 || status % 3 == 0) break;
    }
  }
  free_experiment_info();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  zolkfuzz::Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
  int which = 0;
  std::string header, data;
  if (!zolkfuzz::Split(input, size, &which, &header, &data)) return 0;
  zolk::fixtures::WriteZolkBytes(zolkfuzz::HeaderPath(which), header);
  zolk::fixtures::WriteZolkBytes(zolkfuzz::DataPath(which), data);
  ReadSource(which, input[0] >> 1);
  return 0;
}
