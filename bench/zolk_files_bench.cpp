// The reader over fixture data of 1 hour to a day and 4 to 128 sensors (32 steps, 16-bit words,
// eight sensor sets of four seconds per record, one day of the source per size): read_drec of
// every sensor of every sweep into records that ask no azimuths (as the engine's records of
// items without azimuth rows), in values decoded per second, and file_pos into the span. The
// fixture days are written by a child process, so the peak memory is the reader's own. Each
// figure has its floor on the same file: one read per record and a plain loop unpacking its
// words for read_drec, a halving search reading one record time per step for file_pos. Beside
// them read_drec over data that outlive their description's own span (the catalogue lists it
// for the whole day), with the catalogue questions per read of the span (which must not grow
// with the span).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "desc/mube/mube_files.h"
#include "tests/zolk_reader/source_installation.h"
#include "zolk_reader/zolk.h"

namespace {

constexpr int16_t kYear = 2004;
constexpr int kSteps = 32, kSetsPerRecord = 8, kSweepMs = 4000,
              kRecordMs = kSweepMs * kSetsPerRecord;

// One size: hours of data and sensors per sweep, and whether the data outlive the own span of
// their description (which ends a second into the day).
struct Size {
  int hours;
  int sensors;
  bool outlived = false;
};

const Size kSizes[] = {{1, 4}, {1, 16}, {1, 128}, {6, 16}, {24, 16}};
const Size kOutlivedSizes[] = {{1, 16, true}, {24, 16, true}};

// The day of the source that holds a size's data (each size has its own description).
int16_t DayOf(const Size &size) {
  const Size *sizes = size.outlived ? kOutlivedSizes : kSizes;
  const size_t count = size.outlived ? std::size(kOutlivedSizes) : std::size(kSizes);
  for (size_t i = 0; i < count; ++i) {
    if (sizes[i].hours == size.hours && sizes[i].sensors == size.sensors)
      return int16_t((size.outlived ? 200 : 100) + i);
  }
  std::abort();
}

int RecordsOf(const Size &size) { return size.hours * 3600000 / kRecordMs; }

zolk::fixtures::MubeDescription DescriptionOf(const Size &size) {
  zolksrc::Layout layout;
  layout.n_sensors = int16_t(size.sensors);
  layout.swp_len = kSteps;
  layout.max_nss = kSetsPerRecord;
  layout.tdw_len = 16;
  const int16_t day = DayOf(size);
  return zolksrc::Description(layout, kYear, day, 0, kYear, int16_t(day + 1), 0);
}

zolk::fixtures::ZolkSpanFile FileOf(const Size &size) {
  const int day = DayOf(size);
  auto file = zolksrc::EmptySpanFile(DescriptionOf(size), {kYear, day, 0}, {kYear, day + 1, 0});
  zolk::fixtures::ZolkHeaderRecord header;
  header.year = kYear;
  header.day = DayOf(size);
  header.timeUnits = -3;
  header.accumTime = kSweepMs;
  for (int q = 0; q < size.sensors; ++q) header.sensors.push_back(int16_t(q));
  for (int s = 0; s < kSteps; ++s) header.steps.push_back(int16_t(s));
  const int32_t offset = file.files.AddHeader(header);
  for (int r = 0; r < RecordsOf(size); ++r) {
    zolk::fixtures::ZolkDataRecord record;
    record.timeMs = uint32_t(r * kRecordMs);
    record.setCount = kSetsPerRecord;
    record.headerOffsets.assign(kSetsPerRecord, offset);
    for (int set = 0; set < kSetsPerRecord; ++set) {
      zolk::fixtures::ZolkSensorSet values;
      for (int v = 0; v < size.sensors * kSteps; ++v)
        values.values.push_back(uint32_t((r + set + v) & 0xFFFF));
      record.sets.push_back(values);
    }
    file.files.AddRecord(record);
  }
  file.files.EndWithMarker(zolk::fixtures::ZOLK_NEXT_FILE_OFFSET);
  return file;
}

// Makes the installation and has a child write every size's day into it, once per process.
void Install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  zolksrc::Install();
  benchsupport::WriteInChild([] {
    std::vector<zolk::fixtures::MubeDescription> descriptions;
    std::vector<zolk::fixtures::ZolkSpanFile> files;
    for (const Size &size : kSizes) {
      descriptions.push_back(DescriptionOf(size));
      files.push_back(FileOf(size));
    }
    for (const Size &size : kOutlivedSizes) {
      descriptions.push_back(DescriptionOf(size));
      files.push_back(FileOf(size));
    }
    zolksrc::WriteSource(descriptions, files);
    for (const Size &size : kOutlivedSizes)
      zolksrc::CutOwnSpan(DescriptionOf(size), {kYear, DayOf(size), 1000});
  });
}

// The source opened for a size's span, with one record per sensor.
struct OpenSpan {
  explicit OpenSpan(const Size &size)
      : day(DayOf(size)), last(size.hours * 3600 - 1), recs(size_t(size.sensors)) {
    init_zolk();
    get_version_number(&version);
    for (ZOX_DATA *&rec : recs) {
      create_zox_data_structure(&rec);
      rec->no_angles = 1;  // as the engine reads a sensor without azimuth rows
    }
    status = file_open(zolksrc::Key(), "", version, kYear, day, 0, 0, kYear, day, last, 0, 0);
  }
  ~OpenSpan() { free_experiment_info(); }
  int Reset(int32_t sec) {
    const int reset =
        reset_experiment_info(zolksrc::Key(), "", version, kYear, day, sec, 0, kYear, day, last, 0);
    if (reset != ZOLK_SUCCESS) return reset;
    return file_pos(zolksrc::Key(), "", version, recs[0], kYear, day, sec, 0, kYear, day, last, 0);
  }
  int16_t day;
  int32_t last;
  int16_t version = 0;
  std::vector<ZOX_DATA *> recs;
  int status = 0;
};

// The data file of a size and the bytes of one of its records.
struct DataFile {
  explicit DataFile(const Size &size)
      : fd(open(zolksrc::ArchiveFile(kYear, DayOf(size), 0, 'D').c_str(), O_RDONLY)),
        record_bytes(zolksrc::RecordLayout(DescriptionOf(size)).dataLen),
        records(RecordsOf(size)) {
    if (fd < 0) std::abort();
  }
  ~DataFile() { close(fd); }
  int fd;
  int record_bytes;
  int records;
};

// The read_drec floor: every record read with one read and its 16-bit big-endian words
// unpacked into floats in a plain loop.
double UnpackFloor(const Size &size) {
  DataFile file(size);
  const int first_set =
      zolk::fixtures::ZolkFirstSetOffset(zolksrc::RecordLayout(DescriptionOf(size)));
  const int words = size.sensors * kSteps;
  std::vector<uint8_t> record(static_cast<size_t>(file.record_bytes));
  std::vector<float> values(static_cast<size_t>(words));
  return benchsupport::FloorSeconds([&] {
    lseek(file.fd, 0, SEEK_SET);
    for (int r = 0; r < file.records; ++r) {
      if (read(file.fd, record.data(), record.size()) != ssize_t(record.size())) std::abort();
      const uint8_t *set = record.data() + first_set;
      for (int s = 0; s < kSetsPerRecord; ++s, set += 2 * words) {
        for (int v = 0; v < words; ++v)
          values[size_t(v)] = float((set[2 * v] << 8) | set[2 * v + 1]);
        benchmark::DoNotOptimize(values.data());
      }
    }
  });
}

// The file_pos floor: a halving search over the records for a time, reading each probed
// record's time word.
double SearchFloor(const Size &size, const std::vector<int32_t> &seconds) {
  DataFile file(size);
  size_t next = 0;
  return benchsupport::FloorSeconds([&] {
    const uint32_t wanted = uint32_t(seconds[next]) * 1000;
    next = (next + 1) % seconds.size();
    int low = 0, high = file.records - 1;
    while (low < high) {
      const int middle = (low + high + 1) / 2;
      uint8_t word[4];
      if (pread(file.fd, word, 4, off_t(middle) * file.record_bytes) != 4) std::abort();
      const uint32_t time =
          uint32_t(word[0]) << 24 | uint32_t(word[1]) << 16 | uint32_t(word[2]) << 8 | word[3];
      if (time <= wanted)
        low = middle;
      else
        high = middle - 1;
    }
    benchmark::DoNotOptimize(low);
  });
}

Size SizeOf(const benchmark::State &state, bool outlived = false) {
  return {int(state.range(0)), int(state.range(1)), outlived};
}

// Reads every sensor of every sweep of the size's span, once per iteration.
void ReadSpan(benchmark::State &state, const Size &size) {
  benchsupport::ResetPeakMemory();
  OpenSpan span(size);
  if (span.status != ZOLK_SUCCESS) state.SkipWithError("file_open failed");
  int64_t values = 0;
  benchsupport::LoopTimer timer;
  for (auto _ : state) {
    if (span.Reset(0) != ZOLK_SUCCESS) state.SkipWithError("file_pos failed");
    int status = ZOLK_SUCCESS;
    while (status == ZOLK_SUCCESS) {
      for (int16_t q = 0; q < size.sensors && status == ZOLK_SUCCESS; ++q) {
        status = read_drec(zolksrc::Key(), "", span.version, span.recs[size_t(q)], q,
                           q == size.sensors - 1, 1);
        values += span.recs[size_t(q)]->num_sample;
      }
    }
    if (status != ZOLK_NEXT_FILE) state.SkipWithError("the span did not end at NEXT_FILE");
  }
  const double own = timer.PerIteration(state);
  benchsupport::ReportPeakMemory(state);
  state.counters["values_per_s"] = benchmark::Counter(double(values), benchmark::Counter::kIsRate);
  benchsupport::ReportFloor(state, own, UnpackFloor(size));
}

void BM_ReadDrec(benchmark::State &state) {
  Install();
  ReadSpan(state, SizeOf(state));
}

void BM_ReadDrecOutlivedDescription(benchmark::State &state) {
  Install();
  const unsigned long asked = MubeCatalogueQuestions();
  ReadSpan(state, SizeOf(state, true));
  // Over all iterations: the catalogue's answer for the range asked is kept, so a repeated
  // read finds it in memory; what counts is that a day asks no more than an hour.
  state.counters["catalogue_questions"] = double(MubeCatalogueQuestions() - asked);
}

void BM_FilePos(benchmark::State &state) {
  Install();
  const Size size = SizeOf(state);
  std::mt19937 random(11);
  std::uniform_int_distribution<int32_t> second(0, size.hours * 3600 - 10);
  std::vector<int32_t> seconds(1024);
  for (int32_t &s : seconds) s = second(random);
  benchsupport::ResetPeakMemory();
  OpenSpan span(size);
  if (span.status != ZOLK_SUCCESS) state.SkipWithError("file_open failed");
  size_t next = 0;
  benchsupport::LoopTimer timer;
  for (auto _ : state) {
    if (span.Reset(seconds[next]) != ZOLK_SUCCESS) state.SkipWithError("file_pos failed");
    next = (next + 1) % seconds.size();
  }
  const double own = timer.PerIteration(state);
  benchsupport::ReportPeakMemory(state);
  benchsupport::ReportFloor(state, own, SearchFloor(size, seconds));
}

void Sizes(benchmark::internal::Benchmark *benchmark) {
  benchmark->ArgNames({"hours", "sensors"});
  for (const Size &size : kSizes) benchmark->Args({size.hours, size.sensors});
}

BENCHMARK(BM_ReadDrec)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDrecOutlivedDescription)
    ->ArgNames({"hours", "sensors"})
    ->Args({1, 16})
    ->Args({24, 16})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilePos)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
