// The reader over a day of fixture data (16 sensors, 32 steps, 16-bit words, eight sensor sets
// of four seconds per record): read_drec of every sensor of every sweep, in values decoded per
// second, and file_pos into that day; with the peak memory of the process.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <random>

#include "tests/zolk_reader/source_installation.h"
#include "zolk_reader/files_internal.h"

namespace {

constexpr int16_t kYear = 2004, kDay = 100;
constexpr int kSensors = 16, kSteps = 32, kSetsPerRecord = 8, kSweepMs = 4000;
constexpr int kRecords = 86400000 / (kSweepMs * kSetsPerRecord);

// Writes the day once per process.
void WriteDay() {
  static bool written = false;
  if (written) return;
  written = true;
  zolksrc::Install();
  zolksrc::Layout layout;
  layout.n_sensors = kSensors;
  layout.swp_len = kSteps;
  layout.max_nss = kSetsPerRecord;
  layout.tdw_len = 16;
  const auto description = zolksrc::Description(layout, kYear, kDay, 0, kYear, kDay + 1, 0);
  auto file = zolksrc::EmptySpanFile(description, {kYear, kDay, 0}, {kYear, kDay + 1, 0});
  zolk::fixtures::ZolkHeaderRecord header;
  header.year = kYear;
  header.day = kDay;
  header.timeUnits = -3;
  header.accumTime = kSweepMs;
  for (int q = 0; q < kSensors; ++q) header.sensors.push_back(int16_t(q));
  for (int s = 0; s < kSteps; ++s) header.steps.push_back(int16_t(s));
  const int32_t offset = file.files.AddHeader(header);
  for (int r = 0; r < kRecords; ++r) {
    zolk::fixtures::ZolkDataRecord record;
    record.timeMs = uint32_t(r * kSetsPerRecord * kSweepMs);
    record.setCount = kSetsPerRecord;
    record.headerOffsets.assign(kSetsPerRecord, offset);
    for (int set = 0; set < kSetsPerRecord; ++set) {
      zolk::fixtures::ZolkSensorSet values;
      for (int v = 0; v < kSensors * kSteps; ++v)
        values.values.push_back(uint32_t((r + set + v) & 0xFFFF));
      record.sets.push_back(values);
    }
    file.files.AddRecord(record);
  }
  file.files.EndWithMarker(zolk::fixtures::ZOLK_NEXT_FILE_OFFSET);
  zolksrc::WriteSource({description}, {file});
}

void ReportPeakMemory(benchmark::State &state) {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}

// The source opened for the day, with one record per sensor.
struct OpenDay {
  OpenDay() {
    WriteDay();
    init_zolk();
    get_version_number(&version);
    for (ZOX_DATA *&rec : recs) create_zox_data_structure(&rec);
    status = file_open(zolksrc::Key(), "", version, kYear, kDay, 0, 0, kYear, kDay, 86399, 0, 0);
  }
  ~OpenDay() { free_experiment_info(); }
  int Reset(int32_t sec) {
    const int reset = reset_experiment_info(zolksrc::Key(), "", version, kYear, kDay, sec, 0, kYear,
                                            kDay, 86399, 0);
    if (reset != ZOLK_SUCCESS) return reset;
    return file_pos(zolksrc::Key(), "", version, recs[0], kYear, kDay, sec, 0, kYear, kDay, 86399,
                    0);
  }
  int16_t version = 0;
  ZOX_DATA *recs[kSensors] = {};
  int status = 0;
};

void BM_ReadDrecOverADay(benchmark::State &state) {
  OpenDay day;
  if (day.status != ZOLK_SUCCESS) state.SkipWithError("file_open failed");
  int64_t values = 0;
  for (auto _ : state) {
    if (day.Reset(0) != ZOLK_SUCCESS) state.SkipWithError("file_pos failed");
    int status = ZOLK_SUCCESS;
    while (status == ZOLK_SUCCESS) {
      for (int16_t q = 0; q < kSensors && status == ZOLK_SUCCESS; ++q) {
        status = read_drec(zolksrc::Key(), "", day.version, day.recs[q], q, q == kSensors - 1, 1);
        values += day.recs[q]->num_sample;
      }
    }
    if (status != ZOLK_NEXT_FILE) state.SkipWithError("the day did not end at NEXT_FILE");
  }
  state.counters["values_per_s"] = benchmark::Counter(double(values), benchmark::Counter::kIsRate);
  ReportPeakMemory(state);
}
BENCHMARK(BM_ReadDrecOverADay)->Unit(benchmark::kMillisecond);

void BM_FilePosIntoTheDay(benchmark::State &state) {
  OpenDay day;
  if (day.status != ZOLK_SUCCESS) state.SkipWithError("file_open failed");
  std::mt19937 random(11);
  std::uniform_int_distribution<int32_t> second(0, 86390);
  for (auto _ : state) {
    if (day.Reset(second(random)) != ZOLK_SUCCESS) state.SkipWithError("file_pos failed");
  }
  ReportPeakMemory(state);
}
BENCHMARK(BM_FilePosIntoTheDay)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
