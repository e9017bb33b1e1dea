// The whole conversion in batch mode: a 16-sensor instrument of 32 sweep steps with the quality
// column, a record every ten seconds (8,640 a day, one file pair a day), all 16 sensors converted
// over 1 and 7 days by the program (a child process) on the end-to-end tests' installation.
// Beside it the floor: the same table bytes made from the same values with std::to_chars and
// written in large blocks (table_floor.h), checked byte for byte against the program's table.
// Counters: ratio (floor time over conversion time: 1 is the floor's speed), floor_us and
// x_floor, items_per_second (values per second of the conversion) and peak_MiB (the program's
// peak resident memory, which must not grow with the range).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/table_floor.h"
#include "tests/engine_e2e/conversion_installation.h"

namespace {

using namespace e2e;
using namespace zolk::fixtures;

constexpr int16_t kSensors = 16, kSteps = 32;
constexpr long kSpacing = 10000;
constexpr long kRecordsPerDay = 24 * 3600 * 1000 / kSpacing;
const char kTable[] = "ABC20040050000E_FLUS01.CSV";

SourceOptions Instrument() {
  SourceOptions options;
  options.sensors = kSensors;
  options.steps = kSteps;
  return options;
}

// The job of all sensors from 00:00 of the first day to the end of the last.
JobFileDesc RangeJob(int days) {
  std::vector<JobItem> items;
  for (long sensor = 0; sensor < kSensors; ++sensor) items.push_back(JobSensorItem(sensor));
  char stop[32];
  std::snprintf(stop, sizeof stop, "%04d%03d 23 59 59", kYear, kDay + days - 1);
  return Job("ABC", "2004005 00 00 00", 0, stop, 24 * 3600 - 1, items);
}

// The text of a sensor's rows between the time fields and the values.
std::vector<std::string> RowTexts(const KeboInstrumentDesc &kebo) {
  std::vector<std::string> texts;
  for (const KeboSensorDesc &sensor : kebo.sensors)
    texts.push_back("\"SENSOR\",1,\"" + *sensor.name + "\",\"" +
                    *kebo.units.at(sensor.unit_numbers.at(0)).label + "\",");
  return texts;
}

// The floor: the table of the conversion of `days` days, written to path.
void WriteFloorTable(const std::string &path, int days, const std::vector<std::string> &texts) {
  FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  {
    benchsupport::FloorTable table(file);
    float values[kSteps];
    for (int d = 0; d < days; ++d) {
      const int day = kDay + d;
      for (long r = 0; r < kRecordsPerDay; ++r) {
        const long msec = r * kSpacing;
        for (int q = 0; q < kSensors; ++q) {
          for (int s = 0; s < kSteps; ++s)
            values[s] =
                static_cast<float>(RecordValue(static_cast<int>(d * kRecordsPerDay + r), q, s));
          const float quality = static_cast<float>(q);
          table.Row({kYear, day, msec}, {kYear, day, msec + 1000}, texts[static_cast<size_t>(q)],
                    values, kSteps, &quality);
        }
      }
    }
  }
  std::fclose(file);
}

void BM_Conversion(benchmark::State &state) {
  const int days = static_cast<int>(state.range(0));
  Installation installation;
  benchsupport::WriteInChild(
      [&] { installation.Write(DailySource(Instrument(), days, kSpacing)); });
  const JobFileDesc job = RangeJob(days);
  double peak = 0;
  benchsupport::LoopTimer timer;
  for (auto _ : state) {
    const RunResult run = installation.Convert("bench.Z2P", job);
    if (run.status != 0) {
      state.SkipWithError((run.out + run.err).c_str());
      return;
    }
    peak = std::max(peak, run.peakMiB);
  }
  const double own = timer.PerIteration(state);

  const std::vector<std::string> texts = RowTexts(Kebo("ABC", Instrument()));
  const std::string floorPath = (installation.root() / "floor.CSV").string();
  const double floor = benchsupport::FloorSeconds([&] { WriteFloorTable(floorPath, days, texts); });
  if (FileText(floorPath) != installation.WorkFile(kTable)) {
    state.SkipWithError("the floor's table differs from the program's");
    return;
  }
  benchsupport::ReportFloor(state, own, floor);
  state.counters["ratio"] = floor / own;
  state.counters["peak_MiB"] = peak;
  state.SetItemsProcessed(state.iterations() * days * kRecordsPerDay * kSensors * kSteps);
}

}  // namespace

BENCHMARK(BM_Conversion)
    ->ArgName("days")
    ->Arg(1)
    ->Arg(7)
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
