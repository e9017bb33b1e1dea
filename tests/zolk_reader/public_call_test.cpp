// Tests of the public-call marker: set by the outermost call on the source it located, left
// alone by nested calls, cleared on every way out.
#include <gtest/gtest.h>

#include "zolk_reader/zolk_internal.h"

namespace {

constexpr int NEVER_OPENED = -46;

class PublicCall : public ::testing::Test {
 protected:
  void SetUp() override {
    init_zolk();
    ASSERT_EQ(ir_locate_ex(1, "", 0, 1), 1);
    first = ginfo.cur_ex;
    ASSERT_EQ(ir_locate_ex(2, "", 0, 1), 1);
    second = ginfo.cur_ex;
  }
  void TearDown() override { free_experiment_info(); }

  EX_INFO *first = nullptr;
  EX_INFO *second = nullptr;
};

// A public routine in miniature: returns early from several places.
int routine(uint32_t key, int leave_at, uint8_t *marker_inside) {
  IrPublicCall call(key, "", 0, NEVER_OPENED);
  if (call.status() != ZOLK_SUCCESS) return call.status();
  *marker_inside = ginfo.in_call;
  if (leave_at == 1) return -1;
  if (leave_at == 2) return 9;
  return ZOLK_SUCCESS;
}

TEST_F(PublicCall, OutermostCallLocatesMarksAndClearsOnEveryWayOut) {
  for (int leave_at : {0, 1, 2}) {
    SCOPED_TRACE(leave_at);
    uint8_t marker_inside = 0;
    routine(1, leave_at, &marker_inside);
    EXPECT_EQ(marker_inside, 1);
    EXPECT_EQ(ginfo.cur_ex, first);
    EXPECT_EQ(ginfo.in_call, 0);
  }
}

TEST_F(PublicCall, NestedCallKeepsTheCurrentRecordAndTheMarker) {
  IrPublicCall outer(1, "", 0, NEVER_OPENED);
  ASSERT_EQ(outer.status(), ZOLK_SUCCESS);
  {
    IrPublicCall nested(2, "", 0, NEVER_OPENED);
    EXPECT_EQ(nested.status(), ZOLK_SUCCESS);
    EXPECT_EQ(ginfo.cur_ex, first);
    EXPECT_EQ(ginfo.in_call, 1);
  }
  EXPECT_EQ(ginfo.in_call, 1);
}

TEST_F(PublicCall, SourceNeverOpenedAnswersTheCallersCode) {
  uint8_t marker_inside = 0;
  EXPECT_EQ(routine(99, 0, &marker_inside), NEVER_OPENED);
  EXPECT_EQ(ginfo.in_call, 0);
  EXPECT_EQ(ginfo.cur_ex, second);
}

TEST_F(PublicCall, MarkerOnlyCallWorksOnTheCurrentRecord) {
  {
    IrPublicCall call;
    EXPECT_EQ(ginfo.in_call, 1);
    EXPECT_EQ(ginfo.cur_ex, second);
    uint8_t marker_inside = 0;
    routine(1, 1, &marker_inside);  // nested: no look-up, marker kept
    EXPECT_EQ(ginfo.cur_ex, second);
    EXPECT_EQ(ginfo.in_call, 1);
  }
  EXPECT_EQ(ginfo.in_call, 0);
}

}  // namespace
