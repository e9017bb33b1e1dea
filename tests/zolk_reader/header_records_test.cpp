// Reading header and data records: the LOS and NEXT_FILE markers, records cut short in
// playback and in real time, and records whose counts do not fit their length, the record or
// the description.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "tests/zolk_reader/hand_source.h"
#include "tools/fixtures/scratch_dir.h"

namespace {

using zolk::fixtures::ZolkDataRecord;
using zolk::fixtures::ZolkFilePair;
using zolk::fixtures::ZolkHeaderRecord;

// Each test writes raw bytes to the scratch files H and D and opens them as source key 1. Its
// description has two sensors, three steps and 40-byte data records.
class HeaderRecords : public ::testing::Test {
 protected:
  // Loops that open several sources call free_experiment_info and init_zolk between cases, because
  // each Open locates the same source again.
  void SetUp() override {
    init_zolk();
    description_.n_sensors = 2;
    description_.swp_len = 3;
    description_.data_len = 40;
  }
  void TearDown() override { free_experiment_info(); }

  EX_INFO *OpenBytes(const std::string &header_bytes, const std::string &data_bytes) {
    zolk::fixtures::WriteZolkBytes(dir_ / "H", header_bytes);
    zolk::fixtures::WriteZolkBytes(dir_ / "D", data_bytes);
    return handsrc::Open(description_, (dir_ / "H").string(), (dir_ / "D").string());
  }
  // Reads the descriptor's current offset, so a test can see whether a refused read rewound to the
  // record's start.
  off_t HeaderPosition() const { return lseek(ginfo.cur_ex->hdr_fd, 0, SEEK_CUR); }
  off_t DataPosition() const { return lseek(ginfo.cur_ex->data_fd, 0, SEEK_CUR); }

  // Three steps match swp_len 3, and two sensors match n_sensors 2, so this header passes every
  // count check.
  static ZolkHeaderRecord Header(int16_t year = 2004) {
    ZolkHeaderRecord header;
    header.year = year;
    header.sensors = {0, 1};
    header.qualities = {7, 9};
    header.statusBytes = {3};
    header.steps = {0, 1, 2};
    return header;
  }

  handsrc::Description description_;
  zolk::fixtures::ScratchDir dir_;
};

// In playback each two-byte marker answers its condition without being consumed. The header
// position stays at the marker's start, header.size(), so a second read meets it again. Two zero
// bytes are a length that fits no header.
TEST_F(HeaderRecords, MarkersAnswerTheirConditionAndStayInPlace) {
  const std::string header = zolk::fixtures::ZolkHeaderBytes(Header());
  const struct {
    std::string marker;
    int status;
  } cases[] = {{"\xFF\xFF", ZOLK_LOS},
               {"\xFF\xFE", ZOLK_NEXT_FILE},
               {std::string(2, '\0'), BAD_HEADER_RECORD}};
  for (const auto &c : cases) {
    EX_INFO *ex = OpenBytes(header + c.marker, "");
    ASSERT_EQ(ir_read_header(), ZOLK_SUCCESS);
    EXPECT_EQ(ir_read_header(), c.status);
    EXPECT_EQ(HeaderPosition(), off_t(header.size()));
    EXPECT_EQ(ex->new_hdr_rec, 1);
    EXPECT_EQ(ir_read_header(), c.status);  // still on the marker
    free_experiment_info();
    init_zolk();
  }
}

// A negative btime_sec means real time. There a zero length answers 0, meaning nothing is written
// yet, and the file position stays at 0.
TEST_F(HeaderRecords, AZeroLengthInRealTimeIsNotWrittenYet) {
  description_.btime_sec = -1;
  OpenBytes(std::string(2, '\0'), "");
  EXPECT_EQ(ir_read_header(), 0);
  EXPECT_EQ(HeaderPosition(), 0);
}

// Only 11 bytes are readable at first. Playback calls that short, and real time answers 0. Either
// way the position returns to 0 and hdr_len stays -1, so the same call reads the whole header once
// the rest is appended.
TEST_F(HeaderRecords, HalfWrittenHeaderIsReadWholeLater) {
  const std::string header = zolk::fixtures::ZolkHeaderBytes(Header());
  for (int16_t btime_sec : {0, -1}) {
    SCOPED_TRACE(btime_sec);
    description_.btime_sec = btime_sec;
    EX_INFO *ex = OpenBytes(header.substr(0, 11), "");
    EXPECT_EQ(ir_read_header(), btime_sec < 0 ? 0 : SHORT_RECORD);
    EXPECT_EQ(HeaderPosition(), 0);
    EXPECT_EQ(ex->ptrs->hdr_len, -1);

    // The rest arrives in the same file.
    const int fd = open((dir_ / "H").c_str(), O_WRONLY | O_APPEND);
    ASSERT_EQ(write(fd, header.data() + 11, header.size() - 11), ssize_t(header.size() - 11));
    close(fd);
    ASSERT_EQ(ir_read_header(), ZOLK_SUCCESS);
    EXPECT_EQ(ex->ptrs->hdr_len, int32_t(header.size()));
    EXPECT_EQ(*ex->ptrs->year, 2004);
    EXPECT_EQ(ex->ptrs->sensor_list[1], 1);
    EXPECT_EQ(ex->ptrs->qualities[1], 9);
    EXPECT_EQ(ex->ptrs->status_bytes[0], 3);
    free_experiment_info();
    init_zolk();
  }
}

// A single trailing byte is too little for a length and is short in playback. The position stays
// before it on each retry.
TEST_F(HeaderRecords, AOneByteRemainderIsShortInPlayback) {
  const std::string header = zolk::fixtures::ZolkHeaderBytes(Header());
  OpenBytes(header + "\x01", "");
  ASSERT_EQ(ir_read_header(), ZOLK_SUCCESS);
  EXPECT_EQ(ir_read_header(), SHORT_RECORD);
  EXPECT_EQ(HeaderPosition(), off_t(header.size()));
  EXPECT_EQ(ir_read_header(), SHORT_RECORD);
}

// Each bad header follows a valid one. Its declared length is one byte under its real size, or 20
// bytes, or it has four steps against swp_len 3, or it claims 60000 steps. After the refusal, year
// 2004 and the three steps of the first header must still be current.
TEST_F(HeaderRecords, CountsThatDoNotFitAreRefusedAndKeepTheCurrentHeader) {
  ZolkHeaderRecord short_length = Header(2005);
  short_length.length = uint16_t(zolk::fixtures::ZolkHeaderBytes(Header()).size() - 1);
  ZolkHeaderRecord tiny = Header(2005);
  tiny.length = 20;  // not even the fixed fields
  ZolkHeaderRecord too_many_steps = Header(2005);
  too_many_steps.steps = {0, 1, 2, 3};  // more than swp_len
  ZolkHeaderRecord huge_counts = Header(2005);
  huge_counts.stepCount = 60000;  // M far beyond the record's length
  for (const ZolkHeaderRecord &bad : {short_length, tiny, too_many_steps, huge_counts}) {
    // A header with a smaller length than its counts need is followed by the rest of its bytes.
    EX_INFO *ex = OpenBytes(
        zolk::fixtures::ZolkHeaderBytes(Header()) + zolk::fixtures::ZolkHeaderBytes(bad), "");
    ASSERT_EQ(ir_read_header(), ZOLK_SUCCESS);
    EXPECT_EQ(ir_read_header(), BAD_HEADER_RECORD);
    EXPECT_EQ(*ex->ptrs->year, 2004);  // the valid header stays current
    EXPECT_EQ(ex->ptrs->hdr_n_steps, 3);
    EXPECT_EQ(ex->ptrs->sensor_list[0], 0);
    free_experiment_info();
    init_zolk();
  }
}

// With smp_id 2, hdr_n_steps takes the header's count of 16, but only one step value is stored and
// read.
TEST_F(HeaderRecords, SingleStepRecordsHoldOneStepWhateverMSays) {
  description_.smp_id = 2;
  description_.max_packing = 16;
  ZolkHeaderRecord header = Header();
  header.steps = {5};
  header.stepCount = 16;
  EX_INFO *ex = OpenBytes(zolk::fixtures::ZolkHeaderBytes(header), "");
  ASSERT_EQ(ir_read_header(), ZOLK_SUCCESS);
  EXPECT_EQ(ex->ptrs->hdr_n_steps, 16);
  EXPECT_EQ(ex->ptrs->hdr_n_step_vals, 1);
  EXPECT_EQ(ex->ptrs->hdr_fmt_one->steps[0], 5);
  EXPECT_EQ(ex->ptrs->sensor_list[1], 1);
}

// With rank lengths {2, 3}, an index of 3 in the second place is out of range, and seven elements
// exceed the 2 × 3 = 6 distinct index pairs. The codes from -356 to -359 name each refusal.
TEST_F(HeaderRecords, TensorHeadersAreCheckedAgainstTheirRanks) {
  description_.header_format = 2;
  description_.rank = 2;
  description_.rank_lengths = {2, 3};
  ZolkHeaderRecord good = Header();
  good.tensor = true;
  good.rank = 2;
  good.elements = {{0, 0}, {1, 2}};
  ZolkHeaderRecord wrong_rank = good;
  wrong_rank.rank = 3;
  wrong_rank.elements = {{0, 0, 0}};
  ZolkHeaderRecord index_too_big = good;
  index_too_big.elements = {{0, 3}};
  ZolkHeaderRecord too_many = good;
  too_many.elements.assign(7, {0, 0});
  ZolkHeaderRecord none = good;
  none.elements.clear();
  const struct {
    ZolkHeaderRecord header;
    int status;
  } cases[] = {{good, ZOLK_SUCCESS},
               {wrong_rank, -357},
               {index_too_big, -358},
               {too_many, -356},
               {none, -359}};
  for (const auto &c : cases) {
    EX_INFO *ex = OpenBytes(zolk::fixtures::ZolkHeaderBytes(c.header), "");
    EXPECT_EQ(ir_read_header(), c.status);
    if (c.status == ZOLK_SUCCESS) {
      EXPECT_EQ(*ex->ptrs->hdr_fmt_two->n_elements, 2u);
      // Indices are stored flat, rank values per element: {0, 0, 1, 2}, so entry 3 is the second
      // element's 2.
      EXPECT_EQ(ex->ptrs->hdr_fmt_two->indices[3], 2);
      EXPECT_EQ(ex->ptrs->sensor_list[1], 1);
      EXPECT_EQ(ex->ptrs->status_bytes[0], 3);
    }
    free_experiment_info();
    init_zolk();
  }
}

// Each copy of the one-record file ends with a different marker. Reading on with argument 1
// answers the marker's condition, sets new_data_rec to 2 and leaves the position at 40, one record
// in, with the marker not consumed.
TEST_F(HeaderRecords, DataRecordsMarkersAndEnds) {
  ZolkFilePair files(handsrc::LayoutOf(description_));
  ZolkDataRecord record;
  record.headerOffsets = {files.AddHeader(Header())};
  record.timeMs = 1234;
  files.AddRecord(record);
  for (int32_t marker : {zolk::fixtures::ZOLK_LOS_OFFSET, zolk::fixtures::ZOLK_NEXT_FILE_OFFSET}) {
    ZolkFilePair ended = files;
    ended.EndWithMarker(marker);
    EX_INFO *ex = OpenBytes(ended.headerBytes(), ended.dataBytes());
    ASSERT_EQ(ir_new_data_record(0), ZOLK_SUCCESS);
    EXPECT_EQ(*ex->ptrs->rec_time, 1234u);
    EXPECT_EQ(ir_new_data_record(1), marker == -1 ? ZOLK_LOS : ZOLK_NEXT_FILE);
    EXPECT_EQ(ex->new_data_rec, 2);
    EXPECT_EQ(DataPosition(), description_.data_len);
    free_experiment_info();
    init_zolk();
  }

  // Playback: the end of the file is an error, a piece without a marker is short.
  EX_INFO *ex = OpenBytes(files.headerBytes(), files.dataBytes() + std::string(20, '\0'));
  ASSERT_EQ(ir_new_data_record(0), ZOLK_SUCCESS);
  EXPECT_EQ(ir_new_data_record(0), SHORT_RECORD);
  free_experiment_info();
  init_zolk();
  ex = OpenBytes(files.headerBytes(), files.dataBytes());
  ASSERT_EQ(ir_new_data_record(0), ZOLK_SUCCESS);
  EXPECT_EQ(ir_new_data_record(0), DATA_READ_ERROR);
  EXPECT_EQ(ex->new_data_rec, 1);
  free_experiment_info();
  init_zolk();

  // Real time: no further record yet.
  description_.btime_sec = -2;
  ex = OpenBytes(files.headerBytes(), files.dataBytes() + std::string(20, '\0'));
  ASSERT_EQ(ir_new_data_record(0), ZOLK_SUCCESS);
  EXPECT_EQ(ir_new_data_record(0), ZOLK_NO_DATA_YET);
  EXPECT_EQ(ir_new_data_record(1), ZOLK_NO_MORE_DATA_YET);
  EXPECT_EQ(ex->new_data_rec, 2);
  EXPECT_EQ(DataPosition(), description_.data_len);
}

// With max_nss 2, a count of 0 means one set, and 2 or -2 mean two. A count of 3 or INT32_MIN
// exceeds the limit, is refused, and leaves set_count at 1.
TEST_F(HeaderRecords, SensorSetCountsBeyondTheRecordAreRefused) {
  description_.max_nss = 2;
  const struct {
    int32_t count;
    int status;
    int32_t sets;
  } cases[] = {{0, ZOLK_SUCCESS, 1},
               {2, ZOLK_SUCCESS, 2},
               {-2, ZOLK_SUCCESS, 2},
               {3, DATA_READ_ERROR, 1},
               {INT32_MIN, DATA_READ_ERROR, 1}};
  for (const auto &c : cases) {
    ZolkFilePair files(handsrc::LayoutOf(description_));
    ZolkDataRecord record;
    record.headerOffsets = {files.AddHeader(Header())};
    record.setCount = c.count;
    files.AddRecord(record);
    EX_INFO *ex = OpenBytes(files.headerBytes(), files.dataBytes());
    EXPECT_EQ(ir_new_data_record(0), c.status) << c.count;
    EXPECT_EQ(ex->ptrs->set_count, c.sets) << c.count;
    free_experiment_info();
    init_zolk();
  }
}

}  // namespace
