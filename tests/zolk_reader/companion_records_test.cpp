// Tests of the companion sources' records: their allocation with every "no memory" status,
// their growth, and their release together with the companion instance they opened.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "zolk_reader/companions.h"

namespace {

// Each test starts from a PRIMARY instance with extension "ab", 3 sensors and a sweep length of 5,
// then drives the companion-record routines against it. ir_fail_allocation_after(k) makes
// allocation k fail, so a test can check the status that each failure returns. Companion instances
// under COMPANION are opened with versions chosen per test, so the release tests can tell which
// ones were closed. TearDown switches the injected failure off and frees the instances.
constexpr uint32_t PRIMARY = 100, COMPANION = 200;

class CompanionRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    init_zolk();
    ASSERT_EQ(ir_locate_ex(PRIMARY, "ab", 0, 1), 1);
    EX_INFO *ex = ginfo.cur_ex;
    // These sizes shape the records: 3 sensors give n_normals 3, and a sweep length of 5 gives a
    // capacity of 5, so the per-sample arrays hold 3 × 5 = 15 entries.
    ex->n_sensors = 3;
    ex->smp_id = 0;
    ex->swp_len = 5;
  }
  void TearDown() override {
    // Passing -1 switches the injected failure off.
    ir_fail_allocation_after(-1);
    free_experiment_info();
  }

  // The last argument 0 means the lookup only finds an instance and never opens one, so a missing
  // instance comes back as nullptr.
  static EX_INFO *locate(uint32_t key, int16_t version) {
    return ir_locate_ex(key, "ab", version, 0) == 1 ? ginfo.cur_ex : nullptr;
  }
  static EX_INFO *primary() { return locate(PRIMARY, 0); }

  // Opens a companion instance that holds an allocated array, as a set-up would.
  static void open_companion(int16_t version) {
    ASSERT_EQ(ir_locate_ex(COMPANION, "ab", version, 1), 1);
    // The allocated array lets the release tests see that closing a companion frees it and sets
    // sensor_sel to nullptr.
    ginfo.cur_ex->sensor_sel = static_cast<uint8_t *>(std::malloc(4));
  }
};

// There are 11 allocations, so passes 0 to 10 each fail a different one. Pass 11 fails none and
// returns 1, which leaves a complete record for the checks after the loop.
TEST_F(CompanionRecords, PitchRecordAllocationFailures) {
  // Allocations in order: record, two interval arrays, normals, normal lengths, field sums,
  // weights, four extra sums.
  const int expected[] = {PITCH_NO_RECORD,  PITCH_NO_TIMES, PITCH_NO_TIMES, PITCH_NO_NORMALS,
                          PITCH_NO_NORMALS, PITCH_NO_SUMS,  PITCH_NO_SUMS,  PITCH_NO_SUMS,
                          PITCH_NO_SUMS,    PITCH_NO_SUMS,  PITCH_NO_SUMS,  1};
  for (int k = 0; k < int(sizeof expected / sizeof expected[0]); ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k) + " fails");
    ir_fail_allocation_after(k);
    EXPECT_EQ(ir_alloc_pitch_info(primary(), request_time{}), expected[k]);
    ir_fail_allocation_after(-1);
    // After a failure, no partial record is left attached to the primary.
    if (expected[k] != 1) {
      EXPECT_EQ(primary()->pitch_info, nullptr);
    }
  }
  const PITCH_INFO *pi = primary()->pitch_info;
  ASSERT_NE(pi, nullptr);
  EXPECT_EQ(pi->src.capacity, 5);  // swp_len for a primary that is not single-step
  EXPECT_EQ(pi->n_normals, 3);
  EXPECT_EQ(pi->src.times_needed, 1);
  EXPECT_EQ(pi->src.comp[2].need_record, 1);
  EXPECT_EQ(pi->src.status, 0);
  EXPECT_STREQ(pi->src.exten, "ab");
  // Index 14 is the last of the 3 × 5 weights, and it is preset to -1.
  EXPECT_EQ(pi->weights[14], -1.0f);
  EXPECT_EQ(pi->field_sums[0], double{ZOLK_FILL_VALUE});
}

TEST_F(CompanionRecords, PotentialAndSpinAllocationFailures) {
  // smp_id 2 marks the primary as single-step, so the capacity comes from max_packing (7) instead
  // of swp_len.
  primary()->smp_id = 2;
  primary()->max_packing = 7;
  const int expected[] = {POTENTIAL_NO_RECORD, POTENTIAL_NO_TIMES, POTENTIAL_NO_TIMES,
                          POTENTIAL_NO_SUMS,   POTENTIAL_NO_SUMS,  1};
  for (int k = 0; k < int(sizeof expected / sizeof expected[0]); ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k) + " fails");
    ir_fail_allocation_after(k);
    EXPECT_EQ(ir_alloc_potential_info(primary(), request_time{}), expected[k]);
    ir_fail_allocation_after(-1);
  }
  EXPECT_EQ(primary()->pot_info->src.capacity, 7);  // max_packing for a single-step primary

  // The first spin allocation fails and leaves spin_info null. The retry then succeeds with
  // failures off.
  ir_fail_allocation_after(0);
  EXPECT_EQ(ir_alloc_spin_src_info(primary()), SPIN_NO_RECORD);
  EXPECT_EQ(primary()->spin_info, nullptr);
  EXPECT_EQ(ir_alloc_spin_src_info(primary()), 1);
  EXPECT_EQ(primary()->spin_info->need_record, 1);
  EXPECT_STREQ(primary()->spin_info->exten, "ab");
}

TEST_F(CompanionRecords, GrowingKeepsValuesAndPresetsNewSamples) {
  ASSERT_EQ(ir_alloc_pitch_info(primary(), request_time{}), 1);
  PITCH_INFO *pi = primary()->pitch_info;
  pi->field_sums[14] = 2.5;
  pi->src.smp_end[4].msec = 99;
  // A request for 3 samples is within the capacity of 5, so it returns 1 and allocates nothing.
  ASSERT_EQ(ir_pitch_reserve(pi, 3), 1);  // within the room: nothing changes
  EXPECT_EQ(pi->src.capacity, 5);
  ir_fail_allocation_after(0);
  EXPECT_EQ(ir_pitch_reserve(pi, 9), PITCH_NO_SUMS);
  ir_fail_allocation_after(-1);
  // Growing to 9 samples keeps the old values. The new slots are preset, so weights[26], the last
  // of 3 × 9, holds -1 and extra_sums[3][26] holds the fill value.
  ASSERT_EQ(ir_pitch_reserve(pi, 9), 1);
  EXPECT_EQ(pi->src.capacity, 9);
  EXPECT_EQ(pi->field_sums[14], 2.5);
  EXPECT_EQ(pi->src.smp_end[4].msec, 99);
  EXPECT_EQ(pi->weights[26], -1.0f);
  EXPECT_EQ(pi->extra_sums[3][26], double{ZOLK_FILL_VALUE});

  ASSERT_EQ(ir_alloc_potential_info(primary(), request_time{}), 1);
  ASSERT_EQ(ir_potential_reserve(primary()->pot_info, 6), 1);
  // With 6 samples, index 5 is the slot that growth added, and it is preset to -1.
  EXPECT_EQ(primary()->pot_info->weights[5], -1.0f);
}

TEST_F(CompanionRecords, ReleaseClosesTheCompanionAndKeepsThePrimaryCurrent) {
  ASSERT_EQ(ir_alloc_pitch_info(primary(), request_time{}), 1);
  ASSERT_EQ(ir_alloc_potential_info(primary(), request_time{}), 1);
  ASSERT_EQ(ir_alloc_spin_src_info(primary()), 1);
  EX_INFO *ex = primary();
  ex->pitch_info->format = PITCH_FROM_FIELD;
  ex->pitch_info->src.data_key = COMPANION;
  ex->pitch_info->src.version = 1;
  ex->pot_info->src.data_key = COMPANION;
  ex->pot_info->src.version = 2;
  ex->spin_info->data_key = COMPANION;
  ex->spin_info->version = 3;
  // Each record names COMPANION under its own version 1, 2 or 3, so each release must close
  // exactly its own instance.
  for (int16_t version : {1, 2, 3}) open_companion(version);
  ex->pitch_wanted = 0;  // the record goes whatever the description now says

  // Calling primary() makes ex the current instance, so the later checks show that each release
  // restores it.
  ASSERT_NE(primary(), nullptr);
  ir_free_pa_information(ex);
  EXPECT_EQ(ginfo.cur_ex, ex);
  ir_free_pot_information(ex);
  EXPECT_EQ(ginfo.cur_ex, ex);
  ir_free_spin_src_information(ex);
  EXPECT_EQ(ginfo.cur_ex, ex);
  EXPECT_EQ(ex->pitch_info, nullptr);
  EXPECT_EQ(ex->pot_info, nullptr);
  EXPECT_EQ(ex->spin_info, nullptr);
  for (int16_t version : {1, 2, 3}) {
    const EX_INFO *companion = locate(COMPANION, version);
    ASSERT_NE(companion, nullptr);
    // los_flag 1 shows that the release closed the companion.
    EXPECT_EQ(companion->los_flag, 1);
    EXPECT_EQ(companion->sensor_sel, nullptr);
  }
}

TEST_F(CompanionRecords, ConstantAnglesAndMissingCompanionsReleaseOnlyTheRecord) {
  ASSERT_EQ(ir_alloc_pitch_info(primary(), request_time{}), 1);
  EX_INFO *ex = primary();
  ex->pitch_info->format = PITCH_CONSTANT;
  ex->pitch_info->src.data_key = COMPANION;  // constant angles never open a companion
  open_companion(0);
  ASSERT_EQ(ir_alloc_potential_info(ex, request_time{}), 1);
  // A record whose companion was never opened is still freed.
  ex->pot_info->src.data_key = COMPANION + 1;  // never opened
  ir_free_ex_structure(ex);
  EXPECT_EQ(ex->pitch_info, nullptr);
  EXPECT_EQ(ex->pot_info, nullptr);
  EXPECT_EQ(locate(COMPANION, 0)->los_flag, 0);
}

TEST_F(CompanionRecords, CompanionVersionIsKeptWhileThePrimaryIsReopened) {
  // Every call writes the version it returns into kept, so the -5 is overwritten. Each call
  // outside a reset gives a new version.
  int16_t kept = -5;
  const int16_t first = ir_companion_version(&kept);
  EXPECT_EQ(kept, first);
  const int16_t second = ir_companion_version(&kept);
  EXPECT_NE(second, first);
  EXPECT_EQ(kept, second);
  // While ir_inside_reset_exp is set, the kept version is returned unchanged, so a reopened
  // primary keeps its companions.
  ir_inside_reset_exp = 1;
  EXPECT_EQ(ir_companion_version(&kept), second);
  ir_inside_reset_exp = 0;
}

TEST_F(CompanionRecords, MarkPositionedOnlyTouchesAnExistingCompanion) {
  open_companion(4);
  ir_companion_mark_positioned(COMPANION, "ab", 4, ROLE_SPIN_SOURCE);
  const EX_INFO *companion = locate(COMPANION, 4);
  EXPECT_EQ(companion->positioned, 1);
  EXPECT_EQ(companion->mode_role, ROLE_SPIN_SOURCE);
  EXPECT_EQ(companion->mode_version, 4);
  // Neither call finds an instance, and neither one creates one.
  ir_companion_mark_positioned(COMPANION, "ab", 5, ROLE_SPIN_SOURCE);  // no such instance
  ir_companion_mark_positioned(0, "ab", 0, ROLE_SPIN_SOURCE);          // no source at all
  EXPECT_EQ(locate(COMPANION, 5), nullptr);
}

}  // namespace
