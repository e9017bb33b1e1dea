// The rule by which the reader's routines turn the description reader's statuses into codes of
// their own.
#include "zolk_reader/description_values.h"

namespace {

// The description reader's statuses that the rule maps, with their distance from the base.
struct mapped_status {
  int status;
  int below_base;
};
constexpr mapped_status MAPPED[] = {
    {-811, 0},  // not found
    {-805, 1},  // too many elements
    {-807, 2},  // table number too large
    {-808, 3},  // constant number too large
    {-806, 4},  // field not defined
};

}  // namespace

int ir_mube_rval(int status, mube_rval_base base) {
  for (const mapped_status &m : MAPPED) {
    if (m.status == status) return base - m.below_base;
  }
  return status;
}
