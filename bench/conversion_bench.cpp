// The whole conversion in batch mode: a 16-sensor instrument of 32 sweep steps with the quality
// column, a record every ten seconds (8,640 a day, one file pair a day), all 16 sensors converted
// over 1 and 7 days by the program (a child process) on the end-to-end tests' installation.
// Beside it the floor: the same table bytes made from the same values with std::to_chars and
// written in large blocks (table_floor.h), checked byte for byte against the program's table.
// Both are timed the same way: kRuns runs each, a program run and a floor call taking turns (so
// that a change in the machine's load touches both alike), each run writing a fresh output (the
// program in a work directory of its own, the floor into a file of its own), and the median of
// each compared; the benchmark's time is the program's median. Counters: ratio (floor median over
// program median: 1 is the floor's speed), program_ms and floor_ms (medians), program_spread and
// floor_spread (slowest minus fastest run over the median), items_per_second (values per second
// of the conversion) and peak_MiB (the program's peak resident memory, which must not grow with
// the range).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
constexpr int kRuns = 5;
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

// Seconds that work() takes.
template <typename Work>
double Seconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median of a set of run times, and their spread: slowest minus fastest over the median.
struct RunTimes {
  double median;
  double spread;
};
RunTimes Summary(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  const double median = seconds[seconds.size() / 2];
  return {median, (seconds.back() - seconds.front()) / median};
}

void BM_Conversion(benchmark::State &state) {
  const int days = static_cast<int>(state.range(0));
  Installation installation;
  benchsupport::WriteInChild(
      [&] { installation.Write(DailySource(Instrument(), days, kSpacing)); });
  const JobFileDesc job = RangeJob(days);
  const std::vector<std::string> texts = RowTexts(Kebo("ABC", Instrument()));
  const RunEnvironment environment = installation.Environment();
  std::vector<double> program, floor;
  double peak = 0;
  for (auto _ : state) {
    for (int run = 0; run < kRuns; ++run) {
      const std::filesystem::path work = installation.root() / ("run" + std::to_string(run));
      std::filesystem::create_directories(work);
      WriteJobFile(work / "bench.Z2P", job);
      RunResult result;
      program.push_back(Seconds([&] {
        result = e2e::RunProgram(work, installation.root(), {"-FName", "bench"}, environment);
      }));
      if (result.status != 0) {
        state.SkipWithError((result.out + result.err).c_str());
        return;
      }
      peak = std::max(peak, result.peakMiB);
      const std::string floorPath =
          (installation.root() / ("floor" + std::to_string(run) + ".CSV")).string();
      floor.push_back(Seconds([&] { WriteFloorTable(floorPath, days, texts); }));
      if (run == 0 && FileText(floorPath) != FileText(work / kTable)) {
        state.SkipWithError("the floor's table differs from the program's");
        return;
      }
      std::filesystem::remove_all(work);
      std::filesystem::remove(floorPath);
    }
    state.SetIterationTime(Summary(program).median);
  }
  const RunTimes own = Summary(program), best = Summary(floor);
  state.counters["program_ms"] = own.median * 1e3;
  state.counters["floor_ms"] = best.median * 1e3;
  state.counters["program_spread"] = own.spread;
  state.counters["floor_spread"] = best.spread;
  state.counters["ratio"] = best.median / own.median;
  state.counters["peak_MiB"] = peak;
  state.SetItemsProcessed(state.iterations() * days * kRecordsPerDay * kSensors * kSteps);
}

}  // namespace

BENCHMARK(BM_Conversion)
    ->ArgName("days")
    ->Arg(1)
    ->Arg(7)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
