// What the reads of a record share (where each sensor stands in the header, the sensor set's
// times, the caller's records sized and given the header's values, the check against the
// description's span) is worked out once and kept: the answers stay those of reading afresh
// when the header changes within a record, and after the source is positioned again, reset,
// moved to its next file or the reader initialised again.
#include <ostream>
#include <tuple>

#include "tests/zolk_reader/source_test_support.h"

namespace zolksrc {
namespace {

constexpr int16_t kYear = 2004, kDay = 12;
constexpr int kSensors = 2, kRecords = 4;
const When kBegin = {kYear, kDay, 3600}, kEnd = {kYear, kDay, 7200};

// What one read delivered.
struct Delivered {
  int status;
  int16_t sensor;
  std::vector<uint32_t> values;
  int32_t quality;
  record_time smp_begin, smp_end, set_begin, set_end;
  std::vector<int32_t> steps;
  uint8_t hdr_change;

  auto Key() const {
    return std::make_tuple(status, sensor, values, quality, smp_begin.day, smp_begin.msec,
                           smp_begin.nsec, smp_end.msec, set_begin.msec, set_end.msec, steps,
                           hdr_change);
  }
  bool operator==(const Delivered &other) const { return Key() == other.Key(); }
};

std::ostream &operator<<(std::ostream &out, const Delivered &d) {
  return out << "status " << d.status << " sensor " << d.sensor << " begin " << d.smp_begin.msec
             << " quality " << d.quality;
}

// A header listing the sensors in the order given, with 4 steps of one second.
zolk::fixtures::ZolkHeaderRecord ListedHeader(std::vector<int16_t> sensors, int16_t first_step) {
  zolk::fixtures::ZolkHeaderRecord header = Header(kYear, kDay, 0, 0);
  header.sensors = sensors;
  for (size_t q = 0; q < sensors.size(); ++q) header.qualities.push_back(uint8_t(20 + q));
  for (int16_t s = 0; s < 4; ++s) header.steps.push_back(int16_t(first_step + s));
  return header;
}

class SharedReads : public SourceTest {
 protected:
  void SetUp() override {
    SourceTest::SetUp();
    for (ZOX_DATA *&rec : recs_) ASSERT_EQ(create_zox_data_structure(&rec), ZOLK_SUCCESS);
  }

  // A description whose sensor 1 is sampled 250 ms after sensor 0.
  static zolk::fixtures::MubeDescription SourceDescription() {
    Layout layout;
    layout.time_offsets = {0, 250};
    return Description(layout, kYear, kDay, 0, kYear, kDay + 1, 0);
  }

  // Records of two sets every 2 s from `first_second` past 01:00; their headers list the
  // sensors in order, the other way round, and one sensor twice with the other missing; one
  // record changes its header between its two sets.
  static zolk::fixtures::ZolkSpanFile SpanOf(const zolk::fixtures::MubeDescription &description,
                                             int first_record, int first_second, int32_t marker) {
    auto file = EmptySpanFile(description, {kYear, kDay, Msec(1, 0, first_second)},
                              {kYear, kDay, Msec(1, 0, first_second + 2 * kRecords)});
    const int32_t in_order = file.files.AddHeader(ListedHeader({0, 1}, 0));
    const int32_t reversed = file.files.AddHeader(ListedHeader({1, 0}, 5));
    const int32_t twice = file.files.AddHeader(ListedHeader({1, 1}, 9));
    const int32_t headers[kRecords] = {in_order, reversed, in_order, twice};
    for (int r = 0; r < kRecords; ++r) {
      auto record =
          MarkedRecord(first_record + r, uint32_t(Msec(1, 0, first_second + 2 * r)), headers[r]);
      if (r == 2) record.headerOffsets[1] = reversed;
      file.files.AddRecord(record);
    }
    file.files.EndWithMarker(marker);
    return file;
  }

  // Reads every sensor of every set, each into its own record, until a status ends the reads.
  std::vector<Delivered> ReadAll() {
    std::vector<Delivered> reads;
    for (int status = ZOLK_SUCCESS; status == ZOLK_SUCCESS || status == ZOLK_SENSOR_NOT_IN_SET;) {
      for (int16_t q = 0; q < kSensors; ++q) {
        ZOX_DATA *rec = recs_[size_t(q)];
        status = read_drec(zolksrc::Key(), "", version_, rec, q, q == kSensors - 1, 1);
        reads.push_back(Delivered{
            status, q, rec->filled ? Values(rec) : std::vector<uint32_t>{}, rec->quality,
            rec->smp_begin, rec->smp_end, rec->set_begin, rec->set_end,
            std::vector<int32_t>(rec->hdr_vals, rec->hdr_vals + rec->n_hdr_vals), rec->hdr_change});
        if (status != ZOLK_SUCCESS && status != ZOLK_SENSOR_NOT_IN_SET) break;
      }
    }
    return reads;
  }

  // The reads from the record that begins at `second` past 01:00 on.
  static std::vector<Delivered> From(const std::vector<Delivered> &reads, int second) {
    for (size_t i = 0; i < reads.size(); ++i)
      if (reads[i].smp_begin.msec >= Msec(1, 0, second))
        return std::vector<Delivered>(reads.begin() + long(i), reads.end());
    return {};
  }

  ZOX_DATA *recs_[kSensors] = {};
};

TEST_F(SharedReads, EverySensorFindsItsPlaceInEachHeader) {
  const auto description = SourceDescription();
  WriteSource({description}, {SpanOf(description, 0, 0, zolk::fixtures::ZOLK_LOS_OFFSET)});
  ASSERT_EQ(Open(kBegin, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Position(kBegin, kEnd), ZOLK_SUCCESS);
  const std::vector<Delivered> reads = ReadAll();
  ASSERT_EQ(reads.size(), size_t(kRecords * 2 * kSensors));
  EXPECT_EQ(reads.back().status, ZOLK_LOS);
  // Record, set -> the list position of sensors 0 and 1 (-1: not in the list) and the first step.
  const struct {
    int record, set, q0, q1, step;
  } want[] = {{0, 0, 0, 1, 0}, {0, 1, 0, 1, 0}, {1, 0, 1, 0, 5},  {1, 1, 1, 0, 5},
              {2, 0, 0, 1, 0}, {2, 1, 1, 0, 5}, {3, 0, -1, 0, 9}, {3, 1, -1, 0, 9}};
  for (size_t i = 0; i < std::size(want); ++i) {
    const auto &w = want[i];
    const Delivered &r0 = reads[2 * i], &r1 = reads[2 * i + 1];
    SCOPED_TRACE(i);
    EXPECT_EQ(r0.values, w.q0 < 0 ? std::vector<uint32_t>{} : Marks(w.record, w.set, w.q0));
    EXPECT_EQ(r0.quality, w.q0 < 0 ? -1 : 20 + w.q0);
    EXPECT_EQ(r1.values, Marks(w.record, w.set, w.q1));
    EXPECT_EQ(r1.quality, 20 + w.q1);
    EXPECT_EQ(r0.steps[0], w.step);
    EXPECT_EQ(r1.steps[0], w.step);
    // The sensors' own time offsets, in a set the reads share.
    const int32_t set_begin = Msec(1, 0, 2 * w.record) + 1000 * w.set;
    EXPECT_EQ(r0.smp_begin.msec, set_begin);
    EXPECT_EQ(r1.smp_begin.msec, set_begin + 250);
    EXPECT_EQ(r1.set_begin.msec, set_begin);
  }
}

TEST_F(SharedReads, AnswersStayThoseOfReadingAfresh) {
  const auto description = SourceDescription();
  WriteSource({description}, {SpanOf(description, 0, 0, zolk::fixtures::ZOLK_LOS_OFFSET)});
  ASSERT_EQ(Open(kBegin, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Position(kBegin, kEnd), ZOLK_SUCCESS);
  const std::vector<Delivered> first = ReadAll();

  // Reset and positioned again at the begin, then at the third record.
  ASSERT_EQ(Reset(kBegin, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Position(kBegin, kEnd), ZOLK_SUCCESS);
  EXPECT_EQ(ReadAll(), first);
  const When third = {kYear, kDay, 3604};
  ASSERT_EQ(Reset(third, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Position(third, kEnd), ZOLK_SUCCESS);
  std::vector<Delivered> tail = ReadAll();
  std::vector<Delivered> want = From(first, 4);
  ASSERT_FALSE(tail.empty());
  // Positioning applies the header anew: the first read reports it.
  tail[0].hdr_change = tail[1].hdr_change = want[0].hdr_change = want[1].hdr_change = 0;
  EXPECT_EQ(tail, want);

  // The reader initialised again, with records of its own.
  TearDown();
  SetUp();
  ASSERT_EQ(Open(kBegin, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Position(kBegin, kEnd), ZOLK_SUCCESS);
  EXPECT_EQ(ReadAll(), first);
}

TEST_F(SharedReads, TheNextFileReadsAsWhenOpenedThere) {
  const auto description = SourceDescription();
  // The archive's names tell minutes apart: the second file begins a minute later.
  auto first = SpanOf(description, 0, 0, zolk::fixtures::ZOLK_NEXT_FILE_OFFSET);
  auto second = SpanOf(description, kRecords, 60, zolk::fixtures::ZOLK_LOS_OFFSET);
  WriteSource({description}, {first, second});
  const When next_begin = {kYear, kDay, 3660};

  ASSERT_EQ(Open(next_begin, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Position(next_begin, kEnd), ZOLK_SUCCESS);
  const std::vector<Delivered> fresh = ReadAll();
  TearDown();
  SetUp();

  ASSERT_EQ(Open(kBegin, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Position(kBegin, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(ReadAll().back().status, ZOLK_NEXT_FILE);
  ASSERT_EQ(Reset(next_begin, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Position(next_begin, kEnd), ZOLK_SUCCESS);
  EXPECT_EQ(ReadAll(), fresh);
}

}  // namespace
}  // namespace zolksrc
