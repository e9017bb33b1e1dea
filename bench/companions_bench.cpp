// The companion sources' cost: a primary opened, positioned and read through its six sweeps
// (two sensors, 4 samples each) with pitch angles and potential averaged from its companions,
// against the same primary without companion sections; with the peak memory of the process.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include "tests/zolk_reader/companion_installation.h"
#include "zolk_reader/zolk.h"

namespace {

void ReportPeakMemory(benchmark::State &state) {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}

// Opens, positions and reads the source to its end; answers the samples read or -1.
int64_t ReadSource(compinst::Source source) {
  const uint32_t key = compinst::Key(source);
  init_zolk();
  int16_t version = 0;
  get_version_number(&version);
  ZOX_DATA *recs[2] = {};
  int64_t samples = -1;
  if (create_zox_data_structure(&recs[0]) == ZOLK_SUCCESS &&
      create_zox_data_structure(&recs[1]) == ZOLK_SUCCESS &&
      file_open(key, "", version, compinst::YEAR, compinst::DAY, 100, 0, compinst::YEAR,
                compinst::DAY, 124, 0, 0) == ZOLK_SUCCESS &&
      file_pos(key, "", version, recs[0], compinst::YEAR, compinst::DAY, 100, 0, compinst::YEAR,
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

void BM_ReadSource(benchmark::State &state, compinst::Source source) {
  compinst::Install();
  int64_t samples = 0;
  for (auto _ : state) {
    const int64_t read = ReadSource(source);
    if (read < 0) {
      state.SkipWithError("the source was not read to its end");
      break;
    }
    samples += read;
  }
  state.counters["samples_per_s"] =
      benchmark::Counter(double(samples), benchmark::Counter::kIsRate);
  ReportPeakMemory(state);
}
BENCHMARK_CAPTURE(BM_ReadSource, with_companions, compinst::PRIMARY)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadSource, without_companions, compinst::NO_SECTION)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
