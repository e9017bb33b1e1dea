// The whole conversion in batch mode: a 16-sensor instrument of 32 sweep steps with the quality
// column, a record every ten seconds (8,640 a day, one file pair a day), all 16 sensors converted
// over 1 and 7 days by the program (a child process) on the end-to-end tests' installation.
// Beside it two writers of the same table bytes from the same values, written in large blocks
// (table_writers.h): one formats the values with std::to_chars, the other with the program's own
// formatter, several times faster per value; the second is what the table costs at least with
// the program's formatter, the distance to it what the rest of the conversion costs. Both tables
// are checked byte for byte against the program's in a first run of each that is not timed. The
// three are then timed the same way: kRuns rounds, each running all three in an order that
// cancels a drift of the machine (program, std::to_chars, own format; own format, std::to_chars,
// program; ...), each output removed before the next run (so that none pays for another's
// pages), and the medians compared; the benchmark's time is the program's median. Counters:
// program_ms, to_chars_ms and own_format_ms (medians), x_own_format and x_to_chars (the program's
// median over the writer's: 1 is the writer's speed), the spreads of the three (slowest minus
// fastest run over the median), items_per_second (values per second of the conversion) and
// peak_MiB (the program's peak resident memory, which must not grow with the range).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/table_writers.h"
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

// The table of the conversion of `days` days written to path by the writer Table.
template <typename Table>
void WriteTable(const std::string &path, int days, const std::vector<std::string> &texts) {
  FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  {
    Table table(file);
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

// Whether both writers write the program's table (at table), each in its turn at writerTable.
// The tables are read only here, so that the timed runs (and the program's peak memory, whose
// process starts as a copy of this one) do not carry them.
bool WritersWriteTheTable(const std::filesystem::path &table, const std::string &writerTable,
                          int days, const std::vector<std::string> &texts) {
  const std::string programTable = FileText(table);
  WriteTable<benchsupport::ToCharsTable>(writerTable, days, texts);
  bool same = FileText(writerTable) == programTable;
  WriteTable<benchsupport::OwnFormatTable>(writerTable, days, texts);
  same = same && FileText(writerTable) == programTable;
  std::filesystem::remove(writerTable);
  return same;
}

// One of the contestants: its name, what makes its output (timed; false when the program's run
// failed), what then removes that output and readies the next run (not timed), and its run
// times.
struct Contestant {
  const char *name;
  std::function<bool()> run;
  std::function<void()> reset;
  std::vector<double> seconds = {};
};

// kRuns rounds of every contestant, in order in even rounds and in reverse in odd ones.
bool RunInRounds(std::vector<Contestant> &contestants) {
  for (int round = 0; round < kRuns; ++round) {
    for (size_t i = 0; i < contestants.size(); ++i) {
      Contestant &c = contestants[round % 2 == 0 ? i : contestants.size() - 1 - i];
      bool done = false;
      c.seconds.push_back(Seconds([&] { done = c.run(); }));
      c.reset();
      if (!done) return false;
    }
  }
  return true;
}

void BM_Conversion(benchmark::State &state) {
  const int days = static_cast<int>(state.range(0));
  Installation installation;
  benchsupport::WriteInChild(
      [&] { installation.Write(DailySource(Instrument(), days, kSpacing)); });
  ProgramRuns program(installation, RangeJob(days));
  const std::vector<std::string> texts = RowTexts(Kebo("ABC", Instrument()));
  const std::string writerTable = (installation.root() / "writer.CSV").string();
  // One run of each, not timed: the writers' tables must be the program's.
  program.Prepare();
  RunResult result = program.Run();
  if (result.status != 0) {
    state.SkipWithError((result.out + result.err).c_str());
    return;
  }
  const bool same = WritersWriteTheTable(program.Table(), writerTable, days, texts);
  program.Remove();
  if (!same) {
    state.SkipWithError("a writer's table differs from the program's");
    return;
  }
  // The timed runs, each output removed before the next run, so that no run pays for the
  // pages of the one before.
  double peak = 0;
  const auto removeWriterTable = [&] { std::filesystem::remove(writerTable); };
  std::vector<Contestant> contestants = {
      {"program",
       [&] {
         result = program.Run();
         peak = std::max(peak, result.peakMiB);
         return result.status == 0;
       },
       [&] {
         program.Remove();
         program.Prepare();
       }},
      {"to_chars",
       [&] {
         WriteTable<benchsupport::ToCharsTable>(writerTable, days, texts);
         return true;
       },
       removeWriterTable},
      {"own_format",
       [&] {
         WriteTable<benchsupport::OwnFormatTable>(writerTable, days, texts);
         return true;
       },
       removeWriterTable}};
  program.Prepare();
  for (auto _ : state) {
    if (!RunInRounds(contestants)) {
      state.SkipWithError((result.out + result.err).c_str());
      return;
    }
    state.SetIterationTime(benchsupport::Median(contestants[0].seconds));
  }
  const double own = benchsupport::Median(contestants[0].seconds);
  for (const Contestant &c : contestants) {
    const double median = benchsupport::Median(c.seconds);
    state.counters[std::string(c.name) + "_ms"] = median * 1e3;
    state.counters[std::string(c.name) + "_spread"] = Spread(c.seconds);
    if (&c != &contestants[0]) state.counters[std::string("x_") + c.name] = own / median;
  }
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
