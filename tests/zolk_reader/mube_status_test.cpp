// The rule that turns the description reader's statuses into each routine's own codes.
#include <gtest/gtest.h>

#include "zolk_reader/description_values.h"

namespace {

// Each routine's code for status -811 is its base, and the other four statuses take the next codes
// downward in the order the table gives. For IR_ONCE_RVAL, -811 gives -83 and -806 gives -83 - 4 =
// -87.
TEST(MubeStatus, FiveStatusesMapBelowEachRoutinesBase) {
  const struct {
    mube_rval_base base;
    int not_found;  // the routine's code for -811
  } routines[] = {
      {IR_ONCE_RVAL, -83},
      {IR_UPDATE_RVAL, -73},
      {IR_GET_CONST_RVAL, -137},
      {IR_GET_NEW_RVAL, -112},
      {IR_MODE_TBL_SIZE_RVAL, -97},
      {IR_GET_MODE_TBL_RVAL, -232},
      {IR_READ_IN_RVAL, -126},
      {IR_CREATE_RVAL, -132},
      {IR_ALLOC_EXP_ONCE_RVAL, -102},
      {IR_SENSOR_COMBO_RVAL, -25},
      {IR_GET_SENSOR_TABLES_RVAL, -78},
      {IR_GET_TBL_INFO_RVAL, -68},
      {IR_GET_CRIT_RVAL, -107},
  };
  // below_base is how far under the routine's -811 code each status lands; the order -811, -805,
  // -807, -808, -806 is not numeric.
  const struct {
    int status;
    int below_base;
  } statuses[] = {{-811, 0}, {-805, 1}, {-807, 2}, {-808, 3}, {-806, 4}};

  for (const auto &routine : routines) {
    for (const auto &s : statuses) {
      SCOPED_TRACE(testing::Message() << "base " << routine.not_found << ", status " << s.status);
      EXPECT_EQ(ir_mube_rval(s.status, routine.base), routine.not_found - s.below_base);
    }
  }
}

// Any other status, including the neighbours -810 and -812 and the non-negative ones, comes back
// as given whatever the routine's base.
TEST(MubeStatus, OtherStatusesPassUnchanged) {
  for (int status : {1, 0, 1200, -1, -801, -802, -803, -804, -809, -810, -812, -145, -800}) {
    SCOPED_TRACE(status);
    EXPECT_EQ(ir_mube_rval(status, IR_ONCE_RVAL), status);
    EXPECT_EQ(ir_mube_rval(status, IR_GET_CRIT_RVAL), status);
  }
}

}  // namespace
