// Where a file's data end: loss of signal and NEXT_FILE markers in the data and header files,
// the plain end of a file, moving on to the next file of a span through the catalogue, and a
// change of the number of samples part-way; the byte order of 16-bit words record by record.
#include "tests/zolk_reader/source_test_support.h"

namespace zolksrc {
namespace {

constexpr int16_t kYear = 2004, kDay = 10;
const When kBegin = {kYear, kDay, 3600}, kEnd = {kYear, kDay, 7200};

zolk::fixtures::ZolkSpanFile SpanFile(const zolk::fixtures::MubeDescription &description,
                                      int begin_second, int end_second) {
  return EmptySpanFile(description, {kYear, kDay, Msec(1, 0, begin_second)},
                       {kYear, kDay, Msec(1, 0, end_second)});
}

class FileEnds : public SourceTest {
 protected:
  const zolk::fixtures::MubeDescription description_ =
      Description(Layout{}, kYear, kDay, 0, kYear, kDay + 1, 0);

  // Three records from 01:00:00, then the ending the test asks for.
  void WriteFile(int32_t marker) {
    auto file = SpanFile(description_, 0, 6);
    const int32_t header = file.files.AddHeader(Header(kYear, kDay));
    for (int r = 0; r < 3; ++r)
      file.files.AddRecord(MarkedRecord(r, uint32_t(Msec(1, 0, 2 * r)), header));
    if (marker != 0) file.files.EndWithMarker(marker);
    WriteSource({description_}, {file});
  }

  // Reads sensor 0 with advance until a status ends the loop; answers it and counts the reads
  // that delivered values.
  int ReadToEnd(int *delivered) {
    int status;
    *delivered = 0;
    do {
      status = Read(0, 1);
      if (rec_->filled) ++*delivered;
    } while (status == ZOLK_SUCCESS || status == ZOLK_SENSOR_NOT_IN_SET);
    return status;
  }
};

TEST_F(FileEnds, MarkersAndTheEndOfTheFile) {
  const struct {
    int32_t marker;
    int status;
  } cases[] = {{zolk::fixtures::ZOLK_LOS_OFFSET, ZOLK_LOS},
               {zolk::fixtures::ZOLK_NEXT_FILE_OFFSET, ZOLK_NEXT_FILE},
               {0, DATA_READ_ERROR}};
  for (const auto &c : cases) {
    WriteFile(c.marker);
    ASSERT_EQ(Open(kBegin, kEnd), ZOLK_SUCCESS);
    ASSERT_EQ(Position(kBegin, kEnd), ZOLK_SUCCESS);
    int delivered = 0;
    EXPECT_EQ(ReadToEnd(&delivered), c.status) << c.marker;
    EXPECT_EQ(delivered, 6) << c.marker;  // the last read delivered too
    EXPECT_EQ(Values(rec_), Marks(2, 1, 0));
    EXPECT_EQ(Read(0, 0), c.status) << "the condition stays";
    TearDown();
    SetUp();
  }
}

TEST_F(FileEnds, HeaderOffsetsMarkLossOfSignalAndNextFile) {
  for (int32_t marker : {zolk::fixtures::ZOLK_LOS_OFFSET, zolk::fixtures::ZOLK_NEXT_FILE_OFFSET}) {
    auto file = SpanFile(description_, 0, 6);
    const int32_t header = file.files.AddHeader(Header(kYear, kDay));
    file.files.AddRecord(MarkedRecord(0, uint32_t(Msec(1, 0)), header));
    auto second = MarkedRecord(1, uint32_t(Msec(1, 0, 2)), header);
    second.headerOffsets[1] = marker;
    file.files.AddRecord(second);
    WriteSource({description_}, {file});
    ASSERT_EQ(Open(kBegin, kEnd), ZOLK_SUCCESS);
    ASSERT_EQ(Position(kBegin, kEnd), ZOLK_SUCCESS);
    int delivered = 0;
    EXPECT_EQ(ReadToEnd(&delivered), marker == -1 ? ZOLK_LOS : ZOLK_NEXT_FILE);
    EXPECT_EQ(delivered, 3);
    TearDown();
    SetUp();
  }
}

TEST_F(FileEnds, TheNextFileOfASpanFollowsThroughTheCatalogue) {
  auto first = SpanFile(description_, -60, 6);  // archive names tell minutes apart
  int32_t header = first.files.AddHeader(Header(kYear, kDay));
  for (int r = 0; r < 3; ++r)
    first.files.AddRecord(MarkedRecord(r, uint32_t(Msec(1, 0, 2 * r)), header));
  first.files.EndWithMarker(zolk::fixtures::ZOLK_NEXT_FILE_OFFSET);
  auto second = SpanFile(description_, 6, 12);
  header = second.files.AddHeader(Header(kYear, kDay));
  for (int r = 3; r < 6; ++r)
    second.files.AddRecord(MarkedRecord(r, uint32_t(Msec(1, 0, 2 * r)), header));
  WriteSource({description_}, {first, second});

  ASSERT_EQ(Open(kBegin, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Position(kBegin, kEnd), ZOLK_SUCCESS);
  int delivered = 0;
  ASSERT_EQ(ReadToEnd(&delivered), ZOLK_NEXT_FILE);
  When next = {0, 0, 0};
  ASSERT_EQ(
      next_file_start_time(Key(), "", version_, 0, &next.year, &next.day, &next.sec, &next.nsec),
      ZOLK_SUCCESS);
  EXPECT_EQ(next.sec, 3606);
  EXPECT_EQ(next.nsec, 1000000);
  ASSERT_EQ(Reset(next, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Position(next, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Read(0, 0), ZOLK_SUCCESS);
  EXPECT_EQ(Values(rec_), Marks(3, 0, 0));
  EXPECT_EQ(rec_->smp_begin.msec, Msec(1, 0, 6));
  EXPECT_EQ(ReadToEnd(&delivered), DATA_READ_ERROR);  // the span's last file just ends
  EXPECT_EQ(delivered, 6);
}

// A data file of nothing but its terminating piece (the signal lost, or the data continued in
// the next file, from its start): it opens, whatever record length the description declares,
// without a buffer of that length, and positioning meets the piece: -40 or -41.
TEST_F(FileEnds, AFileOfNothingButItsEndMarkerIsPositionedOnTheMarker) {
  const struct {
    int32_t marker;
    int32_t data_len;  // 0: the description's own
    char mode;
    int position;
  } cases[] = {{zolk::fixtures::ZOLK_LOS_OFFSET, 0, 0, POS_LOS},
               {zolk::fixtures::ZOLK_NEXT_FILE_OFFSET, 0, 0, POS_NEXT_FILE},
               {zolk::fixtures::ZOLK_LOS_OFFSET, 826605568, 0, POS_LOS},
               {zolk::fixtures::ZOLK_NEXT_FILE_OFFSET, 826605568, 1, POS_NEXT_FILE}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.marker) + " " + std::to_string(c.data_len));
    auto description = description_;
    if (c.data_len != 0) description.data_len = c.data_len;
    auto file = SpanFile(description, 0, 6);
    file.files.EndWithMarker(c.marker);
    WriteSource({description}, {file});
    ASSERT_EQ(Open(kBegin, kEnd, c.mode), ZOLK_SUCCESS);
    EXPECT_EQ(ginfo.cur_ex->data_buf_len, ir_first_set_offset(ginfo.cur_ex));
    EXPECT_EQ(Position(kBegin, kEnd), c.position);
    EXPECT_EQ(ginfo.cur_ex->positioned, 0);
    TearDown();
    SetUp();
  }
}

// The next file of a span holds nothing but its end marker: reset onto it, the source is
// positioned on the marker (-40 or -41), which ends the data of the span.
TEST_F(FileEnds, ANextFileOfNothingButItsEndMarkerEndsTheData) {
  for (int32_t marker : {zolk::fixtures::ZOLK_LOS_OFFSET, zolk::fixtures::ZOLK_NEXT_FILE_OFFSET}) {
    SCOPED_TRACE(marker);
    auto first = SpanFile(description_, -60, 6);
    const int32_t header = first.files.AddHeader(Header(kYear, kDay));
    for (int r = 0; r < 3; ++r)
      first.files.AddRecord(MarkedRecord(r, uint32_t(Msec(1, 0, 2 * r)), header));
    first.files.EndWithMarker(zolk::fixtures::ZOLK_NEXT_FILE_OFFSET);
    auto second = SpanFile(description_, 6, 12);
    second.files.EndWithMarker(marker);
    WriteSource({description_}, {first, second});

    ASSERT_EQ(Open(kBegin, kEnd), ZOLK_SUCCESS);
    ASSERT_EQ(Position(kBegin, kEnd), ZOLK_SUCCESS);
    int delivered = 0;
    ASSERT_EQ(ReadToEnd(&delivered), ZOLK_NEXT_FILE);
    EXPECT_EQ(delivered, 6);
    When next = {0, 0, 0};
    ASSERT_EQ(
        next_file_start_time(Key(), "", version_, 0, &next.year, &next.day, &next.sec, &next.nsec),
        ZOLK_SUCCESS);
    ASSERT_EQ(Reset(next, kEnd), ZOLK_SUCCESS);
    EXPECT_EQ(std::string(ginfo.cur_ex->data_name),
              ArchiveFile(kYear, kDay, Msec(1, 0, 6), 'D').string());
    EXPECT_EQ(Position(next, kEnd),
              marker == zolk::fixtures::ZOLK_LOS_OFFSET ? POS_LOS : POS_NEXT_FILE);
    TearDown();
    SetUp();
  }
}

TEST_F(FileEnds, TheNumberOfSamplesChangesPartWay) {
  auto file = SpanFile(description_, 0, 8);
  const int32_t four = file.files.AddHeader(Header(kYear, kDay, 2, 4));
  const int32_t two = file.files.AddHeader(Header(kYear, kDay, 2, 2));
  file.files.AddRecord(MarkedRecord(0, uint32_t(Msec(1, 0)), four));
  file.files.AddRecord(MarkedRecord(1, uint32_t(Msec(1, 0, 2)), two, 2, 2, 2));
  file.files.EndWithMarker(zolk::fixtures::ZOLK_LOS_OFFSET);
  WriteSource({description_}, {file});
  ASSERT_EQ(Open(kBegin, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Position(kBegin, kEnd), ZOLK_SUCCESS);
  const struct {
    int samples;
    int changed;
  } want[] = {{4, 1}, {4, 0}, {2, 1}, {2, 0}};
  for (const auto &w : want) {
    const int status = Read(0, 1);
    ASSERT_TRUE(status == ZOLK_SUCCESS || status == ZOLK_LOS) << status;
    EXPECT_EQ(rec_->num_sample, w.samples);
    EXPECT_EQ(rec_->hdr_change, w.changed);
  }
  EXPECT_EQ(Values(rec_), (std::vector<uint32_t>{Mark(1, 1, 0, 0), Mark(1, 1, 0, 1)}));
  // A record sized for the first header serves the second too.
  EXPECT_EQ(ir_check_zox_data_memory(Key(), "", version_, rec_), ZOLK_SUCCESS);
  EXPECT_EQ(ir_check_zox_data_memory(Key(), "", int16_t(version_ + 9), rec_),
            CHECK_MEMORY_NEVER_OPENED);
}

TEST_F(FileEnds, SensorsOutsideTheSetOrTheDescription) {
  WriteFile(zolk::fixtures::ZOLK_LOS_OFFSET);
  ASSERT_EQ(Open(kBegin, kEnd), ZOLK_SUCCESS);
  EXPECT_EQ(select_sensor(Key(), "", version_, 99), ZOLK_SUCCESS);
  EXPECT_EQ(select_sensor(Key(), "", version_, -3), ZOLK_SUCCESS);
  EXPECT_EQ(select_sensor(Key(), "", int16_t(version_ + 1), 0), SELECT_NEVER_OPENED);
  EXPECT_EQ(select_sensor(Key(), "", version_, 0), ZOLK_SUCCESS);
  EXPECT_EQ(select_sensor(Key(), "", version_, 1), ZOLK_SUCCESS);
  ASSERT_EQ(Position(kBegin, kEnd), ZOLK_SUCCESS);
  for (int16_t sensor : {int16_t(5), int16_t(-1), int16_t(2000)}) {
    EXPECT_EQ(Read(sensor, 0), ZOLK_SENSOR_NOT_IN_SET);
    EXPECT_EQ(rec_->quality, -1);
    EXPECT_EQ(rec_->filled, 0);
    EXPECT_EQ(rec_->smp_begin.msec, Msec(1, 0));  // times are filled all the same
  }
  EXPECT_EQ(Read(1, 0), ZOLK_SUCCESS);
  EXPECT_EQ(rec_->quality, 11);
  EXPECT_EQ(read_drec(Key(), "", int16_t(version_ + 1), rec_, 0, 0, 1), READ_NEVER_OPENED);
  EXPECT_EQ(ginfo.in_call, 0);
}

// 16-bit words are brought into host order once per record, whichever sensors are read from it
// and however the record was reached (positioning or reading on).
TEST_F(SourceTest, SixteenBitWordsAreInHostOrderOnceEveryRecord) {
  Layout layout;
  layout.tdw_len = 12;
  const auto description = Description(layout, kYear, kDay, 0, kYear, kDay + 1, 0);
  auto file = SpanFile(description, 0, 8);
  const int32_t header = file.files.AddHeader(Header(kYear, kDay));
  for (int r = 0; r < 4; ++r)
    file.files.AddRecord(MarkedRecord(r, uint32_t(Msec(1, 0, 2 * r)), header));
  file.files.EndWithMarker(zolk::fixtures::ZOLK_LOS_OFFSET);
  WriteSource({description}, {file});
  const When begin = {kYear, kDay, 3602, 500000000};
  ASSERT_EQ(Open(begin, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Position(begin, kEnd), ZOLK_SUCCESS);
  int status = ZOLK_SUCCESS;
  for (int r = 1; r < 4 && status == ZOLK_SUCCESS; ++r) {
    for (int set = 0; set < 2 && status == ZOLK_SUCCESS; ++set) {
      for (int16_t q : {1, 0, 1}) {
        status = Read(q, 0);
        ASSERT_EQ(status, ZOLK_SUCCESS);
        EXPECT_EQ(Values(rec_), Marks(r, set, q)) << "record " << r << " set " << set;
      }
      status = Read(0, 1);
      EXPECT_EQ(Values(rec_), Marks(r, set, 0));
    }
  }
  EXPECT_EQ(status, ZOLK_LOS);
}

}  // namespace
}  // namespace zolksrc
