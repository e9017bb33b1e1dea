// Data that outlive their description: the reader moves to the description of the data's time
// while reading, and a reset into the span of a description with more sensors and calibration
// sets grows the arrays sized from the description.
#include "tests/zolk_reader/source_test_support.h"

namespace zolksrc {
namespace {

constexpr int16_t kYear = 2004, kDay = 10;
const When kBegin = {kYear, kDay, 3600}, kEnd = {kYear, kDay, 7200};

zolk::fixtures::ZolkSpanFile SpanFile(const zolk::fixtures::MubeDescription &description,
                                      int begin_minute, int end_second) {
  return EmptySpanFile(description, {kYear, kDay, Msec(0, begin_minute)},
                       {kYear, kDay, Msec(1, 0, end_second)});
}

class DescriptionChange : public SourceTest {
 protected:
  EX_INFO *Source() {
    EXPECT_EQ(ir_locate_ex(Key(), "", version_, 0), ZOLK_SUCCESS);
    return ginfo.cur_ex;
  }
};

TEST_F(DescriptionChange, ReadingOnMovesToTheDescriptionOfTheData) {
  Layout first, second;
  first.fill_flag = second.fill_flag = 1;
  first.fill = 1;
  second.fill = 2;
  const auto early = Description(first, kYear, kDay, 0, kYear, kDay, Msec(1, 0, 5));
  const auto late = Description(second, kYear, kDay, Msec(1, 0, 5), kYear, kDay + 1, 0);
  auto file = SpanFile(early, 0, 12);
  const int32_t header = file.files.AddHeader(Header(kYear, kDay));
  for (int r = 0; r < 6; ++r)
    file.files.AddRecord(MarkedRecord(r, uint32_t(Msec(1, 0, 2 * r)), header));
  file.files.EndWithMarker(zolk::fixtures::ZOLK_LOS_OFFSET);
  WriteSource({early, late}, {file});

  ASSERT_EQ(Open(kBegin, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Position(kBegin, kEnd), ZOLK_SUCCESS);
  EXPECT_EQ(Source()->fill, 1);
  EXPECT_EQ(Source()->e_msec, Msec(1, 0, 5));
  std::vector<int32_t> fills;
  int status;
  do {
    status = Read(0, 1);
    fills.push_back(Source()->fill);
  } while (status == ZOLK_SUCCESS);
  EXPECT_EQ(status, ZOLK_LOS);
  // Samples begin at 0, 1, ... 11 seconds: those after 5 s belong to the later description.
  EXPECT_EQ(fills, (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(Source()->e_day, kDay + 1);
  EXPECT_EQ(Source()->e_msec, 0);
}

TEST_F(DescriptionChange, ALaterDescriptionWithMoreSensorsAndCalibrationSets) {
  Layout two;
  Layout three;
  three.n_sensors = 3;
  three.cal_sets = {{0, 8, 1, 1}};
  const auto early = Description(two, kYear, kDay, 0, kYear, kDay, Msec(1, 0, 6));
  const auto late = Description(three, kYear, kDay, Msec(1, 0, 6), kYear, kDay + 1, 0);
  auto first = SpanFile(early, 0, 6);
  int32_t header = first.files.AddHeader(Header(kYear, kDay));
  for (int r = 0; r < 3; ++r)
    first.files.AddRecord(MarkedRecord(r, uint32_t(Msec(1, 0, 2 * r)), header));
  first.files.EndWithMarker(zolk::fixtures::ZOLK_NEXT_FILE_OFFSET);
  auto second = SpanFile(late, 1, 12);
  second.begin.msec = Msec(1, 0, 6);
  header = second.files.AddHeader(Header(kYear, kDay, 3, 4));
  for (int r = 3; r < 6; ++r) {
    auto record = MarkedRecord(r, uint32_t(Msec(1, 0, 2 * r)), header, 2, 3, 4);
    for (auto &set : record.sets) set.cal[0] = {uint32_t(100 + r)};
    second.files.AddRecord(record);
  }
  WriteSource({early, late}, {first, second});

  ASSERT_EQ(Open(kBegin, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(select_sensor(Key(), "", version_, 0), ZOLK_SUCCESS);
  ASSERT_EQ(select_sensor(Key(), "", version_, 1), ZOLK_SUCCESS);
  ASSERT_EQ(Position(kBegin, kEnd), ZOLK_SUCCESS);
  int status;
  do status = Read(0, 1);
  while (status == ZOLK_SUCCESS);
  ASSERT_EQ(status, ZOLK_NEXT_FILE);
  When next = {0, 0, 0};
  ASSERT_EQ(
      next_file_start_time(Key(), "", version_, 0, &next.year, &next.day, &next.sec, &next.nsec),
      ZOLK_SUCCESS);
  ASSERT_EQ(Reset(next, kEnd), ZOLK_SUCCESS);
  EXPECT_EQ(Source()->n_sensors, 3);
  EXPECT_EQ(Source()->sensor_sel_len, 3);
  EXPECT_EQ(Source()->sensor_sel[1], 1);
  EXPECT_EQ(Source()->sensor_sel[2], 0);  // not selected before it existed
  ASSERT_EQ(Position(next, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Read(2, 0), ZOLK_SUCCESS);
  EXPECT_EQ(Values(rec_), Marks(3, 0, 2));
  ASSERT_EQ(rec_->n_cal, 1);
  EXPECT_EQ(rec_->cal_data[0], 103u);
  EXPECT_EQ(rec_->cal_counts[0], 1);
}

}  // namespace
}  // namespace zolksrc
