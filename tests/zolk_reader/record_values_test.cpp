// Data values, calibration values and azimuth angles taken out of records written by the ZOLK
// writer: every container width and word length, the calibration groups, the byte order of
// 16- and 32-bit containers, and the angles by sensor mode and sweep-step method.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "tests/zolk_reader/hand_source.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

using zolk::fixtures::ZolkDataRecord;
using zolk::fixtures::ZolkFilePair;
using zolk::fixtures::ZolkHeaderRecord;
using zolk::fixtures::ZolkSensorSet;

class RecordValues : public ::testing::Test {
 protected:
  void SetUp() override {
    init_zolk();
    ASSERT_EQ(create_zox_data_structure(&rec_), ZOLK_SUCCESS);
  }
  void TearDown() override { free_experiment_info(); }

  // Writes the pair and opens it as the hand-made source.
  EX_INFO *OpenPair(const handsrc::Description &description, const ZolkFilePair &files) {
    const auto header = dir_ / "H";
    const auto data = dir_ / "D";
    files.Write(header, data);
    return handsrc::Open(description, header.string(), data.string());
  }

  zolk::fixtures::ScratchDir dir_;
  ZOX_DATA *rec_ = nullptr;
};

// A deterministic value of `bits` bits for position i.
uint32_t Pattern(size_t i, int bits, uint32_t seed) {
  const uint32_t value = uint32_t(i) * 2654435761u + seed * 40503u + 17u;
  return bits >= 32 ? value : value & ((1u << bits) - 1);
}

// Two sensors, three steps; one calibration set in each group: counts 1, 2, 1 and 3 per set.
handsrc::Description TwoByThree(uint8_t word_len) {
  handsrc::Description d;
  d.word_len = word_len;
  d.max_nss = 2;
  d.cal_sets = {{0, 1, 1}, {2, 1, 2}, {3, 2, 1}, {1, 2, 2}};
  const int width = zolk::fixtures::ZolkContainerBits(word_len);
  const int set_bytes = ((6 + 1 + 2 + 2 + 6) * width + 7) / 8;
  d.data_len = 16 + 4 * d.max_nss + 2 * set_bytes;
  return d;
}

ZolkSensorSet PatternSet(int word_len, uint32_t seed) {
  ZolkSensorSet set;
  size_t i = 0;
  for (int v = 0; v < 6; ++v) set.values.push_back(Pattern(i++, word_len, seed));
  const size_t counts[4] = {1, 2, 2, 6};
  for (int g = 0; g < 4; ++g)
    for (size_t k = 0; k < counts[g]; ++k)
      set.cal[size_t(g)].push_back(Pattern(i++, word_len, seed));
  return set;
}

// What sensor position p reads from a set: its three values, then per calibration set its
// elements (the per-sensor groups from p's block).
std::vector<uint32_t> ExpectedData(const ZolkSensorSet &set, int p) {
  return {set.values.begin() + 3 * p, set.values.begin() + 3 * p + 3};
}
std::vector<uint32_t> ExpectedCal(const ZolkSensorSet &set, int p) {
  std::vector<uint32_t> cal = {set.cal[0][0], set.cal[1][0], set.cal[1][1], set.cal[2][size_t(p)]};
  for (int k = 0; k < 3; ++k) cal.push_back(set.cal[3][size_t(3 * p + k)]);
  return cal;
}

ZolkHeaderRecord TwoByThreeHeader() {
  ZolkHeaderRecord header;
  header.sensors = {0, 1};
  header.steps = {0, 1, 2};
  header.accumTime = 1000;
  return header;
}

TEST_F(RecordValues, RoundTripEveryContainerWidthAndWordLength) {
  for (uint8_t word_len : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 15, 16, 17, 24, 31, 32}) {
    SCOPED_TRACE(int(word_len));
    const handsrc::Description d = TwoByThree(word_len);
    ZolkFilePair files(handsrc::LayoutOf(d));
    const int32_t offset = files.AddHeader(TwoByThreeHeader());
    ZolkDataRecord record;
    record.headerOffsets = {offset, offset};
    record.setCount = 2;
    // A 4-bit container of word length 3 keeps three bits: write values that fit.
    const int bits = word_len == 3 ? 3 : word_len;
    record.sets = {PatternSet(bits, 1), PatternSet(bits, 2)};
    files.AddRecord(record);
    OpenPair(d, files);
    ASSERT_EQ(handsrc::LoadNextRecord(), ZOLK_SUCCESS);

    for (int set = 0; set < 2; ++set) {
      for (int p = 0; p < 2; ++p) {
        ASSERT_EQ(handsrc::Decode(p, int16_t(p), 1, rec_), ZOLK_SUCCESS);
        EXPECT_EQ(handsrc::Data(rec_), ExpectedData(record.sets[size_t(set)], p)) << "set " << set;
        EXPECT_EQ(handsrc::CalData(rec_), ExpectedCal(record.sets[size_t(set)], p))
            << "set " << set;
        EXPECT_EQ(std::vector<int16_t>(rec_->cal_counts, rec_->cal_counts + 4),
                  (std::vector<int16_t>{1, 2, 1, 3}));
      }
      // Next set: the cursors step over this set's bytes.
      ASSERT_EQ(ir_advance_time_pointers(1), 1);
      ir_reset_sen_set_time();
    }
    free_experiment_info();
    init_zolk();
    ASSERT_EQ(create_zox_data_structure(&rec_), ZOLK_SUCCESS);
  }
}

TEST_F(RecordValues, SixteenBitWordsAreSwappedExactlyOnce) {
  handsrc::Description d = TwoByThree(12);
  d.cal_sets.clear();
  d.max_nss = 1;
  d.data_len = 20 + 12;
  ZolkFilePair files(handsrc::LayoutOf(d));
  ZolkDataRecord record;
  record.headerOffsets = {files.AddHeader(TwoByThreeHeader())};
  record.sets = {{{0x0102, 0x0304, 0x0A0B, 0x0FFF, 0x0800, 0x0001}, {}}};
  files.AddRecord(record);
  EX_INFO *ex = OpenPair(d, files);
  ASSERT_EQ(handsrc::LoadNextRecord(), ZOLK_SUCCESS);
  EXPECT_EQ(ex->ptrs->swap_pending, 0);

  ASSERT_EQ(handsrc::Decode(0, 0, 1, rec_), ZOLK_SUCCESS);
  EXPECT_EQ(handsrc::Data(rec_), (std::vector<uint32_t>{0x0102, 0x0304, 0x0A0B}));
  ir_swap_data_array();  // nothing left to swap
  ASSERT_EQ(handsrc::Decode(1, 1, 1, rec_), ZOLK_SUCCESS);
  EXPECT_EQ(handsrc::Data(rec_), (std::vector<uint32_t>{0x0FFF, 0x0800, 0x0001}));
  ASSERT_EQ(handsrc::Decode(0, 0, 1, rec_), ZOLK_SUCCESS);
  EXPECT_EQ(handsrc::Data(rec_), (std::vector<uint32_t>{0x0102, 0x0304, 0x0A0B}));
}

TEST_F(RecordValues, NibblesOfWordLengthThreeKeepTheirLowThreeBits) {
  handsrc::Description d;
  d.word_len = 3;
  d.n_sensors = 1;
  d.swp_len = 2;
  d.data_len = 24;
  ZolkFilePair files(handsrc::LayoutOf(d));
  ZolkHeaderRecord header;
  header.sensors = {0};
  header.steps = {0, 1};
  ZolkDataRecord record;
  record.headerOffsets = {files.AddHeader(header)};
  record.sets = {{{0xA, 0xB}, {}}};  // the byte 0xAB
  files.AddRecord(record);
  OpenPair(d, files);
  ASSERT_EQ(handsrc::LoadNextRecord(), ZOLK_SUCCESS);
  ASSERT_EQ(handsrc::Decode(0, 0, 1, rec_), ZOLK_SUCCESS);
  EXPECT_EQ(handsrc::Data(rec_), (std::vector<uint32_t>{2, 3}));
}

TEST_F(RecordValues, CalibrationGroupsStartBitExact) {
  // W = 4, N x M = 2 x 3: the data take 24 bits; group 1 of three elements follows at bit 24
  // and group 2 twelve bits later, in the middle of a byte.
  handsrc::Description d = TwoByThree(4);
  d.cal_sets = {{1, 1, 1}, {0, 1, 2}};
  d.max_nss = 1;
  d.data_len = 20 + 8;
  ZolkFilePair files(handsrc::LayoutOf(d));
  ZolkDataRecord record;
  record.headerOffsets = {files.AddHeader(TwoByThreeHeader())};
  record.sets = {{{1, 2, 3, 4, 5, 6}, {{{7, 8, 9}, {0xE}, {}, {}}}}};
  files.AddRecord(record);
  EX_INFO *ex = OpenPair(d, files);
  ASSERT_EQ(handsrc::LoadNextRecord(), ZOLK_SUCCESS);
  EXPECT_EQ(ex->ptrs->cal_bit_pos[0], 24);
  EXPECT_EQ(ex->ptrs->cal_bit_pos[1], 36);
  EXPECT_EQ(ex->ptrs->cal_bit_pos[2], -1);
  EXPECT_EQ(ex->ptrs->set_bits, 40);
  ASSERT_EQ(handsrc::Decode(1, 1, 1, rec_), ZOLK_SUCCESS);
  EXPECT_EQ(handsrc::CalData(rec_), (std::vector<uint32_t>{7, 8, 9, 0xE}));
}

TEST_F(RecordValues, TimesOfSamplesAndSensorSets) {
  handsrc::Description d = TwoByThree(8);
  d.cal_sets.clear();
  d.max_nss = 1;
  d.sen_mode = 2;  // sensors together, steps one after the other
  d.data_len = 20 + 6;
  d.time_offsets = {0, 250};
  ZolkFilePair files(handsrc::LayoutOf(d));
  ZolkHeaderRecord header = TwoByThreeHeader();
  header.year = 2004;
  header.day = 366;
  ZolkDataRecord record;
  record.headerOffsets = {files.AddHeader(header)};
  record.timeMs = 86400000 - 2000;  // two seconds before the year ends
  record.sets = {{{1, 2, 3, 4, 5, 6}, {}}};
  files.AddRecord(record);
  OpenPair(d, files);
  ASSERT_EQ(handsrc::LoadNextRecord(), ZOLK_SUCCESS);

  ASSERT_EQ(handsrc::Decode(1, 1, 1, rec_), ZOLK_SUCCESS);
  EXPECT_EQ(rec_->smp_begin.year, 2004);
  EXPECT_EQ(rec_->smp_begin.day, 366);
  EXPECT_EQ(rec_->smp_begin.msec, 86400000 - 2000 + 250);
  // Three steps of one second: the sweep ends in the next year.
  EXPECT_EQ(rec_->smp_end.year, 2005);
  EXPECT_EQ(rec_->smp_end.day, 1);
  EXPECT_EQ(rec_->smp_end.msec, 1250);
  EXPECT_EQ(rec_->set_begin.msec, 86400000 - 2000);
  EXPECT_EQ(rec_->set_end.year, 2005);
  EXPECT_EQ(rec_->set_end.msec, 1000);
  EXPECT_EQ(rec_->accum_time.msec, 1000);

  // The other sensor of the set, without a time offset, and then the first again: each read
  // gets its own sensor's times, and the source's sample offsets follow the read.
  ZOX_DATA *other = nullptr;
  ASSERT_EQ(create_zox_data_structure(&other), ZOLK_SUCCESS);
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(handsrc::Decode(0, 0, 1, other), ZOLK_SUCCESS);
    EXPECT_EQ(other->smp_begin.msec, 86400000 - 2000);
    EXPECT_EQ(other->smp_end.msec, 1000);
    EXPECT_EQ(other->set_begin.msec, 86400000 - 2000);
    EXPECT_EQ(ginfo.cur_ex->smp_begin_off.msec, 86400000 - 2000);
    ASSERT_EQ(handsrc::Decode(1, 1, 1, rec_), ZOLK_SUCCESS);
    EXPECT_EQ(rec_->smp_begin.msec, 86400000 - 2000 + 250);
    EXPECT_EQ(rec_->smp_end.msec, 1250);
    EXPECT_EQ(ginfo.cur_ex->smp_begin_off.msec, 86400000 - 2000 + 250);
  }
}

// Angles of the three samples of sensor 0: a 4 s spin, spin start at 9 s, the record at 10 s,
// one-second samples (0.09 degrees per millisecond, 90 degrees per sample), base angle 5.
struct AngleCase {
  uint8_t sen_mode, da_method, smp_id;
  std::vector<int16_t> steps;
  std::array<float, 3> start, stop;
};

TEST_F(RecordValues, AzimuthAnglesBySensorModeAndStepMethod) {
  const AngleCase cases[] = {
      {3, 0, 0, {2, 4, 6}, {95, 95, 95}, {185, 185, 185}},
      {1, 0, 0, {2, 4, 6}, {95, 95, 95}, {185, 185, 185}},
      {2, 0, 0, {2, 4, 6}, {95, 185, 275}, {185, 275, 5}},
      {2, 1, 0, {2, 4, 6}, {275, 95, 275}, {5, 185, 5}},
      {2, 2, 0, {2, 4, 6}, {95, 275, 95}, {185, 5, 185}},
      {2, 2, 0, {6, 4, 2}, {95, 275, 95}, {185, 5, 185}},   // descending steps
      {0, 3, 0, {2, 4, 6}, {95, 275, 95}, {275, 95, 185}},  // stop at the next start
      {2, 7, 0, {2, 4, 6}, {5, 5, 5}, {95, 95, 95}},        // a method that adds nothing
      {0, 0, 2, {2}, {95, 185, 275}, {185, 275, 5}},        // single-step records
      {6, 0, 0, {2, 4, 6}, {95, 185, 275}, {185, 275, 5}},
      {4, 0, 0, {2, 4, 6}, {95, 275, 95}, {185, 5, 185}},  // steps span both sensors
  };
  for (const AngleCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.sen_mode) << " method " << int(c.da_method)
                                    << " smp_id " << int(c.smp_id));
    handsrc::Description d = TwoByThree(8);
    d.cal_sets.clear();
    d.max_nss = 1;
    d.data_len = 20 + 6;
    d.sen_mode = c.sen_mode;
    d.da_method = c.da_method;
    d.smp_id = c.smp_id;
    d.max_packing = 3;
    d.consts = {5, 7, -1, -1, 0.5f, 0.25f, -1, -1};
    d.spin_time_offsets = {0, 0};
    ZolkFilePair files(handsrc::LayoutOf(d));
    ZolkHeaderRecord header = TwoByThreeHeader();
    header.steps = c.steps;
    header.stepCount = 3;
    ZolkDataRecord record;
    record.headerOffsets = {files.AddHeader(header)};
    record.timeMs = 10000;
    record.spinPeriod = 4000;
    record.spinStart = 9000;
    record.sets = {{{1, 2, 3, 4, 5, 6}, {}}};
    files.AddRecord(record);
    OpenPair(d, files);
    ASSERT_EQ(handsrc::LoadNextRecord(), ZOLK_SUCCESS);
    ASSERT_EQ(handsrc::Decode(0, 0, 1, rec_), ZOLK_SUCCESS);
    ASSERT_EQ(rec_->n_angles, 3);
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(rec_->start_az[j], c.start[size_t(j)], 1e-3) << "sample " << j;
      EXPECT_NEAR(rec_->stop_az[j], c.stop[size_t(j)], 1e-3) << "sample " << j;
    }
    free_experiment_info();
    init_zolk();
    ASSERT_EQ(create_zox_data_structure(&rec_), ZOLK_SUCCESS);
  }
}

// A record whose reader asks no azimuths gets none, and the same values.
TEST_F(RecordValues, ARecordWithoutAzimuthsGetsNoneAndTheSameValues) {
  handsrc::Description d = TwoByThree(8);
  d.cal_sets.clear();
  d.max_nss = 1;
  d.data_len = 20 + 6;
  d.consts = {5, 7, -1, -1, 0.5f, 0.25f, -1, -1};
  ZolkFilePair files(handsrc::LayoutOf(d));
  ZolkDataRecord record;
  record.headerOffsets = {files.AddHeader(TwoByThreeHeader())};
  record.spinPeriod = 4000;
  record.sets = {{{1, 2, 3, 4, 5, 6}, {}}};
  files.AddRecord(record);
  OpenPair(d, files);
  ASSERT_EQ(handsrc::LoadNextRecord(), ZOLK_SUCCESS);
  ZOX_DATA *without = nullptr;
  ASSERT_EQ(create_zox_data_structure(&without), ZOLK_SUCCESS);
  without->no_angles = 1;
  for (ZOX_DATA *rec : {rec_, without}) ASSERT_EQ(handsrc::Decode(0, 0, 1, rec), ZOLK_SUCCESS);
  EXPECT_EQ(rec_->n_angles, 3);
  EXPECT_EQ(without->n_angles, 0);
  EXPECT_EQ(handsrc::Data(without), handsrc::Data(rec_));
  EXPECT_EQ(without->smp_begin.msec, rec_->smp_begin.msec);
  EXPECT_EQ(without->smp_end.msec, rec_->smp_end.msec);
}

TEST_F(RecordValues, AzimuthWithoutSpinPeriodOrFromConstants) {
  for (uint8_t phi_method : {0, 1}) {
    handsrc::Description d = TwoByThree(8);
    d.cal_sets.clear();
    d.max_nss = 1;
    d.data_len = 20 + 6;
    d.phi_method = phi_method;
    d.consts = {5, 7, -1, -1, 0, 0, 10, 20, 30, 40, 50, 60};
    ZolkFilePair files(handsrc::LayoutOf(d));
    ZolkDataRecord record;
    record.headerOffsets = {files.AddHeader(TwoByThreeHeader())};
    record.spinPeriod = 0;
    record.spinStart = 37050;  // 370.5 degrees in hundredths
    record.sets = {{{1, 2, 3, 4, 5, 6}, {}}};
    files.AddRecord(record);
    OpenPair(d, files);
    ASSERT_EQ(handsrc::LoadNextRecord(), ZOLK_SUCCESS);
    ASSERT_EQ(handsrc::Decode(1, 1, 1, rec_), ZOLK_SUCCESS);
    for (int j = 0; j < 3; ++j) {
      if (phi_method == 1) {
        EXPECT_FLOAT_EQ(rec_->start_az[j], 40);  // constant of id 9 for sensor 1
        EXPECT_FLOAT_EQ(rec_->stop_az[j], 60);   // constant of id 10
      } else {
        EXPECT_FLOAT_EQ(rec_->start_az[j], 7 + 370.5f);  // not brought into a turn
        EXPECT_FLOAT_EQ(rec_->stop_az[j], rec_->start_az[j]);
      }
    }
    free_experiment_info();
    init_zolk();
    ASSERT_EQ(create_zox_data_structure(&rec_), ZOLK_SUCCESS);
  }
}

TEST(AngleNormalisation, WholeTurnsComeOff) {
  EXPECT_NEAR(ir_normalise_angle(3700.5), 100.5, 1e-9);
  EXPECT_NEAR(ir_normalise_angle(-370), 350, 1e-9);
  EXPECT_NEAR(ir_normalise_angle(720), 0, 1e-9);
  EXPECT_NEAR(ir_normalise_angle(-3700), 260, 1e-9);
  EXPECT_NEAR(ir_normalise_angle(359.5), 359.5, 1e-9);
  const double huge = ir_normalise_angle(1e30);
  EXPECT_GE(huge, 0.0);
  EXPECT_LT(huge, 360.0);
}

}  // namespace
