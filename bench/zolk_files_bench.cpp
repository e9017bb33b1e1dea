// The reader over fixture data of 1 hour to a day and 4 to 128 sensors (32 steps, 16-bit words,
// eight sensor sets of four seconds per record, one day of the source per size): read_drec of
// every sensor of every sweep into records that ask no azimuths (as the engine's records of
// items without azimuth rows), in values decoded per second, and file_pos into the span. The
// fixture days are written by a child process, so the peak memory is the reader's own. Each
// figure has its floor on the same file: one read per record and a plain loop unpacking its
// words for read_drec, a halving search reading one record time per step for file_pos. Beside
// them read_drec over data that outlive their description's own span (the catalogue lists it
// for the whole day), with the catalogue questions of one read of the span
// (catalogue_questions_per_read, which must not grow with the span).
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
  DataFile(const DataFile &) = delete;
  DataFile &operator=(const DataFile &) = delete;
  int fd;
  int record_bytes;
  int records;
};

// The read_drec floor: every record read with one read and its 16-bit big-endian words
// unpacked into floats in a plain loop.
class UnpackFloor {
 public:
  explicit UnpackFloor(const Size &size)
      : file_(size),
        firstSet_(zolk::fixtures::ZolkFirstSetOffset(zolksrc::RecordLayout(DescriptionOf(size)))),
        words_(size.sensors * kSteps),
        record_(static_cast<size_t>(file_.record_bytes)),
        values_(static_cast<size_t>(words_)) {}
  void operator()() {
    lseek(file_.fd, 0, SEEK_SET);
    for (int r = 0; r < file_.records; ++r) {
      if (read(file_.fd, record_.data(), record_.size()) != ssize_t(record_.size())) std::abort();
      const uint8_t *set = record_.data() + firstSet_;
      for (int s = 0; s < kSetsPerRecord; ++s, set += 2 * words_) {
        for (int v = 0; v < words_; ++v)
          values_[size_t(v)] = float((set[2 * v] << 8) | set[2 * v + 1]);
        benchmark::DoNotOptimize(values_.data());
      }
    }
  }

 private:
  DataFile file_;
  int firstSet_, words_;
  std::vector<uint8_t> record_;
  std::vector<float> values_;
};

// The file_pos floor: a halving search over the records for a time, reading each probed
// record's time word.
class SearchFloor {
 public:
  SearchFloor(const Size &size, const std::vector<int32_t> &seconds)
      : file_(size), seconds_(seconds) {}
  void operator()() {
    const uint32_t wanted = uint32_t(seconds_[next_]) * 1000;
    next_ = (next_ + 1) % seconds_.size();
    int low = 0, high = file_.records - 1;
    while (low < high) {
      const int middle = (low + high + 1) / 2;
      uint8_t word[4];
      if (pread(file_.fd, word, 4, off_t(middle) * file_.record_bytes) != 4) std::abort();
      const uint32_t time =
          uint32_t(word[0]) << 24 | uint32_t(word[1]) << 16 | uint32_t(word[2]) << 8 | word[3];
      if (time <= wanted)
        low = middle;
      else
        high = middle - 1;
    }
    benchmark::DoNotOptimize(low);
  }

 private:
  DataFile file_;
  const std::vector<int32_t> &seconds_;
  size_t next_ = 0;
};

Size SizeOf(const benchmark::State &state, bool outlived = false) {
  return {int(state.range(0)), int(state.range(1)), outlived};
}

// Reads every sensor of every sweep of the size's span, once per iteration; sets values_per_s.
// Answers the catalogue questions of one read of the span (after the span's opening).
unsigned long ReadSpan(benchmark::State &state, const Size &size) {
  benchsupport::ResetPeakMemory();
  OpenSpan span(size);
  if (span.status != ZOLK_SUCCESS) state.SkipWithError("file_open failed");
  int64_t values = 0;           // of one read
  unsigned long questions = 0;  // of one read
  const auto readSpan = [&] {
    const unsigned long asked = MubeCatalogueQuestions();
    values = 0;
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
    questions = MubeCatalogueQuestions() - asked;
  };
  benchsupport::RunWithFloor(state, readSpan, [&size] { return UnpackFloor(size); });
  state.counters["values_per_s"] =
      benchmark::Counter(double(values), benchmark::Counter::kIsIterationInvariantRate);
  return questions;
}

void BM_ReadDrec(benchmark::State &state) {
  Install();
  ReadSpan(state, SizeOf(state));
}

// The catalogue's answer for the range asked is kept, so a read of the span asks it no more for
// a day than for an hour.
void BM_ReadDrecOutlivedDescription(benchmark::State &state) {
  Install();
  state.counters["catalogue_questions_per_read"] = double(ReadSpan(state, SizeOf(state, true)));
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
  benchsupport::RunWithFloor(
      state,
      [&] {
        if (span.Reset(seconds[next]) != ZOLK_SUCCESS) state.SkipWithError("file_pos failed");
        next = (next + 1) % seconds.size();
      },
      [&] { return SearchFloor(size, seconds); });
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
