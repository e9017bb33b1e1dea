// A test fixture over the installation's source ABC (see source_test_support.h).
#include "tests/zolk_reader/source_test_support.h"

namespace zolksrc {

void SourceTest::SetUp() {
  // Each test starts from a fresh reader initialisation and gets its own rec_. The version number
  // fetched here is passed to every call below.
  init_zolk();
  get_version_number(&version_);
  ASSERT_EQ(create_zox_data_structure(&rec_), ZOLK_SUCCESS);
}

void SourceTest::TearDown() { free_experiment_info(); }

int SourceTest::Open(const When &b, const When &e, char mode) {
  // Every call passes the empty string and version_ along with Key(). The nsec fields default to 0
  // in When.
  return file_open(Key(), "", version_, b.year, b.day, b.sec, b.nsec, e.year, e.day, e.sec, e.nsec,
                   mode);
}

int SourceTest::Position(const When &b, const When &e) {
  return file_pos(Key(), "", version_, rec_, b.year, b.day, b.sec, b.nsec, e.year, e.day, e.sec,
                  e.nsec);
}

int SourceTest::Read(int16_t sensor, char advance, char full) {
  return read_drec(Key(), "", version_, rec_, sensor, advance, full);
}

int SourceTest::Reset(const When &b, const When &e) {
  return reset_experiment_info(Key(), "", version_, b.year, b.day, b.sec, b.nsec, e.year, e.day,
                               e.sec, e.nsec);
}

zolk::fixtures::ZolkHeaderRecord Header(int16_t year, int16_t day, int n, int m) {
  zolk::fixtures::ZolkHeaderRecord header;
  header.year = year;
  header.day = day;
  header.timeUnits = -3;
  header.accumTime = 1000;
  for (int q = 0; q < n; ++q) {
    header.sensors.push_back(int16_t(q));
    header.qualities.push_back(uint8_t(10 + q));
  }
  for (int s = 0; s < m; ++s) header.steps.push_back(int16_t(s));
  return header;
}

uint32_t Mark(int record, int set, int q, int s) {
  // Packs the position as record × 32 + set × 16 + q × 4 + s, kept to the low 8 bits. Example:
  // Mark(1, 1, 1, 2) = 32 + 16 + 4 + 2 = 54. Values repeat after 8 records.
  return uint32_t((record * 32 + set * 16 + q * 4 + s) & 0xFF);
}

zolk::fixtures::ZolkDataRecord MarkedRecord(int record, uint32_t time_ms, int32_t header_offset,
                                            int sets, int n, int m) {
  zolk::fixtures::ZolkDataRecord data;
  data.timeMs = time_ms;
  data.setCount = sets;
  // Every set refers to the same header_offset. Tests that need another header change
  // headerOffsets after the call.
  for (int set = 0; set < sets; ++set) {
    data.headerOffsets.push_back(header_offset);
    zolk::fixtures::ZolkSensorSet values;
    for (int q = 0; q < n; ++q)
      for (int s = 0; s < m; ++s) values.values.push_back(Mark(record, set, q, s));
    data.sets.push_back(values);
  }
  return data;
}

std::vector<uint32_t> Marks(int record, int set, int q, int m) {
  std::vector<uint32_t> marks;
  for (int s = 0; s < m; ++s) marks.push_back(Mark(record, set, q, s));
  return marks;
}

std::vector<uint32_t> Values(const ZOX_DATA *rec) {
  // Copies exactly num_sample values from the record's data.
  return std::vector<uint32_t>(rec->data, rec->data + rec->num_sample);
}

}  // namespace zolksrc
