// libFuzzer target: the ZOLK reader over mutated header, data and description files. Each
// input becomes the file pair and the description (text, or binary in place of the text one)
// of one layout's day; the source is opened, positioned at one of three times and read on,
// sensor after sensor, until a condition, an error or a bound of reads, and every read's
// values, sweep steps and calibration values are converted through the description's tables
// with several operator lists, into buffers of exactly the documented size.
#include <cstdio>
#include <memory>
#include <vector>

#include "fuzz/zolk_files_fuzz.h"
#include "tools/fixtures/config_writer.h"
#include "tools/fixtures/mube_text_writer.h"
#include "zolk_reader/files_internal.h"

namespace {

constexpr int kMostReads = 400;

// Table lists and operator codes: a table into the output, one into the intermediate buffer
// combined with another, and a list naming a table the description may lack.
struct Conversion {
  std::vector<int8_t> tables;
  std::vector<int32_t> opers;
};
const Conversion kConversions[] = {
    {{0}, {0}}, {{1}, {0}}, {{0, 1, 0}, {0, 1003, 2001}}, {{5}, {0}}};

// The values a conversion of data_type writes for rec.
int ValuesOf(const ZOX_DATA *rec, int8_t data_type) {
  return data_type == 2 ? rec->n_hdr_vals : rec->num_sample;
}

void Convert(uint32_t key, int16_t version, ZOX_DATA *rec, int16_t sensor, int read) {
  const int8_t data_type = int8_t(1 + read % 3);
  const Conversion &conversion = kConversions[read % 4];
  const int values = ValuesOf(rec, data_type);
  std::unique_ptr<float[]> out(new float[size_t(values > 0 ? values : 1)]);
  convert_to_units(key, "", version, rec, sensor, data_type, 0, uint8_t(conversion.tables.size()),
                   conversion.tables.data(), conversion.opers.data(), out.get(), uint8_t(read & 1),
                   7);
}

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
      Convert(key, version, rec, sensor, i);
    }
  }
  free_experiment_info();
}

// The description of the input's day: its own bytes, or the layout's text description.
void WriteDescription(const zolkfuzz::Parts &parts) {
  const std::string text_path = zolkfuzz::TextDescriptionPath(parts.which);
  if (parts.description.empty()) {
    zolk::fixtures::WriteMubeTextFile(text_path, zolkfuzz::DescriptionOf(parts.which));
  } else if (parts.binary) {
    std::remove(text_path.c_str());
    zolk::fixtures::WriteZolkBytes(zolkfuzz::BinaryDescriptionPath(parts.which), parts.description);
  } else {
    zolk::fixtures::WriteZolkBytes(text_path, parts.description);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // Malformed descriptions print their syntax reports; keep the fuzzer's output readable.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::perror("freopen");
  zolkfuzz::Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
  zolkfuzz::Parts parts;
  if (!zolkfuzz::Split(input, size, &parts)) return 0;
  zolk::fixtures::WriteZolkBytes(zolkfuzz::HeaderPath(parts.which), parts.header);
  zolk::fixtures::WriteZolkBytes(zolkfuzz::DataPath(parts.which), parts.data);
  WriteDescription(parts);
  ReadSource(parts.which, uint8_t(input[0] >> 1));
  return 0;
}
