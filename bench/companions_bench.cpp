// The companion sources' cost: a primary opened, positioned at 100 s, 112 s or 118 s and read
// to the end of its sweeps (two sensors, 4 samples each, a sweep every 4 s up to 124 s) with
// pitch angles and potential averaged from its companions. The floor is the same primary
// without companion sections, read from the same time.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "tests/zolk_reader/companion_installation.h"
#include "zolk_reader/zolk.h"

namespace {

// Opens, positions at begin and reads the source to its end; answers the samples read or -1.
int64_t ReadSource(compinst::Source source, int32_t begin) {
  const uint32_t key = compinst::Key(source);
  init_zolk();
  int16_t version = 0;
  get_version_number(&version);
  ZOX_DATA *recs[2] = {};
  int64_t samples = -1;
  if (create_zox_data_structure(&recs[0]) == ZOLK_SUCCESS &&
      create_zox_data_structure(&recs[1]) == ZOLK_SUCCESS &&
      file_open(key, "", version, compinst::YEAR, compinst::DAY, begin, 0, compinst::YEAR,
                compinst::DAY, 124, 0, 0) == ZOLK_SUCCESS &&
      file_pos(key, "", version, recs[0], compinst::YEAR, compinst::DAY, begin, 0, compinst::YEAR,
               compinst::DAY, 124, 0) == ZOLK_SUCCESS) {
    samples = 0;
    int status = ZOLK_SUCCESS;
    while (status == ZOLK_SUCCESS) {
      for (int16_t s = 0; s < 2 && status == ZOLK_SUCCESS; ++s) {
        status = read_drec(key, "", version, recs[s], s, char(s == 1), 1);
        samples += recs[s]->num_sample;
      }
    }
    if (status != ZOLK_NEXT_FILE) samples = -1;
  }
  free_experiment_info();
  return samples;
}

void BM_ReadWithCompanions(benchmark::State &state) {
  compinst::Install();
  const int32_t begin = static_cast<int32_t>(state.range(0));
  int64_t samples = 0;  // of one read
  const auto read = [&] {
    samples = ReadSource(compinst::PRIMARY, begin);
    if (samples < 0) state.SkipWithError("the source was not read to its end");
  };
  benchsupport::ResetPeakMemory();
  benchsupport::RunWithFloor(state, read, [begin] {
    return [begin] {
      if (ReadSource(compinst::NO_SECTION, begin) < 0) std::abort();
    };
  });
  state.counters["samples_per_s"] =
      benchmark::Counter(double(samples), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadWithCompanions)
    ->ArgName("from_s")
    ->Arg(100)
    ->Arg(112)
    ->Arg(118)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
