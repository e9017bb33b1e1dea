// Reading a source's text MUBE description into its record: the values read once and on a
// change of description, the expand-flag correction, the table order, the constants, the mode
// tables, the tensor-format checks and the codes of failed reads.
#include <gtest/gtest.h>

#include "tests/zolk_reader/description_fixture.h"
#include "zolk_reader/description_values.h"
#include "zolk_reader/table_records.h"

namespace {

using namespace desc_test;

// Adds nothing to DescribedSource; it only names the suite.
class DescriptionValues : public DescribedSource {};

TEST_F(DescriptionValues, ReadsTheDescriptionIntoTheRecord) {
  Describe(PlainDescription());
  ASSERT_EQ(ReadOnce(), ZOLK_SUCCESS);
  const EX_INFO *e = ex();
  EXPECT_EQ(e->max_nss, 2);
  EXPECT_EQ(e->header_format, HEADER_PLAIN);  // absent: plain format
  EXPECT_EQ(e->smp_id, 1);
  EXPECT_EQ(e->max_packing, 1);  // absent: 1
  EXPECT_EQ(e->n_status, 2);
  EXPECT_EQ(e->n_sensors, 3);
  EXPECT_EQ(e->swp_len, 4);
  EXPECT_EQ(e->ptrs->data_len, 64);
  ASSERT_NE(e->data_buf, nullptr);
  EXPECT_EQ(e->data_rec, e->data_buf);
  // sen_mode 4: s1 = 1 - 4/4, s2 = 1 - 0/2, s3 = 1 - 0.
  EXPECT_EQ(e->sen_mode_bits[0], 0);
  EXPECT_EQ(e->sen_mode_bits[1], 1);
  EXPECT_EQ(e->sen_mode_bits[2], 1);

  ASSERT_EQ(e->n_cal_sets, 1);
  EXPECT_EQ(e->cal_target[0], 1);
  EXPECT_EQ(e->cal_word_len[0], 10);
  EXPECT_EQ(e->cal_scope[0], 0);  // absent elements read 0
  EXPECT_EQ(e->cal_use[0], 2);
  // cal_count is expected directly after cal_use, one element on.
  EXPECT_EQ(e->cal_count, e->cal_use + 1);

  EXPECT_EQ(e->sen_d_type[1], 1);
  EXPECT_EQ(e->sen_tdw_len[1], 12);
  // max_tdw_len is the largest word length over the sensors: 12 from sensor 1 against 8 for the
  // others. The calibration set's 10 is smaller, so it does not count here.
  EXPECT_EQ(e->max_tdw_len, 12);
  EXPECT_EQ(e->sen_status[1], 1);
  EXPECT_EQ(e->spin_time_off[2], 0);

  EXPECT_EQ(e->e_year, 2004);
  EXPECT_EQ(e->e_day, 11);
  EXPECT_EQ(e->fill_flag, 1);
  EXPECT_EQ(e->fill, 4095);
  EXPECT_EQ(e->pitch_wanted, 0);
  EXPECT_EQ(e->phi_method, 0);  // absent: 0
  EXPECT_EQ(e->data_lat_units, 250);
  ASSERT_NE(e->consts, nullptr);
  EXPECT_EQ(e->consts[0], 0.0f);  // block 0 presets to 0, the others to -1
  EXPECT_EQ(e->consts[3], -1.0f);
}

// With the calibration words raised to 14, they pass sensor 1's 12, so the maximum now comes from
// the calibration set.
TEST_F(DescriptionValues, WordLengthOfCalibrationSetsCountsForTheLargest) {
  MubeDescription d = PlainDescription();
  d.cal_sets[0].word_len = 14;
  Describe(d);
  ASSERT_EQ(ReadOnce(), ZOLK_SUCCESS);
  EXPECT_EQ(ex()->max_tdw_len, 14);
}

// Only DAY and DAY + 1 are in the catalogue. The read for DAY + 20 fails before any field is read,
// and max_tdw_len keeps its unread marker.
TEST_F(DescriptionValues, DescriptionOutsideTheCatalogueIsNotOnLine) {
  Describe(PlainDescription());
  EXPECT_EQ(ReadOnceOn(DAY + 20), ZOLK_NOT_ON_LINE);
  EXPECT_EQ(ex()->max_tdw_len, DESCRIPTION_UNREAD);  // still unread
}

// Both days' descriptions are written before the first read. ReadOnce on DAY must still use the
// first one (fill 4095), and only ReadUpdateOn(DAY + 1) moves to the second.
TEST_F(DescriptionValues, UpdateReadsTheDescriptionOfTheNewBegin) {
  Describe(PlainDescription());
  MubeDescription next = PlainDescription();
  next.s_day = DAY + 1;
  next.e_day = DAY + 2;
  next.fill = 77;
  next.sensors[2].status = 5;
  // Constant id 3 has zero exponents and values 4, 5, 6, so they land unscaled in block 1 at
  // consts[3] to consts[5].
  next.constants = {{3, {0, 0, 0}, {4, 5, 6}, ""}};
  Describe(next);
  ASSERT_EQ(ReadOnce(), ZOLK_SUCCESS);
  EXPECT_EQ(ex()->fill, 4095);

  ASSERT_EQ(ReadUpdateOn(DAY + 1), ZOLK_SUCCESS);
  EXPECT_EQ(ex()->e_day, DAY + 2);
  EXPECT_EQ(ex()->fill, 77);
  EXPECT_EQ(ex()->sen_status[2], 5);
  EXPECT_EQ(ex()->consts[3 + 2], 6.0f);  // id 3: block 1
}

// Both tables carry the expand flag. The one over raw values (var 0) keeps it. The one over
// potential values (var 3) has it cleared, and the notice numbers it 1, its zero-based index.
TEST_F(DescriptionValues, ExpandFlagOnProcessedValuesIsClearedWithANotice) {
  MubeDescription d = PlainDescription();
  MubeTableDesc raw = RawTable({2, 2, 2}, {0, 0, 0}, {1, 2});
  raw.expand = 1;
  MubeTableDesc potential = raw;
  potential.var = 3;
  d.tables = {raw, potential};
  Describe(d);

  // The notice goes to standard output, so only the read itself is captured.
  testing::internal::CaptureStdout();
  ASSERT_EQ(ReadOnce(), ZOLK_SUCCESS);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nTBL_EXPAND flag for table 1 has been changed to 0."
            "\nMUBE file should be corrected.\n");
  EXPECT_EQ(ex()->tbl_expands[0], 1);
  EXPECT_EQ(ex()->tbl_expands[1], 0);
}

// A text table is type 1 and a mode table is one over var 4 or 5. Any ordinary table that follows
// either kind fails with ONCE_TABLE_ORDER, while ordinary tables first, or none at all, pass.
TEST_F(DescriptionValues, TextAndModeTablesMustFollowTheOrdinaryOnes) {
  const struct {
    const char *what;
    std::vector<std::pair<int8_t, int8_t>> tables;  // type, variable
    int status;
  } cases[] = {
      {"ordinary, text, ordinary", {{0, 0}, {1, 0}, {0, 0}}, ONCE_TABLE_ORDER},
      {"ordinary, ordinary, text", {{0, 0}, {0, 0}, {1, 0}}, ZOLK_SUCCESS},
      {"mode before ordinary", {{0, 4}, {0, 0}}, ONCE_TABLE_ORDER},
      {"ordinary, mode, text", {{2, 2}, {0, 5}, {1, 0}}, ZOLK_SUCCESS},
      {"only text and mode tables", {{1, 0}, {0, 4}}, ZOLK_SUCCESS},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    MubeDescription d = PlainDescription();
    for (const auto &[type, var] : c.tables) {
      // Negative formats give a table with no values, so only the type and the variable change
      // between cases.
      MubeTableDesc table = RawTable({-1, -1, -1}, {0, 0, 0}, {1});
      table.type = type;
      table.var = var;
      d.tables.push_back(table);
    }
    Describe(d);
    EXPECT_EQ(ReadOnce(), c.status);
    // The record is freed and set up again, so the next Describe is read as a new description
    // rather than taken as already read.
    free_experiment_info();
    init_zolk();
  }
}

TEST_F(DescriptionValues, ConstantsAreScaledIntoTheirBlocks) {
  MubeDescription d = PlainDescription();
  // Each value is scaled by ten to its exponent: 12 with -1 gives 1.2, 3 with 2 gives 300, and
  // 1500 with -3 gives 1.5.
  d.constants = {
      {2, {0, -1, 2}, {5, 12, 3}, ""},     // block 0
      {4, {-3, 0, 0}, {1500, -7, 0}, ""},  // block 2
      {7, {0, 0, 0}, {1, 1, 1}, ""},       // not used
      {9, {0, 0, 0}, {90, 90, 90}, ""},    // used only with phi_method 1
  };
  Describe(d);
  ASSERT_EQ(ReadOnce(), ZOLK_SUCCESS);
  const float *c = ex()->consts;
  EXPECT_FLOAT_EQ(c[0], 5.0f);
  EXPECT_FLOAT_EQ(c[1], 1.2f);
  EXPECT_FLOAT_EQ(c[2], 300.0f);
  EXPECT_EQ(c[3], -1.0f);  // block 1 untouched
  EXPECT_FLOAT_EQ(c[6], 1.5f);
  EXPECT_FLOAT_EQ(c[7], -7.0f);
  EXPECT_EQ(c[9], -1.0f);  // block 3 untouched

  // Reading the same constants again with phi_method 1 needs a fresh record. Under that method,
  // constant 9 fills block 4.
  free_experiment_info();
  init_zolk();
  d.phi_method = 1;
  Describe(d);
  ASSERT_EQ(ReadOnce(), ZOLK_SUCCESS);
  EXPECT_FLOAT_EQ(ex()->consts[12], 90.0f);  // block 4
  EXPECT_EQ(ex()->consts[15], -1.0f);        // block 5 untouched
}

TEST_F(DescriptionValues, TensorFormatDescriptionsAreChecked) {
  // Builds a valid tensor description: header format 2, rank 2 with lengths 3 and 4, no tables or
  // calibration sets, one sensor set, smp_id 3, a sweep of 1 and sen_mode 7. Each case below
  // changes one field, so exactly one check fails.
  const auto tensor = [] {
    MubeDescription d = PlainDescription();
    d.header_format = 2;
    d.tensor = zolk::fixtures::MubeTensorDesc{2, {3, 4}, {0, 1}, {0, 0}, {1, 1}};
    d.cal_sets.clear();
    d.max_nss = 1;
    d.smp_id = 3;
    d.swp_len = 1;
    d.sen_mode = 7;
    return d;
  };
  const struct {
    const char *what;
    void (*change)(MubeDescription *);
    int status;
  } cases[] = {
      {"valid", [](MubeDescription *) {}, ZOLK_SUCCESS},
      {"header format 3", [](MubeDescription *d) { d->header_format = 3; }, ONCE_BAD_HEADER_FORMAT},
      {"rank 0", [](MubeDescription *d) { d->tensor->rank = 0; }, ONCE_BAD_RANK},
      {"rank 11", [](MubeDescription *d) { d->tensor->rank = 11; }, ONCE_BAD_RANK},
      {"rank length 0", [](MubeDescription *d) { d->tensor->rank_lengths[1] = 0; },
       ONCE_BAD_RANK_LENGTH},
      {"a table",
       [](MubeDescription *d) {
         d->tables = {RawTable({1, 1, 1}, {0, 0, 0}, {1})};
       },
       ONCE_TENSOR_TABLES},
      {"a calibration set", [](MubeDescription *d) { d->cal_sets = PlainDescription().cal_sets; },
       ONCE_TENSOR_CAL_SETS},
      {"two sensor sets", [](MubeDescription *d) { d->max_nss = 2; }, ONCE_TENSOR_MAX_NSS},
      {"smp_id 1", [](MubeDescription *d) { d->smp_id = 1; }, ONCE_TENSOR_SMP_ID},
      {"da_method 1", [](MubeDescription *d) { d->da_method = 1; }, ONCE_TENSOR_DA_METHOD},
      {"sweep of 4", [](MubeDescription *d) { d->swp_len = 4; }, ONCE_TENSOR_SWP_LEN},
      {"sen_mode 4", [](MubeDescription *d) { d->sen_mode = 4; }, ONCE_TENSOR_SEN_MODE},
      {"no fill value", [](MubeDescription *d) { d->fill_flag = 0; }, UPDATE_TENSOR_NO_FILL},
      {"pitch angles",
       [](MubeDescription *d) { d->pitch_angle = zolk::fixtures::MubePitchAngleDesc{}; },
       UPDATE_TENSOR_PITCH},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    MubeDescription d = tensor();
    c.change(&d);
    Describe(d);
    EXPECT_EQ(ReadOnce(), c.status);
    // The shape is read only on success, so rank and rank_lengths are checked only then.
    if (c.status == ZOLK_SUCCESS) {
      EXPECT_EQ(ex()->rank, 2);
      EXPECT_EQ(ex()->rank_lengths[1], 4);
    } else {
      EXPECT_EQ(ex()->max_tdw_len,
                DESCRIPTION_UNREAD);  // a description read in part counts as unread
    }
    free_experiment_info();
    init_zolk();
  }
}

// The expected code tells which routine read the missing field: ir_read_zox_once and
// ir_read_zox_update each answer an absent field with a code of their own.
TEST_F(DescriptionValues, AbsentFieldsGiveTheCodesOfTheRoutineThatReadsThem) {
  const struct {
    const char *field;
    int status;
  } cases[] = {
      {"max_nss", -83},                                        // ir_read_zox_once
      {"n_tbls", -83},    {"data_len", -83}, {"e_usec", -73},  // ir_read_zox_update
      {"fill_flag", -73}, {"n_consts", -73},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.field);
    DescribeWithout(PlainDescription(), c.field);
    EXPECT_EQ(ReadOnce(), c.status);
    free_experiment_info();
    init_zolk();
  }
}

// data_len 0 leaves no room for a data record, and an empty sensor list leaves none for d_type.
// The codes are the ones the matching allocation failures give in the next test.
TEST_F(DescriptionValues, CountsThatLeaveNoRoomAreRefused) {
  MubeDescription d = PlainDescription();
  d.data_len = 0;
  Describe(d);
  EXPECT_EQ(ReadOnce(), ONCE_NO_DATA_RECORD);

  free_experiment_info();
  init_zolk();
  d = PlainDescription();
  d.sensors.clear();
  Describe(d);
  EXPECT_EQ(ReadOnce(), ONCE_NO_D_TYPE);
}

TEST_F(DescriptionValues, FailedAllocationsGiveTheirCodes) {
  Describe(PlainDescription());
  // Count the allocations of a whole read, then fail each in turn: every one answers a code
  // of its own step and leaves nothing behind (the sanitizer checks the release).
  const std::vector<int> expected = {
      ONCE_NO_CAL_TARGET,    ONCE_NO_CAL_WORD_LEN, ONCE_NO_CAL_SCOPE,  ONCE_NO_CAL_D_TYPE,
      ONCE_NO_CAL_BLOCK,     ONCE_NO_DATA_RECORD,  ONCE_NO_D_TYPE,     ONCE_NO_TDW_LEN,
      ONCE_NO_SPIN_TIME_OFF, ONCE_NO_SEN_STATUS,   CONSTANTS_NO_MEMORY};
  ASSERT_EQ(ReadOnce(), ZOLK_SUCCESS);  // opens the description: its own allocations are done
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    // For case i, the allocation at zero-based position i in the read is the one that fails, so
    // the expected codes follow the read's order of allocations. Passing -1 lets allocations
    // succeed again before the next case.
    ir_fail_allocation_after(static_cast<int>(i));
    EXPECT_EQ(ReadOnce(), expected[i]);
    ir_fail_allocation_after(-1);
  }
  // A last read without a failure succeeds, so none of the failed cases left the record
  // unreadable.
  EXPECT_EQ(ReadOnce(), ZOLK_SUCCESS);
}

// Mode tables: a table over the mode values of each status row.
class ModeTables : public DescribedSource {
 protected:
  // A mode table over raw mode values with a format per status row (2 rows).
  static MubeTableDesc ModeTable(std::vector<int8_t> format, std::vector<int32_t> values) {
    // There is one offset per status row, matching the two formats.
    MubeTableDesc table;
    table.type = 0;
    table.var = 4;
    table.format = std::move(format);
    table.offset = {0, 0};
    table.ele_sz = static_cast<int32_t>(values.size());
    table.values = std::move(values);
    return table;
  }
};

TEST_F(ModeTables, EachRowHoldsItsTablesByFormat) {
  MubeDescription d = PlainDescription();  // statuses of 3 and 4 states
  MubeTableDesc read_in = ModeTable({0, 0}, {7, 8, 9, 10});
  MubeTableDesc computed = ModeTable({2, -1}, {1, 2});  // 1 + 2x for row 0, none for row 1
  computed.expand = 1;
  MubeTableDesc stored = ModeTable({3, 1}, {4, 5, 6});
  stored.var = 5;
  // For the stored table, sca_sz -1 and scale -1 on row 0 shrink each value tenfold: 4 becomes 0.4
  // and 6 becomes 0.6.
  stored.sca_sz = -1;
  stored.scale = {-1, 0};
  // The raw table with negative formats comes first, because ordinary tables must precede mode
  // tables. So the mode tables are tables 1 to 3, and tbl_num[0] is 1.
  d.tables = {RawTable({-1, -1, -1}, {0, 0, 0}, {1}), read_in, computed, stored};
  Describe(d);
  ASSERT_EQ(ReadOnce(), ZOLK_SUCCESS);
  ASSERT_EQ(ModeInfo(), ZOLK_SUCCESS);

  const MODE_INFO &row0 = ex()->modes[0];
  // Row 0 holds all three mode tables in description order. Format 0 takes one value per state, so
  // 3 states take 7, 8, 9 and leave the fourth value unused.
  ASSERT_EQ(row0.n_tbls, 3);
  EXPECT_EQ(row0.tbl_num[0], 1);
  EXPECT_EQ(row0.tbl_var[2], 5);
  EXPECT_EQ(row0.tbl_count[0], 3);  // format 0: one value per state
  EXPECT_EQ(row0.tbl_count[1], 3);  // expanded: one value per state
  EXPECT_EQ(row0.tbl_count[2], 3);  // stored: the format's values
  EXPECT_EQ(row0.tbl_expand[0], 1);
  EXPECT_EQ(row0.tbl_expand[1], 1);
  EXPECT_EQ(row0.tbl_expand[2], 0);
  EXPECT_EQ(std::vector<float>(row0.tbl_ptr[0], row0.tbl_ptr[0] + 3),
            (std::vector<float>{7, 8, 9}));
  // The expanded polynomial 1 + 2x at states 0, 1, 2 gives 1, 3, 5.
  EXPECT_EQ(std::vector<float>(row0.tbl_ptr[1], row0.tbl_ptr[1] + 3),
            (std::vector<float>{1, 3, 5}));
  EXPECT_FLOAT_EQ(row0.tbl_ptr[2][0], 0.4f);
  EXPECT_FLOAT_EQ(row0.tbl_ptr[2][2], 0.6f);

  const MODE_INFO &row1 = ex()->modes[1];
  // Row 1's status has 4 states, so format 0 takes all four values. The stored table's format 1
  // gives one value.
  EXPECT_EQ(row1.tbl_count[0], 4);      // 4 states
  EXPECT_EQ(row1.tbl_ptr[1], nullptr);  // negative format: no values
  EXPECT_EQ(row1.tbl_count[1], 0);
  EXPECT_EQ(row1.tbl_count[2], 1);
}

TEST_F(ModeTables, FormatZeroIsRefusedWhereTheTableCannotBeReadIn) {
  const struct {
    int8_t type;
    int8_t var;
    int status;
  } cases[] = {{2, 4, MODE_FORMAT_0_TYPE_2}, {0, 5, MODE_FORMAT_0_PROCESSED}, {0, 4, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.type} << "/" << int{c.var});
    MubeDescription d = PlainDescription();
    MubeTableDesc table = ModeTable({0, 0}, {1, 2, 3, 4});
    table.type = c.type;
    table.var = c.var;
    d.tables = {table};
    Describe(d);
    // The description read itself succeeds in every case; only ModeInfo checks the format.
    ASSERT_EQ(ReadOnce(), ZOLK_SUCCESS);
    EXPECT_EQ(ModeInfo(), c.status);
    free_experiment_info();
    init_zolk();
  }
}

}  // namespace
