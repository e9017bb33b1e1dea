// Files whose records contradict themselves or the description: a header record shorter than
// its counts, sensor-set counts beyond the record, sensor sets beyond data_len, records cut
// short, data files with too few records, and records longer than the data file, with the
// message of their refusal. Each gives its status, never a crash.
#include "tests/zolk_reader/source_test_support.h"
#include "zolk_reader/description_values.h"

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
  // An empty data file holds no record of any length: the open refuses it.
  WriteFile(Layout{},
            [](zolk::fixtures::ZolkFilePair &files) { files.AddHeader(Header(kYear, kDay)); });
  EXPECT_EQ(OpenAndPosition(), ONCE_NO_DATA_RECORD);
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

// A description whose records are longer than the data file: no record of it can be there. The
// open refuses it with a message naming the length and the file, before anything of that length
// is allocated; a record as long as the whole file is still taken.
TEST_F(MalformedFiles, ARecordLongerThanTheDataFileIsRefused) {
  const int32_t kFileBytes = 3 * 40;  // three records of two sets of 2 x 4 bytes and 24 more
  const struct {
    int32_t data_len;
    int open;
  } cases[] = {{826605568, ONCE_NO_DATA_RECORD},
               {kFileBytes + 1, ONCE_NO_DATA_RECORD},
               {kFileBytes, ZOLK_SUCCESS}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.data_len);
    auto description = Description(Layout{}, kYear, kDay, 0, kYear, kDay + 1, 0);
    auto file = EmptySpanFile(description, {kYear, kDay, Msec(1, 0)}, {kYear, kDay, Msec(2, 0)});
    const int32_t header = file.files.AddHeader(Header(kYear, kDay));
    for (int r = 0; r < 3; ++r)
      file.files.AddRecord(MarkedRecord(r, uint32_t(Msec(1, 0, 2 * r)), header));
    description.data_len = c.data_len;
    WriteSource({description}, {file});

    EXPECT_EQ(Open(kBegin, kEnd), c.open);
    if (c.open == ONCE_NO_DATA_RECORD) {
      EXPECT_EQ(ginfo.cur_ex->data_buf, nullptr);
      char message[ZOLK_PATH_LEN + 200];
      zolk_error_message_str(c.open, message, sizeof message);
      EXPECT_EQ(std::string(message), "IR_READ_ZOX_ONCE: THE DATA RECORD LENGTH OF " +
                                          std::to_string(c.data_len) +
                                          " BYTES IS LARGER THAN THE DATA FILE " +
                                          ArchiveFile(kYear, kDay, Msec(1, 0), 'D').string() +
                                          " OF " + std::to_string(kFileBytes) + " BYTES.");
    }
    TearDown();
    SetUp();
  }
}

// A description whose record length cannot hold the fixed words every data record begins with
// (time, spin period, spin start, a header offset per sensor set, the set count, and the
// nanoseconds where described) is refused at the open with a message that says so, before the
// data file is looked at or anything allocated; a record of the fixed words alone is taken.
TEST_F(MalformedFiles, ARecordLengthShorterThanItsFixedWordsIsRefusedAndSaysSo) {
  const struct {
    int16_t max_nss;
    int8_t nano_defined;
    int32_t data_len;
    int open;
    int32_t fixed_bytes;
  } cases[] = {{2, 0, 23, ONCE_NO_DATA_RECORD, 24}, {2, 1, 27, ONCE_NO_DATA_RECORD, 28},
               {1, 0, 12, ONCE_NO_DATA_RECORD, 20}, {2, 0, 0, ONCE_NO_DATA_RECORD, 24},
               {2, 0, -8, ONCE_NO_DATA_RECORD, 24}, {2, 1, 28, ZOLK_SUCCESS, 28}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.max_nss) + " sets, nanoseconds " +
                 std::to_string(c.nano_defined) + ", data_len " + std::to_string(c.data_len));
    Layout layout;
    layout.max_nss = c.max_nss;
    layout.nano_defined = c.nano_defined;
    auto description = Description(layout, kYear, kDay, 0, kYear, kDay + 1, 0);
    auto file = EmptySpanFile(description, {kYear, kDay, Msec(1, 0)}, {kYear, kDay, Msec(2, 0)});
    const int32_t header = file.files.AddHeader(Header(kYear, kDay));
    file.files.AddRecord(MarkedRecord(0, uint32_t(Msec(1, 0)), header, c.max_nss));
    description.data_len = c.data_len;
    WriteSource({description}, {file});

    ASSERT_EQ(Open(kBegin, kEnd), c.open);
    if (c.open == ONCE_NO_DATA_RECORD) {
      EXPECT_EQ(ginfo.cur_ex->data_buf, nullptr);
      char message[200];
      zolk_error_message_str(c.open, message, sizeof message);
      EXPECT_EQ(std::string(message),
                "IR_READ_ZOX_ONCE: THE DATA RECORD LENGTH OF " + std::to_string(c.data_len) +
                    " BYTES IS SHORTER THAN THE " + std::to_string(c.fixed_bytes) +
                    " BYTES OF THE RECORD'S FIXED WORDS.");
    }
    TearDown();
    SetUp();
  }
}

// A data file shorter than one record that holds no terminating piece is refused at the open,
// whatever it holds instead (an empty one: DataFilesWithTooFewRecords); a piece whose first
// header offset is -1 or -2 is an end marker (file_ends_test.cpp).
TEST_F(MalformedFiles, AShortFileWithoutATerminatingPieceIsRefused) {
  const std::string fixed_words(12, '\0');
  const struct {
    const char *what;
    std::string data;
  } cases[] = {{"shorter than a first header offset", std::string(14, '\xff')},
               {"first header offset 0", fixed_words + std::string(4, '\0')},
               {"first header offset -3", fixed_words + "\xff\xff\xff\xfd" + std::string(8, '\0')}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(Layout{}, [&c](zolk::fixtures::ZolkFilePair &files) {
      files.AddHeader(Header(kYear, kDay));
      files.AddDataBytes(c.data);
    });
    EXPECT_EQ(OpenAndPosition(), ONCE_NO_DATA_RECORD);
    TearDown();
    SetUp();
  }
}

// The refusal's message tells the data file as the open found it: a file that has grown since
// (a copy still being written) does not turn it into another text.
TEST_F(MalformedFiles, ARefusalIsToldAsItWasFound) {
  auto description = Description(Layout{}, kYear, kDay, 0, kYear, kDay + 1, 0);
  description.data_len = 100;
  auto file = EmptySpanFile(description, {kYear, kDay, Msec(1, 0)}, {kYear, kDay, Msec(2, 0)});
  file.files.AddHeader(Header(kYear, kDay));
  file.files.AddDataBytes(std::string(60, '\x01'));
  WriteSource({description}, {file});
  const std::filesystem::path data = ArchiveFile(kYear, kDay, Msec(1, 0), 'D');
  const std::string refusal =
      "IR_READ_ZOX_ONCE: THE DATA RECORD LENGTH OF 100 BYTES IS LARGER "
      "THAN THE DATA FILE " +
      data.string() + " OF 60 BYTES.";

  ASSERT_EQ(Open(kBegin, kEnd), ONCE_NO_DATA_RECORD);
  zolk::fixtures::WriteZolkBytes(data, std::string(300, '\x01'));
  char message[ZOLK_PATH_LEN + 200];
  zolk_error_message_str(ONCE_NO_DATA_RECORD, message, sizeof message);
  EXPECT_EQ(std::string(message), refusal);
}

}  // namespace
}  // namespace zolksrc
