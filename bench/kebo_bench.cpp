// KEBO queries on a description held in the cache: a sensor's name through ReadKebo (one file
// status check and one store look-up per query), a unit field reached through the sensor's
// unit fallback, and the group queries on a group list derived once and then stored. The
// instrument has 400 sensors in 8 groups; peak memory is ru_maxrss of the process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "desc/kebo/kebo_lists.h"
#include "desc/kebo/kebo_read.h"
#include "tests/desc/kebo/kebo_test_support.h"

namespace {

constexpr int kSensors = 400;
constexpr int kGroups = 8;

zolk::fixtures::KeboInstrumentDesc BenchInstrument() {
  zolk::fixtures::KeboInstrumentDesc in;
  in.vinst = "BENCH";
  for (int i = 0; i < kSensors; ++i) {
    zolk::fixtures::KeboSensorDesc sensor;
    sensor.name = "Sensor number " + std::to_string(i);
    sensor.component = "C" + std::to_string(i);
    sensor.group = i % kGroups;
    sensor.unit_numbers = {0, 1};
    in.sensors.push_back(sensor);
  }
  zolk::fixtures::KeboUnitDesc unit;
  unit.label = "counts/s";
  in.units[0] = unit;
  in.units[1] = unit;
  return in;
}

struct Setup {
  kebo_test::KeboInstallation installation;
  DataKey key = installation.Add(BenchInstrument());
};

Setup &Instrument() {
  static Setup setup;
  return setup;
}

void ReportMemory(benchmark::State &state) {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_ReadKeboSensorName(benchmark::State &state) {
  const DataKey key = Instrument().key;
  char name[64];
  int sensor = 0;
  for (auto _ : state) {
    if (ReadKebo(key, "", KDT_SENSOR, sensor, 0, KW_NAME, name, sizeof name) != 1) {
      state.SkipWithError("sensor name not found");
    }
    benchmark::DoNotOptimize(name);
    sensor = (sensor + 1) % kSensors;
  }
  ReportMemory(state);
}

void BM_ReadKeboUnitLabel(benchmark::State &state) {
  const DataKey key = Instrument().key;
  char label[32];
  for (auto _ : state) {
    if (ReadKebo(key, "", KDT_SENSOR, 3, 1, KW_UNIT_LABEL, label, sizeof label) != 1) {
      state.SkipWithError("unit label not found");
    }
    benchmark::DoNotOptimize(label);
  }
  ReportMemory(state);
}

void BM_GroupNumberSensors(benchmark::State &state) {
  const DataKey key = Instrument().key;
  int group = 0;
  for (auto _ : state) {
    int count = 0;
    if (ReadKebo(key, "", 0, group, 0, KW_GROUP_NUM_SENSORS, &count, sizeof count) != 1 ||
        count != kSensors / kGroups) {
      state.SkipWithError("wrong group size");
    }
    group = (group + 1) % kGroups;
  }
  ReportMemory(state);
}

void BM_GroupSenNames(benchmark::State &state) {
  const DataKey key = Instrument().key;
  std::vector<std::vector<char>> texts(kSensors / kGroups, std::vector<char>(32));
  std::vector<KeboText> slots;
  for (auto &text : texts) slots.push_back({text.data(), text.size()});
  for (auto _ : state) {
    if (GroupSenNames(key, "", 1, slots.data(), slots.size()) != 1) {
      state.SkipWithError("group names not found");
    }
  }
  state.counters["names_per_query"] = double(slots.size());
  ReportMemory(state);
}

}  // namespace

BENCHMARK(BM_ReadKeboSensorName);
BENCHMARK(BM_ReadKeboUnitLabel);
BENCHMARK(BM_GroupNumberSensors);
BENCHMARK(BM_GroupSenNames);
BENCHMARK_MAIN();
