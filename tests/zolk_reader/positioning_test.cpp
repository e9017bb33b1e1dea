// Positioning a source on a file of several records: the exact begin of a record, a begin
// before the data, inside a sample, in the last record, a second positioning, the sensor-set
// index left in tab_data_count, a mode companion, and a begin in a gap across a year end.
#include "tests/zolk_reader/source_test_support.h"

namespace zolksrc {
namespace {

constexpr int16_t kYear = 2004, kDay = 10;

// Six records two seconds apart from 01:00:00, two one-second sensor sets each, then NEXT_FILE;
// the file's catalogue entry covers the hour before and a minute after.
class Positioning : public SourceTest {
 protected:
  void SetUp() override {
    SourceTest::SetUp();
    const auto description = Description(Layout{}, kYear, kDay, 0, kYear, kDay + 1, 0);
    auto file = EmptySpanFile(description, {kYear, kDay, Msec(0, 0)}, {kYear, kDay, Msec(1, 1)});
    const int32_t header = file.files.AddHeader(Header(kYear, kDay));
    for (int r = 0; r < 6; ++r)
      file.files.AddRecord(MarkedRecord(r, uint32_t(Msec(1, 0, 2 * r)), header));
    file.files.EndWithMarker(zolk::fixtures::ZOLK_NEXT_FILE_OFFSET);
    WriteSource({description}, {file});
  }

  // Opens for a range from begin and positions there.
  int OpenAt(int32_t sec, int32_t nsec = 0) {
    const When begin = {kYear, kDay, sec, nsec}, end = {kYear, kDay, 7200};
    const int status = Open(begin, end);
    if (status != ZOLK_SUCCESS) return status;
    return Position(begin, end);
  }

  EX_INFO *Source() {
    EXPECT_EQ(ir_locate_ex(Key(), "", version_, 0), ZOLK_SUCCESS);
    return ginfo.cur_ex;
  }
};

TEST_F(Positioning, ABeginEqualToARecordTimePositionsOnThatRecord) {
  const When begin = {kYear, kDay, 3604}, end = {kYear, kDay, 7200};
  ASSERT_EQ(Open(begin, end), ZOLK_SUCCESS);
  Source()->tab_data_count = 77;
  ASSERT_EQ(Position(begin, end), ZOLK_SUCCESS);
  EXPECT_EQ(Source()->tab_data_count, 0);  // the fine search found the record's first set
  EXPECT_EQ(Source()->positioned, 1);
  ASSERT_EQ(Read(0, 0), ZOLK_SUCCESS);
  EXPECT_EQ(rec_->smp_begin.msec, Msec(1, 0, 4));
  EXPECT_EQ(Values(rec_), Marks(2, 0, 0));
  EXPECT_EQ(rec_->hdr_change, 1);
  EXPECT_EQ(rec_->quality, 10);
}

TEST_F(Positioning, ABeginBeforeTheDataPositionsOnTheFirstRecord) {
  const When begin = {kYear, kDay, 3540}, end = {kYear, kDay, 7200};
  ASSERT_EQ(Open(begin, end), ZOLK_SUCCESS);
  Source()->tab_data_count = 77;
  ASSERT_EQ(Position(begin, end), ZOLK_SUCCESS);
  EXPECT_EQ(Source()->tab_data_count, 77);  // no fine search was needed
  ASSERT_EQ(Read(1, 0), ZOLK_SUCCESS);
  EXPECT_EQ(rec_->smp_begin.msec, Msec(1, 0));
  EXPECT_EQ(Values(rec_), Marks(0, 0, 1));
}

TEST_F(Positioning, ABeginInsideASamplePositionsOnThatSample) {
  const When begin = {kYear, kDay, 3605, 500000000}, end = {kYear, kDay, 7200};
  ASSERT_EQ(Open(begin, end), ZOLK_SUCCESS);
  Source()->tab_data_count = 77;
  ASSERT_EQ(Position(begin, end), ZOLK_SUCCESS);
  EXPECT_EQ(Source()->tab_data_count, 1);  // the second set of record 2
  ASSERT_EQ(Read(0, 0), ZOLK_SUCCESS);
  EXPECT_EQ(rec_->smp_begin.msec, Msec(1, 0, 5));
  EXPECT_EQ(rec_->smp_end.msec, Msec(1, 0, 6));
  EXPECT_EQ(Values(rec_), Marks(2, 1, 0));
}

TEST_F(Positioning, TheLastRecordIsReachedByTheFineSearch) {
  ASSERT_EQ(OpenAt(3611, 250000000), ZOLK_SUCCESS);
  ASSERT_EQ(Read(0, 0), ZOLK_SUCCESS);
  EXPECT_EQ(rec_->smp_begin.msec, Msec(1, 0, 11));
  EXPECT_EQ(Values(rec_), Marks(5, 1, 0));
}

TEST_F(Positioning, ABeginAfterTheDataMeetsTheNextFile) {
  EXPECT_EQ(OpenAt(3650), POS_NEXT_FILE);
  EXPECT_EQ(Source()->positioned, 0);
}

TEST_F(Positioning, ASecondPositioningChangesNothing) {
  ASSERT_EQ(OpenAt(3605, 500000000), ZOLK_SUCCESS);
  const When other = {kYear, kDay, 3600}, end = {kYear, kDay, 7200};
  EXPECT_EQ(Position(other, end), ZOLK_SUCCESS);
  ASSERT_EQ(Read(0, 0), ZOLK_SUCCESS);
  EXPECT_EQ(rec_->smp_begin.msec, Msec(1, 0, 5));
}

TEST_F(Positioning, ReadingOnWalksEverySetAndRecordInOrder) {
  ASSERT_EQ(OpenAt(3602), ZOLK_SUCCESS);
  int status = ZOLK_SUCCESS;
  int sets = 0;
  for (int r = 1; r < 6; ++r) {
    for (int set = 0; set < 2; ++set) {
      ASSERT_EQ(Read(0, 0), ZOLK_SUCCESS);
      EXPECT_EQ(Values(rec_), Marks(r, set, 0));
      EXPECT_EQ(rec_->smp_begin.msec, Msec(1, 0, 2 * r + set));
      EXPECT_EQ(rec_->set_begin.msec, Msec(1, 0, 2 * r + set));
      EXPECT_EQ(rec_->set_end.msec, Msec(1, 0, 2 * r + set + 1));
      status = Read(1, 1);
      EXPECT_EQ(Values(rec_), Marks(r, set, 1));
      ++sets;
      if (status != ZOLK_SUCCESS) break;
    }
  }
  EXPECT_EQ(sets, 10);
  EXPECT_EQ(status, ZOLK_NEXT_FILE);  // met while advancing past the last record
}

TEST_F(Positioning, NextFileStartTimeIsJustAfterTheLastSample) {
  ASSERT_EQ(OpenAt(3611), ZOLK_SUCCESS);
  ASSERT_EQ(Read(0, 0), ZOLK_SUCCESS);
  ASSERT_EQ(Read(1, 1), ZOLK_NEXT_FILE);
  int16_t year = 0, day = 0;
  int32_t sec = 0, nsec = 0;
  ASSERT_EQ(next_file_start_time(Key(), "", version_, 0, &year, &day, &sec, &nsec), ZOLK_SUCCESS);
  EXPECT_EQ(year, kYear);
  EXPECT_EQ(day, kDay);
  EXPECT_EQ(sec, 3612);
  EXPECT_EQ(nsec, 1000000);
  EXPECT_EQ(next_file_start_time(Key(), "", version_, 1, &year, &day, &sec, &nsec),
            NEXT_START_NO_MODE);
  EXPECT_EQ(next_file_start_time(Key(), "", int16_t(version_ + 5), 0, &year, &day, &sec, &nsec),
            NEXT_START_NEVER_OPENED);
}

TEST_F(Positioning, AModeCompanionIsOpenedPositionedAndResetWithItsSource) {
  const When begin = {kYear, kDay, 3605, 500000000}, end = {kYear, kDay, 7200};
  ASSERT_EQ(Open(begin, end, 1), ZOLK_SUCCESS);
  const int16_t companion = Source()->mode_version;
  EXPECT_NE(companion, version_);
  EXPECT_EQ(Source()->mode_role, 1);
  ASSERT_EQ(Position(begin, end), ZOLK_SUCCESS);
  ASSERT_EQ(ir_locate_ex(Key(), "", companion, 0), ZOLK_SUCCESS);
  EXPECT_EQ(ginfo.cur_ex->mode_role, 2);
  EXPECT_EQ(ginfo.cur_ex->positioned, 1);
  EXPECT_EQ(ginfo.cur_ex->sensor_sel[0], 1);
  EXPECT_EQ(ginfo.cur_ex->sensor_sel[1], 0);  // the companion delivers sensor 0 only

  // Both are read on alike; the companion's next start follows its own reads.
  ZOX_DATA *mode_rec = nullptr;
  ASSERT_EQ(create_zox_data_structure(&mode_rec), ZOLK_SUCCESS);
  ASSERT_EQ(read_drec(Key(), "", companion, mode_rec, 0, 1, 1), ZOLK_SUCCESS);
  EXPECT_EQ(mode_rec->smp_begin.msec, Msec(1, 0, 5));
  When next = {0, 0, 0};
  ASSERT_EQ(
      next_file_start_time(Key(), "", version_, 1, &next.year, &next.day, &next.sec, &next.nsec),
      ZOLK_SUCCESS);
  EXPECT_EQ(next.sec, 3606);

  ASSERT_EQ(Reset(begin, end), ZOLK_SUCCESS);
  EXPECT_EQ(Source()->mode_version, companion);
  EXPECT_EQ(Source()->positioned, 0);
  ASSERT_EQ(Position(begin, end), ZOLK_SUCCESS);
  ASSERT_EQ(ir_locate_ex(Key(), "", companion, 0), ZOLK_SUCCESS);
  EXPECT_EQ(ginfo.cur_ex->positioned, 1);
  EXPECT_GE(ginfo.cur_ex->hdr_fd, 0);
}

// Records on both sides of a year end; the second pair's times pass the length of their
// header's day.
class YearEndGap : public SourceTest {
 protected:
  void SetUp() override {
    SourceTest::SetUp();
    const auto description = Description(Layout{}, 2004, 366, 0, 2005, 2, 0);
    auto file = EmptySpanFile(description, {2004, 366, 0}, {2005, 2, 0});
    const int32_t header = file.files.AddHeader(Header(2004, 366));
    const uint32_t day = 86400000;
    for (const auto &[r, time] : std::vector<std::pair<int, uint32_t>>{{0, day - 4000},
                                                                       {1, day - 2000},
                                                                       {2, day + 10000},
                                                                       {3, day + 12000},
                                                                       {4, day + 14000}})
      file.files.AddRecord(MarkedRecord(r, time, header));
    WriteSource({description}, {file});
  }
};

TEST_F(YearEndGap, ABeginInTheGapPositionsOnTheNextSample) {
  const When begin = {2005, 1, 5}, end = {2005, 1, 3600};
  ASSERT_EQ(Open(begin, end), ZOLK_SUCCESS);
  ASSERT_EQ(Position(begin, end), ZOLK_SUCCESS);
  ASSERT_EQ(Read(0, 0), ZOLK_SUCCESS);
  EXPECT_EQ(rec_->smp_begin.year, 2005);
  EXPECT_EQ(rec_->smp_begin.day, 1);
  EXPECT_EQ(rec_->smp_begin.msec, 10000);
  EXPECT_EQ(Values(rec_), Marks(2, 0, 0));
}

TEST_F(YearEndGap, ABeginBeforeTheYearEndStaysInTheOldYear) {
  const When begin = {2004, 366, 86397}, end = {2005, 1, 3600};
  ASSERT_EQ(Open(begin, end), ZOLK_SUCCESS);
  ASSERT_EQ(Position(begin, end), ZOLK_SUCCESS);
  ASSERT_EQ(Read(0, 0), ZOLK_SUCCESS);
  EXPECT_EQ(rec_->smp_begin.year, 2004);
  EXPECT_EQ(rec_->smp_begin.msec, 86397000);
  EXPECT_EQ(Values(rec_), Marks(0, 1, 0));
  // The set that ends at midnight ends on the next day.
  EXPECT_EQ(Read(1, 1), ZOLK_SUCCESS);
  ASSERT_EQ(Read(0, 0), ZOLK_SUCCESS);
  EXPECT_EQ(rec_->smp_begin.msec, 86398000);
  EXPECT_EQ(Read(1, 1), ZOLK_SUCCESS);
  ASSERT_EQ(Read(0, 0), ZOLK_SUCCESS);
  EXPECT_EQ(rec_->smp_end.year, 2005);
  EXPECT_EQ(rec_->smp_end.day, 1);
  EXPECT_EQ(rec_->smp_end.msec, 0);
}

}  // namespace
}  // namespace zolksrc
