// The whole conversion in batch mode: a 16-sensor instrument of 32 sweep steps with the quality
// column, a record every ten seconds (8,640 a day, one file pair a day), all 16 sensors converted
// over 1 and 7 days by the program (a child process) on the end-to-end tests' installation.
// Beside it the floor: the same table bytes made from the same values with std::to_chars and
// written in large blocks (table_floor.h), checked byte for byte against the program's table in
// a first run of each that is not timed. Both are then timed the same way: kRuns runs each,
// taken in turns in an order that cancels (program, floor; floor, program; ...), each output
// removed before the next run (so that neither pays for the other's pages), and the median of
// each compared; the benchmark's time is the program's median. Counters: ratio (floor median
// over program median: 1 is the floor's speed), program_ms and floor_ms (medians),
// program_spread and floor_spread (slowest minus fastest run over the median), items_per_second
// (values per second of the conversion) and peak_MiB (the program's peak resident memory, which
// must not grow with the range).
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
constexpr int kRuns = 6;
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

// The spread of a set of run times: slowest minus fastest over the median.
double Spread(const std::vector<double> &seconds) {
  const auto [fastest, slowest] = std::minmax_element(seconds.begin(), seconds.end());
  return (*slowest - *fastest) / benchsupport::Median(seconds);
}

// The program's runs over the installation, each in a fresh work directory.
class ProgramRuns {
 public:
  ProgramRuns(const Installation &installation, const JobFileDesc &job)
      : installation_(installation), job_(job), environment_(installation.Environment()) {}
  // Makes the work directory with the job file in it.
  void Prepare() const {
    std::filesystem::create_directories(Work());
    WriteJobFile(Work() / "bench.Z2P", job_);
  }
  // Runs the program in the work directory.
  RunResult Run() const {
    return e2e::RunProgram(Work(), installation_.root(), {"-FName", "bench"}, environment_);
  }
  std::filesystem::path Table() const { return Work() / kTable; }
  // Removes the work directory with all the run wrote.
  void Remove() const { std::filesystem::remove_all(Work()); }

 private:
  std::filesystem::path Work() const { return installation_.root() / "run"; }
  const Installation &installation_;
  JobFileDesc job_;
  RunEnvironment environment_;
};

void BM_Conversion(benchmark::State &state) {
  const int days = static_cast<int>(state.range(0));
  Installation installation;
  benchsupport::WriteInChild(
      [&] { installation.Write(DailySource(Instrument(), days, kSpacing)); });
  ProgramRuns program(installation, RangeJob(days));
  const std::vector<std::string> texts = RowTexts(Kebo("ABC", Instrument()));
  const std::string floorTable = (installation.root() / "floor.CSV").string();
  // One run of each, not timed: the floor's table must be the program's.
  program.Prepare();
  RunResult result = program.Run();
  if (result.status != 0) {
    state.SkipWithError((result.out + result.err).c_str());
    return;
  }
  WriteFloorTable(floorTable, days, texts);
  const bool same = FileText(floorTable) == FileText(program.Table());
  program.Remove();
  std::filesystem::remove(floorTable);
  if (!same) {
    state.SkipWithError("the floor's table differs from the program's");
    return;
  }
  // The timed runs, each output removed before the next run, so that no run pays for the
  // pages of the one before.
  std::vector<double> programSeconds, floorSeconds;
  double peak = 0;
  for (auto _ : state) {
    benchsupport::InTurns(
        kRuns,
        [&] {
          program.Prepare();
          programSeconds.push_back(Seconds([&] { result = program.Run(); }));
          program.Remove();
          if (result.status != 0) state.SkipWithError((result.out + result.err).c_str());
          peak = std::max(peak, result.peakMiB);
        },
        [&] {
          floorSeconds.push_back(Seconds([&] { WriteFloorTable(floorTable, days, texts); }));
          std::filesystem::remove(floorTable);
        });
    if (state.error_occurred()) return;
    state.SetIterationTime(benchsupport::Median(programSeconds));
  }
  const double own = benchsupport::Median(programSeconds),
               floor = benchsupport::Median(floorSeconds);
  state.counters["program_ms"] = own * 1e3;
  state.counters["floor_ms"] = floor * 1e3;
  state.counters["program_spread"] = Spread(programSeconds);
  state.counters["floor_spread"] = Spread(floorSeconds);
  state.counters["ratio"] = floor / own;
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
