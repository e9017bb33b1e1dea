// Data that outlive their description: the reader moves to the description of the data's time
// while reading, a description the catalogue lists past its own span is asked for once per data
// file, and a reset into the span of a description with more sensors and calibration sets grows
// the arrays sized from the description.
#include <string>
#include <utility>
#include <vector>

#include "desc/mube/mube_files.h"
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

  // Two descriptions told apart by their fill values 1 and 2, listed by the catalogue the first
  // up to the time change and the second from there to the next day.
  std::pair<zolk::fixtures::MubeDescription, zolk::fixtures::MubeDescription> TwoDescriptions(
      int32_t change) {
    Layout first, second;
    first.fill_flag = second.fill_flag = 1;
    first.fill = 1;
    second.fill = 2;
    return {Description(first, kYear, kDay, 0, kYear, kDay, change),
            Description(second, kYear, kDay, change, kYear, kDay + 1, 0)};
  }

  // A data file of description, listed up to end_second past 1:00, with the records first to
  // last - 1, two seconds apart from 1:00 (record r at 2 r seconds), ended by marker.
  zolk::fixtures::ZolkSpanFile RecordsFile(const zolk::fixtures::MubeDescription &description,
                                           int end_second, int first, int last, int32_t marker) {
    auto file = SpanFile(description, 0, end_second);
    const int32_t header = file.files.AddHeader(Header(kYear, kDay));
    for (int r = first; r < last; ++r)
      file.files.AddRecord(MarkedRecord(r, uint32_t(Msec(1, 0, 2 * r)), header));
    file.files.EndWithMarker(marker);
    return file;
  }

  // The fills in force for the samples read until a read fails, its status in *status.
  std::vector<int32_t> ReadFills(int *status) {
    std::vector<int32_t> fills;
    while ((*status = Read(0, 1)) == ZOLK_SUCCESS) fills.push_back(Source()->fill);
    return fills;
  }
};

TEST_F(DescriptionChange, ReadingOnMovesToTheDescriptionOfTheData) {
  const auto [early, late] = TwoDescriptions(Msec(1, 0, 5));
  WriteSource({early, late}, {RecordsFile(early, 12, 0, 6, zolk::fixtures::ZOLK_LOS_OFFSET)});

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

// What reading one data file gave: the values of sensor 0 until the end, the fills in force,
// and the catalogue questions the open, positioning and reading asked.
struct ReadAll {
  std::vector<std::vector<uint32_t>> values;
  std::vector<int32_t> fills;
  unsigned long questions = 0;
};

class OutlivedDescription : public DescriptionChange {
 protected:
  void Restart() {
    TearDown();
    SetUp();
  }

  // One data file of `records` records two seconds apart from 1:00, its catalogue entry
  // covering 1:00 to 2:00, its description listed for days and with its own span ending at
  // own_end (0: not cut).
  ReadAll ReadFile(int records, int32_t own_end) {
    Layout layout;
    layout.fill_flag = 1;
    layout.fill = 1;
    const auto listed = Description(layout, kYear, kDay, 0, kYear, kDay + 1, 0);
    auto file = EmptySpanFile(listed, {kYear, kDay, Msec(1, 0)}, {kYear, kDay, Msec(2, 0)});
    const int32_t header = file.files.AddHeader(Header(kYear, kDay));
    for (int r = 0; r < records; ++r)
      file.files.AddRecord(MarkedRecord(r, uint32_t(Msec(1, 0, 2 * r)), header));
    file.files.EndWithMarker(zolk::fixtures::ZOLK_LOS_OFFSET);
    WriteSource({listed}, {file});
    if (own_end != 0) CutOwnSpan(listed, {kYear, kDay, own_end});

    const unsigned long asked = MubeCatalogueQuestions();
    EXPECT_EQ(Open(kBegin, kEnd), ZOLK_SUCCESS);
    ReadAll all = PositionAndRead();
    // Reset to the range again, the same file reads the same and asks no more than at first.
    const unsigned long asked_first = MubeCatalogueQuestions() - asked;
    EXPECT_EQ(Reset(kBegin, kEnd), ZOLK_SUCCESS);
    const ReadAll again = PositionAndRead();
    EXPECT_EQ(again.values, all.values);
    EXPECT_EQ(again.fills, all.fills);
    EXPECT_LE(MubeCatalogueQuestions() - asked, 2 * asked_first);
    all.questions = asked_first;
    return all;
  }

  ReadAll PositionAndRead() {
    ReadAll all;
    EXPECT_EQ(Position(kBegin, kEnd), ZOLK_SUCCESS);
    int status;
    while ((status = Read(0, 1)) == ZOLK_SUCCESS) {
      all.values.push_back(Values(rec_));
      all.fills.push_back(Source()->fill);
    }
    EXPECT_EQ(status, ZOLK_LOS);
    return all;
  }
};

// Past the description's own span the catalogue still names it: it is asked as often for a few
// records as for many (at the open when the range begins past the span, else when the first
// record leaves it, and once for the range's end), and the records read the same as with the
// description's full span.
TEST_F(OutlivedDescription, TheCatalogueIsAskedOncePerDataFileNotPerRecord) {
  const struct {
    const char *name;
    int32_t own_end;
    unsigned long questions;
  } cases[] = {{"the span ends within the file", Msec(1, 0, 5), 3},
               {"the span ends before the range", Msec(0, 30), 2}};
  for (const auto &c : cases) {
    for (int records : {6, 600}) {
      SCOPED_TRACE(std::string(c.name) + ", records " + std::to_string(records));
      const ReadAll full = ReadFile(records, 0);
      Restart();
      const ReadAll cut = ReadFile(records, c.own_end);
      Restart();
      EXPECT_EQ(cut.values, full.values);
      EXPECT_EQ(cut.fills, std::vector<int32_t>(full.fills.size(), 1));
      EXPECT_GE(cut.values.size(), size_t(2 * records - 1));  // the last sample meets the end
      EXPECT_EQ(cut.questions, c.questions);
    }
  }
}

// Opened within the description's own span, the records past it ask the catalogue, which names
// another description for the range's end, so they go on asking; the next data file, listed
// with a description of its own up to the range's end, reads that one from its first record
// and asks no more.
TEST_F(OutlivedDescription, TheNextDataFileAsksAgainAndMovesToItsDescription) {
  const auto [early, late] = TwoDescriptions(Msec(1, 0, 12));
  auto two = RecordsFile(late, 24, 6, 12, zolk::fixtures::ZOLK_LOS_OFFSET);
  two.begin.msec = Msec(1, 0, 12);
  WriteSource({early, late},
              {RecordsFile(early, 12, 0, 6, zolk::fixtures::ZOLK_NEXT_FILE_OFFSET), two});
  CutOwnSpan(early, {kYear, kDay, Msec(1, 0, 3)});
  CutOwnSpan(late, {kYear, kDay, Msec(1, 0, 13)});

  const unsigned long asked = MubeCatalogueQuestions();
  ASSERT_EQ(Open(kBegin, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Position(kBegin, kEnd), ZOLK_SUCCESS);
  int status;
  EXPECT_EQ(ReadFills(&status), std::vector<int32_t>(11, 1));
  ASSERT_EQ(status, ZOLK_NEXT_FILE);
  const unsigned long asked_in_first = MubeCatalogueQuestions() - asked;

  When next = {0, 0, 0};
  ASSERT_EQ(
      next_file_start_time(Key(), "", version_, 0, &next.year, &next.day, &next.sec, &next.nsec),
      ZOLK_SUCCESS);
  ASSERT_EQ(Reset(next, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Position(next, kEnd), ZOLK_SUCCESS);
  EXPECT_EQ(ReadFills(&status), std::vector<int32_t>(11, 2));
  EXPECT_EQ(status, ZOLK_LOS);
  EXPECT_LE(MubeCatalogueQuestions() - asked - asked_in_first, 3u);
}

// Two descriptions in one data file, each listed past its own span: the catalogue's change of
// description inside the file is met at its record, however the first answer was kept.
TEST_F(OutlivedDescription, AChangeOfDescriptionInsideADataFileIsMetAtItsRecord) {
  const auto [early, late] = TwoDescriptions(Msec(1, 0, 12));
  WriteSource({early, late}, {RecordsFile(early, 24, 0, 12, zolk::fixtures::ZOLK_LOS_OFFSET)});
  CutOwnSpan(early, {kYear, kDay, Msec(1, 0, 3)});
  CutOwnSpan(late, {kYear, kDay, Msec(1, 0, 13)});

  ASSERT_EQ(Open(kBegin, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Position(kBegin, kEnd), ZOLK_SUCCESS);
  int status;
  const std::vector<int32_t> fills = ReadFills(&status);
  EXPECT_EQ(status, ZOLK_LOS);
  // Samples begin at 0, 1, ... 22 seconds (the last meets the end of the file): those from
  // 12 s on, where the catalogue lists the later description, are read with it.
  std::vector<int32_t> expected(12, 1);
  expected.resize(23, 2);
  EXPECT_EQ(fills, expected);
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
