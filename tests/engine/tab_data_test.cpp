// The engine's row records on real reader records: growing a row array, unit conversion
// set-ups, counting table rows with a mode companion, the numbers of a pass's table rows,
// sizing the rows' reader records, cutting back an all-sensors list, and freeing everything
// (also rows whose count the reader's fine search overwrote, and no records at all) without a
// leak.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/engine_error.h"
#include "engine/job.h"
#include "engine/tab_data.h"
#include "engine/table_writer.h"
#include "engine/time_block.h"
#include "zolk_reader/zolk.h"

namespace {

const uint32_t kKey = 4242;
const int16_t kMainVersion = 3;
const int16_t kModeVersion = 4;

// The reader's record of the triple (kKey, "", version), made when missing.
EX_INFO *Record(int16_t version, uint32_t key = kKey) {
  EXPECT_EQ(ir_locate_ex(key, "", version, 1), 1);
  return ginfo.cur_ex;
}

// Appends a row reading from a fresh reader record, with a value buffer and both conversions.
tab_data *FullRow(EX_INFO *ex) {
  tab_data *row = tab_data_append(ex);
  EXPECT_NE(row, nullptr);
  EXPECT_EQ(create_zox_data_structure(&row->zox), 1);
  row->last_values = row->values = static_cast<float *>(std::malloc(32 * sizeof(float)));
  const char tables[2] = {1, 2};
  const int32_t operators[2] = {0, 1000};
  EXPECT_EQ(Z2P_set_units_structure(&row->data_conv, 2, tables, operators), 1);
  EXPECT_EQ(Z2P_set_units_structure(&row->qual_conv, 1, tables, operators), 1);
  return row;
}

class Rows : public ::testing::Test {
 protected:
  void SetUp() override {
    init_zolk();
    job_.getZolkData()->key = kKey;
    job_.setVersion(kMainVersion);
  }
  void TearDown() override { job_.free_process_memory(); }

  // The main source with rows rows and, unless companionRows is negative, a mode companion
  // with that many MODE DATA rows.
  EX_INFO *Source(int rows, int companionRows) {
    EX_INFO *main = Record(kMainVersion);
    main->mode_version = companionRows < 0 ? kMainVersion : kModeVersion;
    for (int i = 0; i < rows; ++i) FullRow(main);
    if (companionRows >= 0) {
      EX_INFO *companion = Record(kModeVersion);
      companion->mode_version = kModeVersion;
      for (int i = 0; i < companionRows; ++i) FullRow(companion);
    }
    return main;
  }

  ZOLKtoPDSdata job_;
};

TEST_F(Rows, ArrayGrowsOneRowAtATimeWithFreshRows) {
  EX_INFO *ex = Record(kMainVersion);
  for (int i = 1; i <= 3; ++i) {
    tab_data *row = tab_data_append(ex);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row, &ex->tab_data_list[i - 1]);
    EXPECT_EQ(ex->tab_data_list, ex->tab_data_alloc);
    EXPECT_EQ(ex->tab_data_count, i);
    EXPECT_EQ(ex->tab_data_alloc[0].allocated_rows, i);
    EXPECT_EQ(row->quality, ZOLK_FILL_VALUE);
    EXPECT_EQ(row->values, nullptr);
    EXPECT_EQ(row->data_conv.count, 0);
    EXPECT_STREQ(row->name, "");
  }
  // A count the fine search overwrote: the next row still goes behind the three.
  ex->tab_data_count = 0;
  ASSERT_NE(tab_data_append(ex), nullptr);
  EXPECT_EQ(ex->tab_data_count, 4);
}

TEST_F(Rows, UnitConversionKeepsOperatorsThenTablesInOneBlock) {
  conv_unit_info conv{};
  const char tables[3] = {5, 6, 7};
  const int32_t operators[3] = {10, 1001, 2001};
  ASSERT_EQ(Z2P_set_units_structure(&conv, 3, tables, operators), 1);
  EXPECT_EQ(conv.count, 3);
  EXPECT_EQ(conv.block, static_cast<void *>(conv.operators));
  EXPECT_EQ(static_cast<void *>(conv.tables), static_cast<void *>(conv.operators + 3));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(conv.operators[i], operators[i]);
    EXPECT_EQ(conv.tables[i], tables[i]);
  }
  // No table: set up again, the old block is freed and everything is clear.
  ASSERT_EQ(Z2P_set_units_structure(&conv, 0, nullptr, nullptr), 1);
  EXPECT_EQ(conv.block, nullptr);
  EXPECT_EQ(conv.operators, nullptr);
  EXPECT_EQ(conv.tables, nullptr);
  EXPECT_EQ(conv.count, 0);
}

TEST_F(Rows, RowKindsHaveTheirTableLabels) {
  const char *labels[] = {nullptr, "SENSOR",      "SCAN",     "CALIBRATION", "MODE DATA",
                          nullptr, "PITCH ANGLE", "START AZ", "STOP AZ",     nullptr};
  for (int kind = 0; kind <= 9; ++kind) {
    const char *label = Z2P_row_kind_label(kind);
    if (labels[kind])
      EXPECT_STREQ(label, labels[kind]) << kind;
    else
      EXPECT_EQ(label, nullptr) << kind;
  }
}

TEST_F(Rows, TableRowsArePassesTimesMainRowsPlusModeRowsWritten) {
  EX_INFO *main = Source(3, 2);
  EX_INFO *companion = Record(kModeVersion);
  companion->tab_data_list[0].mode_rows = 4;
  EXPECT_EQ(Z2P_ZOLK_count_data_rows(&job_, 10), 38);
  EXPECT_EQ(ginfo.cur_ex, main);

  main->mode_version = kMainVersion;  // no companion
  EXPECT_EQ(Z2P_ZOLK_count_data_rows(&job_, 10), 30);
  main->mode_version = kModeVersion;
  companion->tab_data_count = 0;  // a companion without rows adds none
  EXPECT_EQ(Z2P_ZOLK_count_data_rows(&job_, 10), 30);

  job_.setVersion(9);  // no such source
  EXPECT_EQ(Z2P_ZOLK_count_data_rows(&job_, 10), 0);
}

// A pass's table rows with the quality column: a value beyond +-3e38 is an empty field, while a
// SENSOR row's quality and a MODE DATA row's value are always numbers: written as they are up
// to +-3e38, and as the fill value when missing.
TEST_F(Rows, QualityAndModeValuesAreNumbersWithMissingOnesAsTheFillValue) {
  EX_INFO *main = Source(2, 1);
  const float qualities[2] = {-2.5e38f, -3.3e38f};
  for (int i = 0; i < 2; ++i) {
    tab_data &row = main->tab_data_list[i];
    row.data_type = ROW_SENSOR;
    row.quality_column = 1;
    row.samples = 2;
    row.value_capacity = 32;
    row.values[0] = 1.5f;
    row.values[1] = -3.3e38f;
    row.quality = qualities[i];
    std::snprintf(row.name, sizeof row.name, "S%d", i);
  }
  main->tab_data_list[0].set_advanced = 1;
  tab_data &mode = Record(kModeVersion)->tab_data_list[0];
  mode.data_type = ROW_MODE_DATA;
  mode.value_capacity = 32;
  mode.values[0] = -3.3e38f;
  std::snprintf(mode.name, sizeof mode.name, "HV");

  FILE *table = std::tmpfile();
  ASSERT_NE(table, nullptr);
  job_.getFileAttData()->setCSVSFileid(table);
  Time_Block span;
  span.setByear(2004);
  span.setBday(5);
  span.setBsec(0);
  span.setBnano(0);
  span.setEyear(2004);
  span.setEday(5);
  span.setEsec(1);
  span.setEnano(0);
  Z2P_ZOLK_data_to_PDS_format_file(&job_, &span, &span);
  job_.getFileAttData()->setCSVSFileid(nullptr);
  std::rewind(table);
  std::string text;
  for (int c; (c = std::fgetc(table)) != EOF;) text += static_cast<char>(c);
  std::fclose(table);

  const std::string times = "2004-005T00:00:00.000,2004-005T00:00:01.000,";
  EXPECT_EQ(text, times + "\"SENSOR\",1,\"S0\",\"\", 1.500000e+00,,-2.500000e+38\r\n" + times +
                      "\"SENSOR\",1,\"S1\",\"\", 1.500000e+00,,-3.400000e+38\r\n" + times +
                      "\"MODE DATA\",4,\"HV\",\"\",-3.400000e+38,,\r\n");
  EXPECT_EQ(mode.mode_rows, 1);
}

TEST_F(Rows, CheckMemorySizesEveryRowAndLeavesTheMainSourceCurrent) {
  EX_INFO *main = Source(2, 1);
  Z2P_check_memory(&job_);
  EXPECT_EQ(ginfo.cur_ex, main);
}

TEST_F(Rows, CheckMemoryWithoutTheMainSourceEndsTheConversion) {
  Source(1, -1);
  job_.setVersion(9);
  job_.setInteractive(true);
  try {
    Z2P_check_memory(&job_);
    FAIL() << "not thrown";
  } catch (ZOLKtoPDSerror *thrown) {
    std::unique_ptr<ZOLKtoPDSerror> error(thrown);
    EXPECT_EQ(error->getErrorCode(), CHECK_MEMORY_NEVER_OPENED);
  }
  EXPECT_EQ(ginfo.n_ex, 0);  // freed on the way out
}

TEST_F(Rows, FreeProcessMemoryFreesEveryRowOfEveryRecord) {
  EX_INFO *main = Source(3, 2);
  main->tab_data_count = 1;                   // the fine search left a set index: fewer rows
  Record(kModeVersion)->tab_data_count = 99;  // or more rows than the array holds
  Record(7, 99)->tab_data_count = 5;          // a pitch-angle source: a count and no rows
  job_.free_process_memory();
  EXPECT_EQ(ginfo.n_ex, 0);
  EXPECT_EQ(ginfo.zox_count, 0);
  // LeakSanitizer checks at exit that every buffer and block was freed.
}

TEST_F(Rows, FreeProcessMemoryWithoutRecordsOnlyReleasesTheReader) {
  job_.free_process_memory();
  EXPECT_EQ(ginfo.n_ex, 0);
  EXPECT_EQ(ginfo.ex_list, nullptr);
  job_.free_process_memory();
  EXPECT_EQ(ginfo.n_ex, 0);
}

TEST_F(Rows, ResetDataListCutsBackOnlyAnAllSensorsList) {
  const struct Case {
    bool allSensors;
    size_t items, left;
  } cases[] = {{false, 4, 4}, {true, 4, 1}, {true, 1, 1}, {true, 0, 0}};
  for (const Case &c : cases) {
    DataItemList &list = job_.getDataList();
    list.clear();
    for (size_t i = 0; i < c.items; ++i)
      list.push_back(std::make_unique<Dsrc_Data>(static_cast<int16_t>(i + 1), kKey));
    const Dsrc_Data *first = list.empty() ? nullptr : list[0].get();
    job_.setAllSensors(c.allSensors);
    EXPECT_EQ(job_.ResetDataList(), 1);
    ASSERT_EQ(list.size(), c.left) << c.allSensors << " " << c.items;
    if (first) {
      EXPECT_EQ(list[0].get(), first);
    }
  }
}

}  // namespace
