// Files whose records contradict themselves or the description: a header record shorter than
// its counts, sensor-set counts beyond the record, sensor sets beyond data_len, records cut
// short, and data files with too few records. Each gives its status, never a crash.
#include "tests/zolk_reader/source_test_support.h"

namespace zolksrc {
namespace {

constexpr int16_t kYear = 2004, kDay = 10;
const When kBegin = {kYear, kDay, 3600}, kEnd = {kYear, kDay, 7200};

class MalformedFiles : public SourceTest {
 protected:
  // Writes one file of the records built by fill, under a description with that layout.
  template <typename Fill>
  void WriteFile(const Layout &layout, Fill fill) {
    const auto description = Description(layout, kYear, kDay, 0, kYear, kDay + 1, 0);
    auto file = EmptySpanFile(description, {kYear, kDay, Msec(1, 0)}, {kYear, kDay, Msec(2, 0)});
    fill(file.files);
    WriteSource({description}, {file});
  }

  int OpenAndPosition() {
    const int status = Open(kBegin, kEnd);
    return status == ZOLK_SUCCESS ? Position(kBegin, kEnd) : status;
  }

  // Reads sensor 0 with advance until a status ends the loop.
  int ReadToEnd() {
    int status;
    do status = Read(0, 1);
    while (status == ZOLK_SUCCESS || status == ZOLK_SENSOR_NOT_IN_SET);
    return status;
  }
};

TEST_F(MalformedFiles, AHeaderShorterThanItsCountsIsRefused) {
  WriteFile(Layout{}, [](zolk::fixtures::ZolkFilePair &files) {
    auto header = Header(kYear, kDay);
    header.length = 30;  // the counts need 28 + 8 + 6 bytes
    files.AddRecord(MarkedRecord(0, uint32_t(Msec(1, 0)), files.AddHeader(header)));
  });
  EXPECT_EQ(OpenAndPosition(), BAD_HEADER_RECORD);
}

TEST_F(MalformedFiles, SensorSetCountsBeyondTheRecord) {
  for (int32_t count : {3, INT32_MIN}) {
    WriteFile(Layout{}, [count](zolk::fixtures::ZolkFilePair &files) {
      const int32_t header = files.AddHeader(Header(kYear, kDay));
      auto record = MarkedRecord(0, uint32_t(Msec(1, 0)), header);
      record.setCount = count;
      files.AddRecord(record);
    });
    EXPECT_EQ(OpenAndPosition(), POS_DATA_READ_ERROR) << count;
    TearDown();
    SetUp();
  }
  // Met while reading on.
  WriteFile(Layout{}, [](zolk::fixtures::ZolkFilePair &files) {
    const int32_t header = files.AddHeader(Header(kYear, kDay));
    files.AddRecord(MarkedRecord(0, uint32_t(Msec(1, 0)), header));
    auto record = MarkedRecord(1, uint32_t(Msec(1, 0, 2)), header);
    record.setCount = 1000000;
    files.AddRecord(record);
  });
  ASSERT_EQ(OpenAndPosition(), ZOLK_SUCCESS);
  EXPECT_EQ(ReadToEnd(), DATA_READ_ERROR);
}

TEST_F(MalformedFiles, SensorSetsBeyondDataLen) {
  // Room for one set of two sensors by four bytes, but the records claim two sets.
  Layout layout;
  layout.data_len = 24 + 8;
  WriteFile(layout, [](zolk::fixtures::ZolkFilePair &files) {
    const int32_t header = files.AddHeader(Header(kYear, kDay));
    auto record = MarkedRecord(0, uint32_t(Msec(1, 0)), header, 1);
    record.setCount = 2;
    files.AddRecord(record);
  });
  ASSERT_EQ(OpenAndPosition(), ZOLK_SUCCESS);
  ASSERT_EQ(Read(0, 1), ZOLK_SUCCESS);
  EXPECT_EQ(Values(rec_), Marks(0, 0, 0));
  EXPECT_EQ(Read(0, 0), DATA_READ_ERROR);

  // A header whose sweep is longer than the record holds.
  TearDown();
  SetUp();
  layout.data_len = 24 + 4;
  WriteFile(layout, [](zolk::fixtures::ZolkFilePair &files) {
    const int32_t header = files.AddHeader(Header(kYear, kDay));
    zolk::fixtures::ZolkDataRecord record;
    record.timeMs = uint32_t(Msec(1, 0));
    record.headerOffsets = {header};
    files.AddRecord(record);
  });
  EXPECT_EQ(OpenAndPosition(), DATA_READ_ERROR);
}

TEST_F(MalformedFiles, ARecordCutShort) {
  WriteFile(Layout{}, [](zolk::fixtures::ZolkFilePair &files) {
    const int32_t header = files.AddHeader(Header(kYear, kDay));
    files.AddRecord(MarkedRecord(0, uint32_t(Msec(1, 0)), header));
    files.AddRecord(MarkedRecord(1, uint32_t(Msec(1, 0, 2)), header));
    files.AddDataBytes(std::string(30, '\x01'));
  });
  ASSERT_EQ(OpenAndPosition(), ZOLK_SUCCESS);
  EXPECT_EQ(ReadToEnd(), SHORT_RECORD);
}

TEST_F(MalformedFiles, DataFilesWithTooFewRecords) {
  WriteFile(Layout{},
            [](zolk::fixtures::ZolkFilePair &files) { files.AddHeader(Header(kYear, kDay)); });
  EXPECT_EQ(OpenAndPosition(), POS_DATA_READ_ERROR);
  TearDown();
  SetUp();

  // One record: it is searched all the same.
  WriteFile(Layout{}, [](zolk::fixtures::ZolkFilePair &files) {
    files.AddRecord(
        MarkedRecord(0, uint32_t(Msec(1, 0, 30)), files.AddHeader(Header(kYear, kDay))));
  });
  const When inside = {kYear, kDay, 3631};
  ASSERT_EQ(Open(inside, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Position(inside, kEnd), ZOLK_SUCCESS);
  ASSERT_EQ(Read(0, 0), ZOLK_SUCCESS);
  EXPECT_EQ(Values(rec_), Marks(0, 1, 0));
}

TEST_F(MalformedFiles, AHeaderOffsetOutsideTheHeaderFile) {
  WriteFile(Layout{}, [](zolk::fixtures::ZolkFilePair &files) {
    const int32_t header = files.AddHeader(Header(kYear, kDay));
    files.AddRecord(MarkedRecord(0, uint32_t(Msec(1, 0)), header));
    files.AddRecord(MarkedRecord(1, uint32_t(Msec(1, 0, 2)), 5000));
    files.AddRecord(MarkedRecord(2, uint32_t(Msec(1, 0, 4)), -7));
  });
  ASSERT_EQ(OpenAndPosition(), ZOLK_SUCCESS);
  EXPECT_EQ(ReadToEnd(), SET_HEADER_READ_ERROR);
}

}  // namespace
}  // namespace zolksrc
