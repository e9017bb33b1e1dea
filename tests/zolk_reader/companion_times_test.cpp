// Tests of the companion averager's time keeping: the intervals of the primary's samples by
// sensor mode and da_method, and the part of a sample that a companion record covers, with the
// flags that tell whether the record is kept for the next sample.
#include <string>

#include <gtest/gtest.h>

#include "tests/zolk_reader/hand_source.h"
#include "tools/fixtures/scratch_dir.h"
#include "zolk_reader/companion_averaging.h"

namespace {

// A time of day as a record_time: year, day, seconds (with a fraction) of the day.
record_time at(int16_t year, int16_t day, double seconds) {
  // Rounds to the nearest nanosecond, half away from zero, so a value such as 10.000000001 s
  // becomes exactly 10000000001 ns and is not lost to the double's error.
  const int64_t ns = int64_t(seconds * 1e9 + (seconds >= 0 ? 0.5 : -0.5));
  // Splits the nanoseconds into milliseconds and the nanoseconds past the last millisecond:
  // 86399.85 s gives msec 86399850 and nsec 0, and 10.000000002 s gives msec 10000 and nsec 2.
  return record_time{year, day, int32_t(ns / 1000000), int32_t(ns % 1000000)};
}

// Each test starts from a fresh zolk state with a located experiment, its pitch info, a companion
// source reserved for 4 samples and an empty ZOX_DATA record.
class CompanionTimes : public ::testing::Test {
 protected:
  void SetUp() override {
    init_zolk();
    ASSERT_EQ(ir_locate_ex(1, "", 0, 1), 1);
    ASSERT_EQ(ir_alloc_pitch_info(ginfo.cur_ex, request_time{}), 1);
    // src_ points into the pitch info allocated just above, so it is taken only after that
    // allocation has succeeded.
    src_ = &ginfo.cur_ex->pitch_info->src;
    ASSERT_TRUE(ir_companion_reserve(src_, 4));
    ASSERT_EQ(create_zox_data_structure(&rec_), 1);
  }
  void TearDown() override {
    EX_INFO *ex = ginfo.cur_ex;
    // The header view belongs to the fixture (view_ and steps_), so the pointer is cleared before
    // the experiment info is freed.
    if (ex->ptrs != nullptr) ex->ptrs->hdr_fmt_one = nullptr;  // the test's own
    free_experiment_info();
  }

  // The primary with its header's sweep steps, the cursor at step k0 and a sample period of
  // accumulation + latency = 100 ms + 250 ns.
  void make_primary(uint8_t sen_mode, uint8_t smp_id, uint8_t da_method, std::vector<int16_t> steps,
                    int32_t k0) {
    EX_INFO *ex = ginfo.cur_ex;
    ex->sen_mode = sen_mode;
    ex->smp_id = smp_id;
    ex->da_method = da_method;
    ex->header_format = HEADER_PLAIN;
    // The two times add up to the sample period: 80 ms + 20 ms and 200 ns + 50 ns give 100 ms +
    // 250 ns.
    ex->accum_time = {80, 200};
    ex->lat_time = {20, 50};
    steps_ = std::move(steps);
    step_count_ = uint16_t(steps_.size());
    // view_ holds pointers into step_count_ and steps_, so those members must live as long as the
    // header points at view_; each make_primary call replaces all three.
    view_ = HDR_FORMAT_ONE{&step_count_, steps_.data()};
    ex->ptrs->hdr_fmt_one = &view_;
    ex->ptrs->hdr_n_steps = int32_t(steps_.size());
    ex->ptrs->hdr_n_step_vals = int32_t(steps_.size());
    ex->ptrs->smp_index = k0;
  }

  // Sets sample g to [b, e] and the record in use to [rb, re]; answers the fraction.
  float fraction(const record_time &b, const record_time &e, const record_time &rb,
                 const record_time &re) {
    src_->smp_begin[0] = b;
    src_->smp_end[0] = e;
    src_->rec_begin = rb;
    src_->rec_end = re;
    // 7 is neither 0 nor 1, so a case can tell whether the call set need_record.
    src_->comp[0].need_record = 7;  // neither flag value
    // done is reset for each call, so every case in a table is judged on its own.
    src_->comp[0].done = 0;
    return ir_companion_time_frac(src_, 0, 0);
  }

  COMPANION_SOURCE *src_ = nullptr;
  ZOX_DATA *rec_ = nullptr;
  std::vector<int16_t> steps_;
  uint16_t step_count_ = 0;
  HDR_FORMAT_ONE view_{};
};

// Worked example for the first half record: the sample runs from 10 s to 12 s and the record from
// 9.5 s to 11 s, so 1 s of the 2 s is covered, giving 0.5; the record ends first, so need_record
// is 1 and done is 0.
TEST_F(CompanionTimes, FractionOfTheSampleARecordCovers) {
  struct Case {
    const char *what;
    record_time b, e, rb, re;
    float fraction;
    uint8_t need_record, done;  // need_record 7: left as it was
  };
  const Case cases[] = {
      {"record covering the sample", at(2004, 10, 10), at(2004, 10, 12), at(2004, 10, 9),
       at(2004, 10, 13), 1.0f, 0, 1},
      {"first half record", at(2004, 10, 10), at(2004, 10, 12), at(2004, 10, 9.5), at(2004, 10, 11),
       0.5f, 1, 0},
      {"second half record", at(2004, 10, 10), at(2004, 10, 12), at(2004, 10, 11), at(2004, 10, 13),
       0.5f, 0, 1},
      {"record inside the sample", at(2004, 10, 10), at(2004, 10, 14), at(2004, 10, 11),
       at(2004, 10, 12), 0.25f, 1, 0},
      {"record ending with the sample", at(2004, 10, 10), at(2004, 10, 12), at(2004, 10, 11),
       at(2004, 10, 12), 0.5f, 1, 1},
      {"record before the sample", at(2004, 10, 10), at(2004, 10, 12), at(2004, 10, 8),
       at(2004, 10, 9), -1.0f, 1, 0},
      {"record after the sample", at(2004, 10, 10), at(2004, 10, 12), at(2004, 10, 13),
       at(2004, 10, 14), -1.0f, 0, 1},
      {"record touching the sample's begin", at(2004, 10, 10), at(2004, 10, 12), at(2004, 10, 9),
       at(2004, 10, 10), 0.0f, 1, 0},
      {"sample across midnight", at(2004, 100, 86399.5), at(2004, 101, 0.5), at(2004, 100, 86399),
       at(2004, 101, 0), 0.5f, 1, 0},
      {"record across midnight", at(2004, 100, 86399.5), at(2004, 101, 0.5), at(2004, 101, 0),
       at(2004, 101, 2), 0.5f, 0, 1},
      {"sample across a year's end", at(2003, 365, 86399), at(2004, 1, 1), at(2004, 1, 0),
       at(2004, 1, 5), 0.5f, 0, 1},
      {"sample across a leap year's end", at(2004, 366, 86399), at(2005, 1, 1),
       at(2004, 366, 86000), at(2004, 366, 86399.5), 0.25f, 1, 0},
      {"nanoseconds count", at(2004, 10, 10), at(2004, 10, 10.000000002),
       at(2004, 10, 10.000000001), at(2004, 10, 11), 0.5f, 0, 1},
      {"sample of no length", at(2004, 10, 10), at(2004, 10, 10), at(2004, 10, 9), at(2004, 10, 11),
       -1.0f, 0, 1},
  };
  // SCOPED_TRACE puts the case's name on every failure inside this iteration.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FLOAT_EQ(fraction(c.b, c.e, c.rb, c.re), c.fraction);
    EXPECT_EQ(src_->comp[0].need_record, c.need_record);
    EXPECT_EQ(src_->comp[0].done, c.done);
  }
}

TEST_F(CompanionTimes, TwoHalfRecordsMakeAWholeSample) {
  const record_time b = at(2004, 10, 10), e = at(2004, 10, 12);
  const float first = fraction(b, e, at(2004, 10, 9.5), at(2004, 10, 11));
  EXPECT_EQ(src_->comp[0].done, 0);  // a further record is read for the sample
  // The record is changed directly, without fraction(), so the flags that the first call set stay
  // in place for the second call.
  src_->rec_begin = at(2004, 10, 11);
  src_->rec_end = at(2004, 10, 13);
  const float second = ir_companion_time_frac(src_, 0, 0);
  // The two halves, from 10 s to 11 s and from 11 s to 12 s, make up the whole 2 s sample.
  EXPECT_FLOAT_EQ(first + second, 1.0f);
  EXPECT_EQ(src_->comp[0].done, 1);
}

TEST_F(CompanionTimes, SensorModesOneAndThreeAverageOverTheWholeSample) {
  for (uint8_t mode : {1, 3}) {
    make_primary(mode, 0, 0, {0, 1, 2}, 0);
    rec_->smp_begin = at(2004, 10, 10);
    rec_->smp_end = at(2004, 10, 12);
    // The last argument is the status to answer when a sample would end before it begins, as
    // IntervalEndingBeforeItBeginsIsRefused shows.
    ASSERT_EQ(ir_companion_sample_times(src_, rec_, 0, 3, 1, PITCH_END_BEFORE_BEGIN), 1);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(src_->smp_begin[i].msec, 10000);
      EXPECT_EQ(src_->smp_end[i].msec, 12000);
    }
    EXPECT_EQ(src_->all_equal, 1);
  }
}

// Example: d = 9 gives a begin of 1000 s + 900 ms and 2250 ns. For da_method 2, steps {3, 5, 8}
// give d = step - first = 0, 2, 5; for da_method 3, steps {8, 5, 3} give d = first - step = 0, 3,
// 5; for da_method 0 with k0 = 1, d counts on from the cursor: 1, 2, 3.
TEST_F(CompanionTimes, PeriodicSamplesByDaMethod) {
  // Period 100 ms + 250 ns. Begins are multiples d of it after the delivered begin.
  struct Case {
    const char *what;
    uint8_t smp_id, da_method;
    std::vector<int16_t> steps;
    int32_t k0, n;
    std::vector<int> periods;  // d of each sample
  };
  const Case cases[] = {
      {"single-step source: sample by sample", 2, 1, {9}, 0, 3, {0, 1, 2}},
      {"da_method 0: by step", 0, 0, {5, 6, 7, 8}, 1, 3, {1, 2, 3}},
      {"da_method 1: the header's steps", 0, 1, {4, 6, 9}, 0, 3, {4, 6, 9}},
      {"da_method 2: steps rising from the first", 0, 2, {3, 5, 8}, 0, 3, {0, 2, 5}},
      {"da_method 3: steps falling from the first", 0, 3, {8, 5, 3}, 0, 3, {0, 3, 5}},
      {"da_method without a rule", 0, 7, {1, 2}, 0, 2, {0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    make_primary(0, c.smp_id, c.da_method, c.steps, c.k0);
    rec_->smp_begin = at(2004, 10, 1000);
    rec_->smp_end = at(2004, 10, 1002);
    ASSERT_EQ(ir_companion_sample_times(src_, rec_, 0, c.n, 1, PITCH_END_BEFORE_BEGIN), 1);
    for (int i = 0; i < c.n; ++i) {
      EXPECT_EQ(src_->smp_begin[i].msec, 1000000 + 100 * c.periods[i]);
      // With d at most 9 the nanoseconds stay below a millisecond, so no carry into msec is
      // expected.
      EXPECT_EQ(src_->smp_begin[i].nsec, 250 * c.periods[i]);
    }
    // Each sample ends where the next one begins.
    for (int i = 0; i + 1 < c.n; ++i) {
      EXPECT_EQ(src_->smp_end[i].msec, src_->smp_begin[i + 1].msec);
    }
    EXPECT_EQ(src_->smp_end[c.n - 1].msec, 1002000);  // the last ends with the delivered sample
  }
}

// With one sample, da_method 0 ends it one period after the begin: 10 s + 100 ms + 250 ns gives
// msec 10100 and nsec 250. da_method 1 keeps the delivered end of 30 s.
TEST_F(CompanionTimes, OneSampleEndsOnePeriodOnOnlyForDaMethodZero) {
  make_primary(2, 0, 0, {0}, 0);
  rec_->smp_begin = at(2004, 10, 10);
  rec_->smp_end = at(2004, 10, 30);
  ASSERT_EQ(ir_companion_sample_times(src_, rec_, 0, 1, 1, PITCH_END_BEFORE_BEGIN), 1);
  EXPECT_EQ(src_->smp_end[0].msec, 10100);
  EXPECT_EQ(src_->smp_end[0].nsec, 250);
  make_primary(2, 0, 1, {0}, 0);
  ASSERT_EQ(ir_companion_sample_times(src_, rec_, 0, 1, 1, PITCH_END_BEFORE_BEGIN), 1);
  EXPECT_EQ(src_->smp_end[0].msec, 30000);
}

// The samples begin 100 ms apart from 86399.85 s of day 366. The second, at 86399950 ms, still
// falls in 2004 because 2004 has 366 days. The third, at 86400050 ms, rolls over to 50 ms of day 1
// of 2005.
TEST_F(CompanionTimes, SamplesRunOnAcrossMidnightAndTheYearsEnd) {
  make_primary(0, 2, 0, {0}, 0);
  rec_->smp_begin = at(2004, 366, 86399.85);
  rec_->smp_end = at(2005, 1, 0.2);
  ASSERT_EQ(ir_companion_sample_times(src_, rec_, 0, 3, 1, PITCH_END_BEFORE_BEGIN), 1);
  EXPECT_EQ(src_->smp_begin[1].year, 2004);
  EXPECT_EQ(src_->smp_begin[1].msec, 86399950);
  EXPECT_EQ(src_->smp_begin[2].year, 2005);
  EXPECT_EQ(src_->smp_begin[2].day, 1);
  EXPECT_EQ(src_->smp_begin[2].msec, 50);
  EXPECT_EQ(src_->all_equal, 0);
}

// Under da_method 1 the steps {5, 3, 1} give begins of 5, 3 and 1 periods, so sample 0 would end
// at sample 1's begin, before its own. The call answers with whichever status it is passed.
TEST_F(CompanionTimes, IntervalEndingBeforeItBeginsIsRefused) {
  make_primary(0, 0, 1, {5, 3, 1}, 0);  // falling steps under da_method 1
  rec_->smp_begin = at(2004, 10, 10);
  rec_->smp_end = at(2004, 10, 12);
  EXPECT_EQ(ir_companion_sample_times(src_, rec_, 0, 3, 1, PITCH_END_BEFORE_BEGIN),
            PITCH_END_BEFORE_BEGIN);
  EXPECT_EQ(ir_companion_sample_times(src_, rec_, 0, 3, 1, POTENTIAL_END_BEFORE_BEGIN),
            POTENTIAL_END_BEFORE_BEGIN);
  // make_primary does not touch rec_, so this end stays in place for the sensor mode 1 call below.
  rec_->smp_end = at(2004, 10, 9);  // a delivered sample that ends before it begins
  make_primary(1, 0, 0, {0}, 0);
  EXPECT_EQ(ir_companion_sample_times(src_, rec_, 0, 1, 1, PITCH_END_BEFORE_BEGIN),
            PITCH_END_BEFORE_BEGIN);
}

TEST(CompanionStepTimes, EachStepsOwnTimesForSensorModesFourToSeven) {
  // Sensor mode 4: a sensor's steps lie N accumulations apart and each runs to the sweep's
  // end; sensor position 1 begins one accumulation late. The record lies just before midnight.
  init_zolk();
  zolk::fixtures::ScratchDir dir;
  zolk::fixtures::ZolkFilePair files(zolk::fixtures::ZolkRecordLayout{1, false, 8, 32});
  zolk::fixtures::ZolkHeaderRecord header;
  header.year = 2004;
  header.day = 366;
  header.timeUnits = -3;
  header.accumTime = 1000;
  header.sensors = {0, 1};
  header.steps = {0, 1, 2};
  const int32_t offset = files.AddHeader(header);
  zolk::fixtures::ZolkDataRecord record;
  record.timeMs = 86396000;
  record.headerOffsets = {offset};
  record.sets = {zolk::fixtures::ZolkSensorSet{{1, 2, 3, 4, 5, 6}, {}}};
  files.AddRecord(record);
  files.Write(dir.path() / "h", dir.path() / "d");
  handsrc::Description d;
  d.sen_mode = 4;
  d.data_len = 32;
  handsrc::Open(d, (dir.path() / "h").string(), (dir.path() / "d").string());
  ASSERT_EQ(handsrc::LoadNextRecord(), 1);
  EX_INFO *ex = ginfo.cur_ex;
  // sen_index is set before the decode, so the record is decoded for sensor position 1.
  ex->ptrs->sen_index = 1;
  ZOX_DATA *rec = nullptr;
  ASSERT_EQ(create_zox_data_structure(&rec), 1);
  ASSERT_EQ(handsrc::Decode(1, 1, 1, rec), 1);
  // Kept so that the check at the end can show the sample time call left the experiment's begin
  // offset unchanged.
  const ms_ns_time begin_off = ex->smp_begin_off;

  ASSERT_EQ(ir_alloc_pitch_info(ex, request_time{}), 1);
  COMPANION_SOURCE *src = &ex->pitch_info->src;
  ASSERT_TRUE(ir_companion_reserve(src, 3));
  ASSERT_EQ(ir_companion_sample_times(src, rec, 1, 3, 1, PITCH_END_BEFORE_BEGIN), 1);
  const record_time begins[] = {at(2004, 366, 86397), at(2004, 366, 86399), at(2005, 1, 1)};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(src->smp_begin[i].year, begins[i].year);
    EXPECT_EQ(src->smp_begin[i].day, begins[i].day);
    EXPECT_EQ(src->smp_begin[i].msec, begins[i].msec);
    // Every step ends at the sweep's end: 86396 s + 7 s = 86403 s, which is 3000 ms into day 1 of
    // 2005.
    EXPECT_EQ(src->smp_end[i].day, 1);  // the sweep ends 7 s after the record
    EXPECT_EQ(src->smp_end[i].msec, 3000);
  }
  EXPECT_EQ(src->all_equal, 0);
  EXPECT_EQ(ex->ptrs->smp_index, 0);  // the cursor and the sample times are left as they were
  EXPECT_EQ(ex->smp_begin_off.msec, begin_off.msec);
  free_experiment_info();
}

TEST_F(CompanionTimes, TensorHeadersAreRefused) {
  make_primary(3, 3, 0, {0}, 0);
  // make_primary always sets HEADER_PLAIN, so the tensor format is put in after it.
  ginfo.cur_ex->header_format = HEADER_TENSOR;
  EXPECT_EQ(ir_companion_sample_times(src_, rec_, 0, 1, 1, PITCH_END_BEFORE_BEGIN), TENSOR_MIX_UP);
}

}  // namespace
