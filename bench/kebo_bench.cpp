// KEBO queries on a description held in the cache: a sensor's name through ReadKebo (one file
// status check and one store look-up per query), a unit field reached through the sensor's
// unit fallback, and the group queries on a group list derived once and then stored. The
// instruments have 64, 512 and 2,048 sensors in 8 groups, each loaded into the cache before
// it is measured. The floor of a query is a plain
// ordered-map look-up of the same key and a copy of its text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "desc/kebo/kebo_lists.h"
#include "desc/kebo/kebo_read.h"
#include "tests/desc/kebo/kebo_test_support.h"

namespace {

const int kSizes[] = {64, 512, 2048};  // sensors
constexpr int kGroups = 8;

zolk::fixtures::KeboInstrumentDesc BenchInstrument(int sensors) {
  zolk::fixtures::KeboInstrumentDesc in;
  in.vinst = "BENCH" + std::to_string(sensors);
  for (int i = 0; i < sensors; ++i) {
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
  std::map<int, DataKey> keys;
  Setup() {
    for (int sensors : kSizes) keys[sensors] = installation.Add(BenchInstrument(sensors));
  }
};

Setup &Instruments() {
  static Setup setup;
  return setup;
}

int SensorsOf(const benchmark::State &state) { return static_cast<int>(state.range(0)); }
// The key of the state's instrument, its file loaded into the cache.
DataKey KeyOf(const benchmark::State &state) {
  const DataKey key = Instruments().keys[SensorsOf(state)];
  char name[64];
  if (ReadKebo(key, "", KDT_SENSOR, 0, 0, KW_NAME, name, sizeof name) != 1) std::abort();
  return key;
}

// The floor: the sensor names of the instrument in a plain ordered map, looked up and copied,
// `names` names a call.
auto NameFloor(int sensors, size_t names = 1) {
  std::map<std::string, std::string> plain;
  for (int i = 0; i < sensors; ++i) {
    plain["v2_BENCH.Sensor" + std::to_string(i) + ".name"] = "Sensor number " + std::to_string(i);
  }
  int sensor = 0;
  return [plain, sensors, names, sensor]() mutable {
    char key[64], name[64];
    for (size_t n = 0; n < names; ++n) {
      std::snprintf(key, sizeof key, "v2_BENCH.Sensor%d.name", sensor);
      std::snprintf(name, sizeof name, "%s", plain.find(key)->second.c_str());
      benchmark::DoNotOptimize(name);
      sensor = (sensor + 1) % sensors;
    }
  };
}

// Runs query in the benchmark's loop and against the name floor.
template <typename Query>
void Measure(benchmark::State &state, Query query, int sensors, size_t names = 1) {
  benchsupport::ResetPeakMemory();
  benchsupport::RunWithFloor(state, query, [=] { return NameFloor(sensors, names); });
}

void BM_ReadKeboSensorName(benchmark::State &state) {
  const DataKey key = KeyOf(state);
  const int sensors = SensorsOf(state);
  char name[64];
  int sensor = 0;
  Measure(
      state,
      [&] {
        if (ReadKebo(key, "", KDT_SENSOR, sensor, 0, KW_NAME, name, sizeof name) != 1) {
          state.SkipWithError("sensor name not found");
        }
        benchmark::DoNotOptimize(name);
        sensor = (sensor + 1) % sensors;
      },
      sensors);
}

void BM_ReadKeboUnitLabel(benchmark::State &state) {
  const DataKey key = KeyOf(state);
  char label[32];
  Measure(
      state,
      [&] {
        if (ReadKebo(key, "", KDT_SENSOR, 3, 1, KW_UNIT_LABEL, label, sizeof label) != 1) {
          state.SkipWithError("unit label not found");
        }
        benchmark::DoNotOptimize(label);
      },
      SensorsOf(state));
}

void BM_GroupNumberSensors(benchmark::State &state) {
  const DataKey key = KeyOf(state);
  const int sensors = SensorsOf(state);
  int group = 0;
  Measure(
      state,
      [&] {
        int count = 0;
        if (ReadKebo(key, "", 0, group, 0, KW_GROUP_NUM_SENSORS, &count, sizeof count) != 1 ||
            count != sensors / kGroups) {
          state.SkipWithError("wrong group size");
        }
        group = (group + 1) % kGroups;
      },
      sensors);
}

// The floor: as many plain look-ups as names answered.
void BM_GroupSenNames(benchmark::State &state) {
  const DataKey key = KeyOf(state);
  const int sensors = SensorsOf(state);
  std::vector<std::vector<char>> texts(static_cast<size_t>(sensors / kGroups),
                                       std::vector<char>(32));
  std::vector<KeboText> slots;
  for (auto &text : texts) slots.push_back({text.data(), text.size()});
  state.counters["names_per_query"] = double(slots.size());
  Measure(
      state,
      [&] {
        if (GroupSenNames(key, "", 1, slots.data(), slots.size()) != 1) {
          state.SkipWithError("group names not found");
        }
      },
      sensors, slots.size());
}

void Sizes(benchmark::internal::Benchmark *benchmark) {
  benchmark->ArgName("sensors");
  for (int sensors : kSizes) benchmark->Arg(sensors);
}

}  // namespace

BENCHMARK(BM_ReadKeboSensorName)->Apply(Sizes);
BENCHMARK(BM_ReadKeboUnitLabel)->Apply(Sizes);
BENCHMARK(BM_GroupNumberSensors)->Apply(Sizes);
BENCHMARK(BM_GroupSenNames)->Apply(Sizes);
BENCHMARK_MAIN();
