// libFuzzer target: the companion sources over mutated files. Each input replaces the files of
// the field and potential sources of the companion test installation; the primary source is
// opened from one of three times, its pitch-angle source's state asked, and it is read to its
// end with the pitch angles and the potential of every read converted into buffers of exactly
// the documented size. The files are put back as they were after each input.
#include <memory>

#include "fuzz/companions_fuzz.h"
#include "tests/zolk_reader/companion_installation.h"
#include "tools/fixtures/zolk_writer.h"
#include "zolk_reader/zolk.h"

namespace {

constexpr int kMostReads = 200;

// Converts what the companions gave the last read: pitch angles (type 6) and potential (9).
void ConvertCompanionValues(uint32_t key, int16_t version, ZOX_DATA *rec, int16_t sensor) {
  for (int8_t type : {int8_t(6), int8_t(9)}) {
    const int values = type == 6 ? (rec->n_pitch > 0 ? rec->n_pitch : rec->num_sample)
                                 : (rec->n_potential > 0 ? rec->n_potential : rec->num_sample);
    std::unique_ptr<float[]> out(new float[size_t(values > 0 ? values : 1)]);
    convert_to_units(key, "", version, rec, sensor, type, 0, 0, nullptr, nullptr, out.get(), 0, 0);
  }
}

void ReadPrimary(int32_t begin) {
  const uint32_t key = compinst::Key(compinst::PRIMARY);
  init_zolk();
  int16_t version = 0;
  get_version_number(&version);
  ZOX_DATA *recs[2] = {};
  if (create_zox_data_structure(&recs[0]) == ZOLK_SUCCESS &&
      create_zox_data_structure(&recs[1]) == ZOLK_SUCCESS &&
      file_open(key, "", version, compinst::YEAR, compinst::DAY, begin, 0, compinst::YEAR,
                compinst::DAY, 124, 0, 0) == ZOLK_SUCCESS) {
    int16_t state = 0;
    uint32_t pitch_key = 0;
    pitch_angle_source_status(key, "", version, &state, &pitch_key);
    if (file_pos(key, "", version, recs[0], compinst::YEAR, compinst::DAY, begin, 0, compinst::YEAR,
                 compinst::DAY, 124, 0) == ZOLK_SUCCESS) {
      for (int i = 0; i < kMostReads; ++i) {
        const int16_t sensor = int16_t(i % 2);
        const int status = read_drec(key, "", version, recs[sensor], sensor, char(sensor), 1);
        if (status <= 0 || status % 3 == 0) break;
        ConvertCompanionValues(key, version, recs[sensor], sensor);
      }
    }
  }
  free_experiment_info();
}

void WriteFiles(const std::vector<std::string> &bytes) {
  const std::vector<std::string> &paths = compfuzz::ReplaceableFiles();
  for (size_t i = 0; i < bytes.size() && i < paths.size(); ++i)
    zolk::fixtures::WriteZolkBytes(paths[i], bytes[i]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  compfuzz::ReplaceableFiles();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
  static const std::vector<std::string> originals = compfuzz::OriginalBytes();
  const std::vector<std::string> files = compfuzz::Split(input, size);
  if (files.empty()) return 0;
  WriteFiles(files);
  const int32_t begins[] = {100, 109, 118};
  ReadPrimary(begins[input[0] % 3]);
  WriteFiles(originals);
  return 0;
}
